/*
 * Swaps adverts as a panel opens and closes, with the large banner giving way to the smart one.
 */
#include "game/services/PanelAds.h"

#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "game/services/BannerPostionField.h"
#include "game/services/VantiroAds.h"
#include "game/services/VantiroIconAd.h"
#include "game/services/VantiroNativeAd.h"

ISH_REGISTER_TYPE(PanelAds) { t.field("BigBannerPostion", &PanelAds::BigBannerPostion); }

void PanelAds::on_enable() {
    VantiroIconAd::scene_disable_steps();
    VantiroAds& ads = VantiroAds::require();
    // Only the large banner depends on the native advert; the interstitial is asked for either
    // way.
    if (VantiroNativeAd::in_scene() == nullptr) show_big_banner(ads, BigBannerPostion);
    ads.ShowInterstitial();
}

void PanelAds::on_disable() {
    VantiroAds::require().ShowSmartBanner();
    VantiroIconAd::scene_enable_steps();
    ish::log("OnDisable In PanelAds");
}

void PanelAds::on_destroy() {
    // When on_disable() has already run, this follows its enable steps with the disable steps.
    VantiroIconAd::scene_disable_steps();
    ish::log("OnDestroy In PanelAds");
}
