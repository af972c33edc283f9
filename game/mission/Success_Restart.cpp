/*
 * Registers the success dialog's restart logger as an AnalyticsLoggerButton.
 */
#include "game/mission/Success_Restart.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(Success_Restart) { t.base<AnalyticsLoggerButton>(); }
