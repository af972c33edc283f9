/*
 * Attaches a click handler at start and leaves the event's label to the derived class.
 */
#include "game/mission/AnalyticsLoggerButton.h"

#include "engine/core/Registry.h"
#include "game/mission/SceneAccess.h"
#include "game/services/CustomAnalytics.h"

// Registered as a base because label() is pure virtual and the class cannot be created itself.
ISH_REGISTER_BASE(AnalyticsLoggerButton) {
    t.field("RateUSButton", &AnalyticsLoggerButton::RateUSButton);
}

void AnalyticsLoggerButton::start() {
    RateUSButton = ish::Ref<ish::Button>(&require_component<ish::Button>("RateUSButton"));
    // Owned by this component: the handler goes when the component goes.
    RateUSButton.require("RateUSButton").add_listener(*this, [this] { report(); }).release();
}

// Label and level are read at click time: "GP_Fail_Home" at level index 3 reports
// "GP_Fail_Home_3".
void AnalyticsLoggerButton::report() const {
    CustomAnalytics::logLevelStarted(label(), mission::level_detail());
}
