#include "game/mission/pause_restart.h"

ISH_REGISTER_TYPE(pause_restart) { AnalyticsLoggerButton::describe(t); }
