#include "game/mission/pause_resume.h"

ISH_REGISTER_TYPE(pause_resume) { t.base<AnalyticsLoggerButton>(); }
