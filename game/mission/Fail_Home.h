#pragma once
// Analytics logger of the failure dialog: home button: reports "GP_Fail_Home_" + the level index.
#include "game/mission/AnalyticsLoggerButton.h"

class Fail_Home : public AnalyticsLoggerButton {
public:
    [[nodiscard]] std::string_view label() const override { return "GP_Fail_Home"; }
};
