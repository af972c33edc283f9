/*
 * Enabling only moves the facade to this screen's placement; the interstitial itself is requested
 * by the separate DelayShowAds routine.
 */
#include "game/services/ShowInterstitialAd.h"

#include "engine/core/Registry.h"
#include "game/services/VantiroAds.h"

ISH_REGISTER_TYPE(ShowInterstitialAd) {
    t.field("sceneIndex", &ShowInterstitialAd::sceneIndex);
    t.op("DelayShowAds", &ShowInterstitialAd::DelayShowAds);
}

void ShowInterstitialAd::on_enable() { VantiroAds::require().SceneIndex = sceneIndex; }

ish::Routine ShowInterstitialAd::DelayShowAds() {
    // Real time, so a slowed or stopped game clock does not hold the advert back.
    co_await ish::wait_real_seconds(3.0);
    VantiroAds::require().ShowInterstitial();
}
