#include "game/mission/Success_Restart.h"

ISH_REGISTER_TYPE(Success_Restart) { t.base<AnalyticsLoggerButton>(); }
