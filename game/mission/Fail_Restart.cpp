/*
 * Registers the button logger with its base; the class adds only a label.
 */
#include "game/mission/Fail_Restart.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(Fail_Restart) { t.base<AnalyticsLoggerButton>(); }
