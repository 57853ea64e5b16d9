// Free games and the zone are settled in settle/free_series.h.
#pragma once

#include "settle/free_series.h"
