#pragma once
// A headless engine for the advert tests: the project's ads.json and build
// order (or an ads.json of the test's own), the real advert service with its
// house adverts, and a facade on a root object "Services".
#include "engine/ads/AdService.h"
#include "engine/ads/HouseAds.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "game/services/VantiroAds.h"
#include "game/startup/GameProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

namespace ish {
// Failures show calls as "show_banner(3)".
inline void PrintTo(const AdCall& c, std::ostream* os) {
    *os << c.operation;
    if (c.index) *os << "(" << *c.index << ")";
}
}  // namespace ish

namespace ads_test {

namespace fs = std::filesystem;

inline constexpr double kFrame = 1.0 / 60.0;

inline std::vector<ish::AdCall> calls(std::initializer_list<ish::AdCall> list) { return list; }

class AdsWorld {
public:
    // `ads_json`: the house adverts' settings; nullopt uses the project's file.
    // `scenes`: names added to the build order, for scene files the test writes.
    explicit AdsWorld(std::optional<std::string> ads_json = std::nullopt, bool with_facade = true,
                      std::vector<std::string> scenes = {}) {
        static int worlds = 0;
        root_ = fs::temp_directory_path() / ("ish_ads_" + std::to_string(::getpid()) + "_" + std::to_string(++worlds));
        fs::remove_all(root_);
        const fs::path assets = root_ / "assets";
        fs::create_directories(assets / "scenes");
        const fs::path real = fs::path(ISH_SOURCE_DIR) / "assets";
        nlohmann::json build = nlohmann::json::parse(std::ifstream(real / "build.json"));
        for (const auto& s : scenes) build["scenes"].push_back(s);
        std::ofstream(assets / "build.json") << build.dump();
        if (ads_json) std::ofstream(assets / "ads.json") << *ads_json;
        else fs::copy_file(real / "ads.json", assets / "ads.json");
        ish::GameProcess::reset();
        engine_ = std::make_unique<ish::Engine>(ish::EngineConfig{assets, root_ / "data", true, 1});
        if (with_facade) {
            facade_ = &engine_->create_object("Services").add_component<VantiroAds>();
            step(2);  // the facade starts (the service is initialised) and hears back
        }
        ads().clear_calls();
    }
    ~AdsWorld() {
        engine_.reset();
        VantiroAds::_instance.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    AdsWorld(const AdsWorld&) = delete;
    AdsWorld& operator=(const AdsWorld&) = delete;

    ish::Engine& engine() { return *engine_; }
    ish::AdService& ads() { return *engine_->get<ish::AdService>(); }
    ish::HouseAds& house() { return *ads().house(); }
    VantiroAds& facade() { return *facade_; }
    [[nodiscard]] const fs::path& assets() const { return engine_->config().asset_dir; }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->step(kFrame);
    }
    void run_for(double seconds) {
        const double until = engine_->clock.real_time + seconds - 1e-9;
        while (engine_->clock.real_time < until) engine_->step(kFrame);
    }
    // The calls made since the last time this was asked.
    std::vector<ish::AdCall> take_calls() {
        std::vector<ish::AdCall> out(ads().calls().begin(), ads().calls().end());
        ads().clear_calls();
        return out;
    }

private:
    fs::path root_;
    std::unique_ptr<ish::Engine> engine_;
    VantiroAds* facade_ = nullptr;
};

inline std::string describe(const std::vector<ish::AdCall>& list) {
    std::string s;
    for (const auto& c : list) {
        if (!s.empty()) s += ", ";
        s += c.operation + (c.index ? "(" + std::to_string(*c.index) + ")" : "");
    }
    return "[" + s + "]";
}

}  // namespace ads_test
