/*
 * Registers the next button's logger on top of the shared base.
 */
#include "game/mission/Success_Next.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(Success_Next) { t.base<AnalyticsLoggerButton>(); }
