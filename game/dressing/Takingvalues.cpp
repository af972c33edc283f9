/*
 * Registers the empty component as a type, exposing no fields.
 */
#include "game/dressing/Takingvalues.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(Takingvalues) {}
