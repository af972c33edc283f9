/*
 * Ties the native advert to its object: enabling asks the facade to draw it there, disabling asks
 * for it to be hidden.
 */
#include "game/services/VantiroNativeAd.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "game/services/VantiroAds.h"

ISH_REGISTER_TYPE(VantiroNativeAd) {}

VantiroNativeAd* VantiroNativeAd::in_scene() {
    ish::Engine* engine = ish::Engine::current_or_null();
    return engine != nullptr ? engine->find_object_of_type<VantiroNativeAd>() : nullptr;
}

void VantiroNativeAd::on_enable() {
    if (VantiroAds* ads = VantiroAds::Instance()) ads->ShowNativeAd(ish::Ref<ish::SceneObject>(&object()));
    ish::log("VantiroNativeAd OnEnable");
}

void VantiroNativeAd::on_disable() {
    // Instance() and not require(), so disabling without a facade just logs. HideNativeAd() takes
    // no object and goes by the facade's current SceneIndex.
    if (VantiroAds* ads = VantiroAds::Instance()) ads->HideNativeAd();
    ish::log("VantiroNativeAd OnDisable");
}
