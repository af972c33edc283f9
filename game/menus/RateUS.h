#pragma once
// Turns the button on its own object into a rate-us link of the advert
// facade: when the component starts it keeps that button and adds a click
// listener that asks the facade in use (`VantiroAds.RateUs`) to open the
// rating address the advert service supplies. The listener is added once per
// start and stays for the button's life. A click while no facade exists
// stops there with one log line.
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

class RateUS : public ish::Component {
public:
    ish::Ref<ish::Button> RateUSButton;  // found on this object when the component starts

    void start() override;
};
