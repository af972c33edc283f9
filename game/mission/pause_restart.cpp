/*
 * Makes the restart logger known to the registry as an AnalyticsLoggerButton.
 */
#include "game/mission/pause_restart.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(pause_restart) { t.base<AnalyticsLoggerButton>(); }
