// Starting entries of the two script pools from the reel engine and the
// machine frame: the common fields are written here, the caller then writes
// only what its script reads (entries keep old values between uses).
#pragma once

#include "engine/node.h"
#include "fx/effect.h"
#include "fx/object_item.h"

// Takes a free effect entry: active, its own number, the script, step 0, the owner.
Effect& startEffectEntry(unsigned script, eng::Node* owner);
// Takes a free object entry: active, the script, step 0, frame 0, the owner.
ObjectItem& startObjectEntry(unsigned script, eng::Node* owner);
