/*
 * Moves the facade to this screen's placement and replaces the current banner with that
 * placement's own.
 */
#include "game/services/ShowbannerAd.h"

#include "engine/core/Registry.h"
#include "game/services/VantiroAds.h"

ISH_REGISTER_TYPE(ShowbannerAd) { t.field("sceneIndex", &ShowbannerAd::sceneIndex); }

void ShowbannerAd::on_enable() {
    VantiroAds& ads = VantiroAds::require();
    // Must come before ShowSmartBanner(), which reads SceneIndex when it runs.
    ads.SceneIndex = sceneIndex;
    ads.HideBanner();
    ads.ShowSmartBanner();
}
