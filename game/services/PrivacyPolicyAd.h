#pragma once
// Keeps adverts off the privacy text while it is shown:
//   enabled:  HideBanner(); the icon's disable steps
//   disabled: ShowSmartBanner(); the icon's enable steps
#include "engine/core/Component.h"

class PrivacyPolicyAd : public ish::Component {
public:
    void on_enable() override;
    void on_disable() override;
};
