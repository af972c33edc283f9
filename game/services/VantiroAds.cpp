#include "game/services/VantiroAds.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

ish::Ref<VantiroAds> VantiroAds::_instance;

ISH_REGISTER_TYPE(VantiroAds) {
    t.field("userConsent", &VantiroAds::userConsent);
    t.field("SceneIndex", &VantiroAds::SceneIndex);
    t.op("HideBanner", &VantiroAds::HideBanner);
    t.op("ShowSmartBanner", &VantiroAds::ShowSmartBanner);
}

VantiroAds* VantiroAds::Instance() {
    if (VantiroAds* live = _instance.get()) return live;
    ish::Engine* engine = ish::Engine::current_or_null();
    if (engine == nullptr) return nullptr;
    VantiroAds* found = engine->find_object_of_type<VantiroAds>(true);
    _instance = ish::Ref<VantiroAds>(found);
    return found;
}

void VantiroAds::awake() {
    VantiroAds* current = _instance.get();
    if (current == nullptr) {
        _instance = ish::Ref<VantiroAds>(this);
        return;
    }
    if (current != this) ish::Engine::current().destroy(object());
}

void VantiroAds::HideBanner() {
    banner_.reset();
    ish::log("HideBanner");
}

void VantiroAds::ShowSmartBanner() {
    banner_.reset();
    ish::log("ShowSmartBanner");
    banner_ = SceneIndex;
}
