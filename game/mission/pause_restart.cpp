#include "game/mission/pause_restart.h"

ISH_REGISTER_TYPE(pause_restart) { t.base<AnalyticsLoggerButton>(); }
