// The settlement's sizes and symbol ids live in settle/ with the code that
// settles a spin; kept here so the reel code's includes read as before.
#pragma once

#include "settle/spin_defs.h"
