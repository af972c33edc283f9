/*
 * Stands between the game and whichever advert provider is in use. Calls from the game are
 * recorded and passed straight on; notifications come back through raise(), wait in a queue under
 * a mutex, and reach the receiver in deliver_notifications(). begin_frame() drives both directions
 * once per frame. The provider's notifier holds a shared token instead of the service itself, and
 * the destructor clears that token before the provider goes. Runs are counted during construction,
 * before the first provider is made, because the built-in one is told whether this run is the
 * first.
 */
#include "engine/ads/AdService.h"

#include "engine/ads/HouseAds.h"
#include "engine/core/Registry.h"
#include "engine/files/JsonFile.h"
#include "engine/files/ReplaceFile.h"
#include "engine/log/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace ish {

ISH_REGISTER_SYSTEM(AdService);

namespace {

// The defaults are in place before the read, so a file that is missing or cannot be read still
// leaves adverts to serve. A missing file returns without a log line; other read failures are
// logged along with the problems from_json() collected.
HouseAdsConfig read_config(const std::filesystem::path& asset_dir) {
    const std::filesystem::path file = asset_dir / "ads.json";
    std::vector<std::string> problems;
    HouseAdsConfig config;
    config.adverts = HouseAdsConfig::default_adverts();
    try {
        config = HouseAdsConfig::from_json(JsonFile::read(file, HouseAdsConfig::kFileLimits), file.string(), problems);
    } catch (const JsonFileError& e) {
        if (e.missing()) return config;
        problems.push_back(fmt::format("{}; the house adverts keep their defaults", e.what()));
    }
    for (const auto& p : problems) log("adverts: " + p);
    return config;
}

// Counts the runs of a data folder in its house_ads.json ({"runs": N}) and
// says whether this one is its first. An engine without a data folder (a
// fresh in-memory store) is on its first run. A damaged file is named, kept
// beside the new one as house_ads.json.damaged, and the run is not a first
// one: the folder has been used before.
bool count_run(const std::filesystem::path& data_dir) {
    if (data_dir.empty()) return true;
    const std::filesystem::path file = data_dir / AdService::kRunsFile;
    int64_t runs = 0;
    bool damaged = false;
    bool keep_aside = false;
    std::string refused;
    try {
        const nlohmann::json j = JsonFile::read(file, JsonLimits{4096, 8, false});
        const auto it = j.is_object() ? j.find("runs") : j.end();
        // Accepts a non-negative integer below half the int64_t range, so adding 1 when it is
        // written back cannot overflow. Other content that parses, such as a negative count or an
        // array, is treated as damage.
        if (j.is_object() && it != j.end() && it->is_number_integer() && it->get<int64_t>() >= 0 &&
            it->get<int64_t>() < INT64_MAX / 2) {
            runs = it->get<int64_t>();
        } else {
            damaged = keep_aside = true;
        }
    } catch (const JsonFileError& e) {
        // Any failure except a missing file marks the folder as used before, but only a file of
        // the damaged kind is moved aside.
        damaged = !e.missing();
        keep_aside = e.kind() == JsonFileError::Kind::damaged;
        if (e.kind() == JsonFileError::Kind::refused) refused = e.what();
    }
    std::error_code ec;
    if (keep_aside) {
        log(fmt::format("adverts: {}: not {{\"runs\": N}}; kept as {}.damaged, the runs are counted afresh",
                        file.string(), file.filename().string()));
        // Must come before replace_file(), which writes to the same path and would replace the
        // contents being kept.
        std::filesystem::rename(file, file.string() + ".damaged", ec);
    } else if (!refused.empty()) {
        log(fmt::format("adverts: {}; the runs are counted afresh", refused));
    }
    std::string problem;
    // A new folder writes 1 and a folder that held 4 writes 5. A damaged one writes 2, since the
    // lost count is taken to be at least one earlier run.
    const std::string text = nlohmann::json{{"runs", std::max<int64_t>(runs, damaged ? 1 : 0) + 1}}.dump() + "\n";
    if (!replace_file(file, text, problem)) log(fmt::format("adverts: {}: {}", file.string(), problem));
    return runs == 0 && !damaged;
}

}  // namespace

AdService::AdService(Engine& engine)
    : engine_(engine), first_run_(count_run(engine.config().data_dir)), self_(std::make_shared<AdService*>(this)) {
    // Done in the body because the notifier made there copies self_, which has to be initialised
    // by then.
    set_provider(nullptr);
}

