/*
 * Requests an interstitial and then the standard banner whenever the component is enabled, both
 * for whatever SceneIndex the facade holds.
 */
#include "game/services/SelectionSceneAds.h"

#include "engine/core/Registry.h"
#include "game/services/VantiroAds.h"

ISH_REGISTER_TYPE(SelectionSceneAds) {}

void SelectionSceneAds::on_enable() {
    VantiroAds& ads = VantiroAds::require();
    ads.ShowInterstitial();
    ads.ShowSmartBanner();
}
