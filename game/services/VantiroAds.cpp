#include "game/services/VantiroAds.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Platform.h"

#include <string>

ish::Ref<VantiroAds> VantiroAds::_instance;

ISH_REGISTER_TYPE(VantiroAds) {
    t.field("userConsent", &VantiroAds::userConsent);
    t.field("SceneIndex", &VantiroAds::SceneIndex);
    t.op("HideBanner", &VantiroAds::HideBanner);
    t.op("ShowSmartBanner", &VantiroAds::ShowSmartBanner);
    t.op("ShowBigBannerTopLeft", &VantiroAds::ShowBigBannerTopLeft);
    t.op("ShowBigBannerTopRight", &VantiroAds::ShowBigBannerTopRight);
    t.op("RateUs", &VantiroAds::RateUs);
    t.op("MoreApps", &VantiroAds::MoreApps);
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

void VantiroAds::ShowBigBannerTopLeft() {
    banner_.reset();
    banner_ = 1;
    ish::log("ShowBigBannerTopLeft");
}

void VantiroAds::ShowBigBannerTopRight() {
    banner_.reset();
    banner_ = 0;
    ish::log("ShowBigBannerTopRight");
}

namespace {
std::string store_address(const char* setting) {
    const nlohmann::json& settings = ish::Engine::current().scenes().build_settings();
    const auto it = settings.find(setting);
    return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

void VantiroAds::RateUs() {
    if (const std::string address = store_address("rate_us_link"); !address.empty()) {
        ish::Engine::current().platform().open_url(address);
    }
    ish::log("RateUs");
}

void VantiroAds::MoreApps() {
    ish::log("MoreApps");
    if (const std::string address = store_address("more_apps_link"); !address.empty()) {
        ish::Engine::current().platform().open_url(address);
    }
}
