/*
 * Puts the time scale back to 1 once per start, whatever the previous scene left.
 */
#include "game/menus/TimeScaleReset.h"

#include "engine/core/Registry.h"
#include "game/menus/MenuSupport.h"

ISH_REGISTER_TYPE(TimeScaleReset) {}

void TimeScaleReset::start() { mission::set_time_scale(1.0); }
