/*
 * Registers the type under its logger base, which supplies everything but the label.
 */
#include "game/mission/pause_Home.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(pause_Home) { t.base<AnalyticsLoggerButton>(); }
