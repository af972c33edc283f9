#pragma once
// Analytics logger of the failure dialog: restart button: reports "GP_Fail_Restart_" + the level index.
#include "game/mission/AnalyticsLoggerButton.h"

class Fail_Restart : public AnalyticsLoggerButton {
public:
    [[nodiscard]] std::string_view label() const override { return "GP_Fail_Restart"; }
};
