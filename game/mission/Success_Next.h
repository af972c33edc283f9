#pragma once
// Analytics logger of the success dialog: next button: reports "GP_Success_Next_" + the level index.
#include "game/mission/AnalyticsLoggerButton.h"

class Success_Next : public AnalyticsLoggerButton {
public:
    [[nodiscard]] std::string_view label() const override { return "GP_Success_Next"; }
};
