#pragma once
// Analytics logger of the pause panel: restart button: reports "GP_Pause_Restart_" + the level index.
#include "game/mission/AnalyticsLoggerButton.h"

class pause_restart : public AnalyticsLoggerButton {
public:
    [[nodiscard]] std::string_view label() const override { return "GP_Pause_Restart"; }
};
