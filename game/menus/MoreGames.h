#pragma once
// Turns the button on its own object into a more-games link of the advert
// facade: when the component starts it keeps that button and adds a click
// listener that asks the facade in use (`VantiroAds.MoreApps`) to open the
// more-games address the advert service supplies. The listener is added
// once per start and stays for the button's life. A click while no facade
// exists stops there with one log line.
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

class MoreGames : public ish::Component {
public:
    ish::Ref<ish::Button> MoreAppsButton;  // found on this object when the component starts

    void start() override;
};
