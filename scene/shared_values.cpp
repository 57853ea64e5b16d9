/*
 * Turns each SLOT_PLAIN_GLOBALS entry into a definition with its start value.
 */
#include "scene/shared_values.h"

#define SLOT_DEFINE_GLOBAL(type, name, start) type name = start;
SLOT_PLAIN_GLOBALS(SLOT_DEFINE_GLOBAL)
#undef SLOT_DEFINE_GLOBAL
