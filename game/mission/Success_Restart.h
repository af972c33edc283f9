#pragma once
// Analytics logger of the success dialog: restart button: reports "GP_Success_Restart_" + the level index.
#include "game/mission/AnalyticsLoggerButton.h"

class Success_Restart : public AnalyticsLoggerButton {
public:
    [[nodiscard]] std::string_view label() const override { return "GP_Success_Restart"; }
};
