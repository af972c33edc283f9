#pragma once
// The large banner of a loading screen.
//   enabled:   the large banner by BigBannerPostion; the icon's disable steps
//   destroyed: HideBanner() (the banner goes with the loading screen's scene)
// Needs a facade in the scene (VantiroAds.h keeps the facade in use across
// scene loads, so the banner is also hidden when the loading screen goes
// with its scene).
#include "engine/core/Component.h"
#include "game/services/BannerPostion.h"

class LoadingAd : public ish::Component {
public:
    BannerPostion BigBannerPostion = BannerPostion::TopLeft;

    void on_enable() override;
    void on_destroy() override;
};
