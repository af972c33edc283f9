#include "game/mission/Success_Home.h"

ISH_REGISTER_TYPE(Success_Home) { t.base<AnalyticsLoggerButton>(); }
