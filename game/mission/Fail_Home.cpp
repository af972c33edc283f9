#include "game/mission/Fail_Home.h"

ISH_REGISTER_TYPE(Fail_Home) { t.base<AnalyticsLoggerButton>(); }
