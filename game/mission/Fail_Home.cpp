/*
 * Registers the logger on top of AnalyticsLoggerButton, which does the click handling.
 */
#include "game/mission/Fail_Home.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(Fail_Home) { t.base<AnalyticsLoggerButton>(); }
