/*
 * Shows the large banner while a loading screen is up. There is no disable hook, so the banner is
 * hidden on destruction, not on disabling.
 */
#include "game/services/LoadingAd.h"

#include "engine/core/Registry.h"
#include "game/services/BannerPostionField.h"
#include "game/services/VantiroAds.h"
#include "game/services/VantiroIconAd.h"

ISH_REGISTER_TYPE(LoadingAd) { t.field("BigBannerPostion", &LoadingAd::BigBannerPostion); }

void LoadingAd::on_enable() {
    show_big_banner(VantiroAds::require(), BigBannerPostion);
    VantiroIconAd::scene_disable_steps();
}

void LoadingAd::on_destroy() { VantiroAds::require().HideBanner(); }
