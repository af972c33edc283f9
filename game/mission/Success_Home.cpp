/*
 * Registers the home button's logger, which inherits everything but its label.
 */
#include "game/mission/Success_Home.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(Success_Home) { t.base<AnalyticsLoggerButton>(); }
