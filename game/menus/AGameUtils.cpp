/*
 * Looks up an address in the build settings by key and hands it to the platform; both link
 * operations go through open, which logs and stops at an empty address.
 */
#include "game/menus/AGameUtils.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

std::string AGameUtils::link(std::string_view key) {
    const nlohmann::json& settings = ish::Engine::current().scenes().build_settings();
    const auto it = settings.find(std::string(key));
    // A value of another JSON type counts as missing, because get would throw on it.
    if (it == settings.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

bool AGameUtils::open(std::string_view key) {
    const std::string address = link(key);
    if (address.empty()) {
        ish::logf("store link \"{}\" is not set in build.json's settings; nothing opened", key);
        return false;
    }
    return ish::Engine::current().platform().open_url(address);
}

bool AGameUtils::rateUsLink() { return open(kRateUsSetting); }

bool AGameUtils::moreAppsLink() { return open(kMoreAppsSetting); }
