#include "game/mission/pause_Home.h"

ISH_REGISTER_TYPE(pause_Home) { t.base<AnalyticsLoggerButton>(); }
