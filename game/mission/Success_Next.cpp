#include "game/mission/Success_Next.h"

ISH_REGISTER_TYPE(Success_Next) { t.base<AnalyticsLoggerButton>(); }
