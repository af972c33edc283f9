#include "game/mission/Fail_Restart.h"

ISH_REGISTER_TYPE(Fail_Restart) { t.base<AnalyticsLoggerButton>(); }
