#pragma once
// Analytics logger of the success dialog: home button: reports "GP_Success_Home_" + the level index.
#include "game/mission/AnalyticsLoggerButton.h"

class Success_Home : public AnalyticsLoggerButton {
public:
    [[nodiscard]] std::string_view label() const override { return "GP_Success_Home"; }
};
