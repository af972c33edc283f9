#pragma once
// Analytics logger of the pause panel: home button: reports "GP_Pause_Home_" + the level index.
#include "game/mission/AnalyticsLoggerButton.h"

class pause_Home : public AnalyticsLoggerButton {
public:
    [[nodiscard]] std::string_view label() const override { return "GP_Pause_Home"; }
};