AdService::~AdService() {
    *self_ = nullptr;
    // Destroyed explicitly after the token is cleared, so a notification raised from the
    // provider's destructor, or by a notifier copy that outlives it, finds null and is dropped.
    provider_.reset();
}

AdService& AdService::current() {
    Engine* engine = Engine::current_or_null();
    AdService* service = engine != nullptr ? engine->get<AdService>() : nullptr;
    if (service == nullptr) throw std::logic_error("no advert service is running");
    return *service;
}

void AdService::set_provider(std::unique_ptr<AdProvider> provider) {
    if (!provider) {
        auto house = std::make_unique<HouseAds>(read_config(engine_.config().asset_dir));
        // Passed on before attach(), which otherwise picks drawing by whether the run is headless.
        if (draw_house_) house->set_drawing(*draw_house_);
        house->set_first_run(first_run_);
        house_ = house.get();
        provider = std::move(house);
    } else {
        // house_ never owns: it points into the provider about to be installed, or is null when
        // that is some other type.
        house_ = dynamic_cast<HouseAds*>(provider.get());
    }
    provider_ = std::move(provider);
    // Captures the token by value, not this, so the notifier stays callable after the service has
    // gone.
    provider_->attach(engine_, [self = self_](std::string_view n) {
        if (AdService* s = *self) s->raise(n);
    });
}

void AdService::set_draw_house_adverts(bool on) {
    draw_house_ = on;
    if (house_ != nullptr) house_->set_drawing(on);
}

void AdService::begin_frame(Engine& engine) {
    // The provider runs first so that what it raises in its frame is delivered in this same call.
    provider_->frame(engine);
    deliver_notifications();
}

void AdService::scene_unloading(Engine& engine) { provider_->scene_unloading(engine); }

void AdService::record(std::string_view operation, std::optional<int> index) {
    calls_.push_back({std::string(operation), index});
    while (calls_.size() > kMaxCalls) calls_.pop_front();
}

void AdService::initialise(bool consent) {
    record("initialise", std::nullopt);
    provider_->initialise(consent);
}
void AdService::load_rewarded_video(int index) {
    record("load_rewarded_video", index);
    provider_->load_rewarded_video(index);
}
bool AdService::is_rewarded_video_ready(int index) {
    record("is_rewarded_video_ready", index);
    return provider_->is_rewarded_video_ready(index);
}
void AdService::show_rewarded_video(int index) {
    record("show_rewarded_video", index);
    provider_->show_rewarded_video(index);
}
void AdService::show_banner(int index) {
    record("show_banner", index);
    provider_->show_banner(index);
}
void AdService::hide_banner() {
    record("hide_banner", std::nullopt);
    provider_->hide_banner();
}
void AdService::show_interstitial(int index) {
    record("show_interstitial", index);
    provider_->show_interstitial(index);
}
void AdService::show_native_ad(SceneObject& panel, int index) {
    record("show_native_ad", index);
    provider_->show_native_ad(panel, index);
}
void AdService::hide_native_ad(int index) {
    record("hide_native_ad", index);
    provider_->hide_native_ad(index);
}
void AdService::show_icon_ad(SceneObject& icon, int index) {
    record("show_icon_ad", index);
    provider_->show_icon_ad(icon, index);
}
void AdService::remove_icon_ad(SceneObject& icon, int index) {
    record("remove_icon_ad", index);
    provider_->remove_icon_ad(icon, index);
}
std::string AdService::rate_us_address() {
    record("rate_us_address", std::nullopt);
    return provider_->rate_us_address();
}
std::string AdService::more_games_address() {
    record("more_games_address", std::nullopt);
    return provider_->more_games_address();
}

void AdService::set_receiver(Component& receiver) { receiver_ = Ref<Component>(&receiver); }

void AdService::raise(std::string_view notification) {
    std::lock_guard lock(raised_mutex_);
    raised_.emplace_back(notification);
}

void AdService::deliver_notifications() {
    std::vector<std::string> batch;
    {
        std::lock_guard lock(raised_mutex_);
        // Takes the whole queue and lets go of the lock before any handler runs. A handler that
        // leads back to raise() would otherwise lock the same non-recursive mutex twice; what it
        // raises waits for the next delivery.
        batch.swap(raised_);
    }
    for (const std::string& n : batch) {
        // Looked up for each one: a notification may remove the receiver.
        Component* target = receiver_.get();
        if (target == nullptr || target->object().destroy_pending()) {
            logf("adverts: {} has no receiver; dropped", n);
            continue;
        }
        engine_.call(*target, n);
    }
}

}  // namespace ish
