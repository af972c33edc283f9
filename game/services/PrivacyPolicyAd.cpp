/*
 * Removes the banner and icon while enabled. Disabling asks for the smart banner, whichever banner
 * was showing before.
 */
#include "game/services/PrivacyPolicyAd.h"

#include "engine/core/Registry.h"
#include "game/services/VantiroAds.h"
#include "game/services/VantiroIconAd.h"

ISH_REGISTER_TYPE(PrivacyPolicyAd) {}

void PrivacyPolicyAd::on_enable() {
    VantiroAds::require().HideBanner();
    VantiroIconAd::scene_disable_steps();
}

void PrivacyPolicyAd::on_disable() {
    VantiroAds::require().ShowSmartBanner();
    VantiroIconAd::scene_enable_steps();
}
