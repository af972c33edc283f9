#pragma once
// The adverts of a panel shown over a screen (a dialog, a menu page):
//   enabled:   the icon's disable steps; unless the scene shows a native
//              advert, the large banner by BigBannerPostion; then ShowInterstitial()
//   disabled:  ShowSmartBanner(); the icon's enable steps; log "OnDisable In PanelAds"
//   destroyed: the icon's disable steps; log "OnDestroy In PanelAds"
// So the standard banner and the icon come back when the panel closes.
#include "engine/core/Component.h"
#include "game/services/BannerPostion.h"

class PanelAds : public ish::Component {
public:
    BannerPostion BigBannerPostion = BannerPostion::TopLeft;

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
};
