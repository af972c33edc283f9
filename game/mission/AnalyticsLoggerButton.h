#pragma once
// The common part of the analytics logger buttons: each sits on a dialog
// button beside the binding of the dialog operation it is named after, and
// reports one analytics event per click, named its label + "_" + the level
// index. `RateUSButton` is the Button of its own object, fetched when the
// component starts; the click handler is added then and lives as long as the
// component.
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

#include <string_view>

class AnalyticsLoggerButton : public ish::Component {
public:
    ish::Ref<ish::Button> RateUSButton;

    // The event label this button reports.
    [[nodiscard]] virtual std::string_view label() const = 0;

    void start() override;

private:
    void report() const;
};
