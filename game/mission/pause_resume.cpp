/*
 * Registers the resume logger with its base; no fields are added.
 */
#include "game/mission/pause_resume.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(pause_resume) { t.base<AnalyticsLoggerButton>(); }
