#pragma once
// Analytics logger of the pause panel: resume button: reports "GP_Pause_Resume_" + the level index.
#include "game/mission/AnalyticsLoggerButton.h"

class pause_resume : public AnalyticsLoggerButton {
public:
    [[nodiscard]] std::string_view label() const override { return "GP_Pause_Resume"; }
};
