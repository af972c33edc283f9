/*
 * Gathers the engine's state at the moment of the call into one ordered JSON object, then turns it
 * into text and puts it in a file. build() only reads from the engine and its services, text()
 * serialises the object, and write_file() hands that text to replace_file(). A service the engine
 * does not have leaves its field empty, not absent, so readers can count on the field being there.
 */
#include "app/RunReport.h"

#include "app/CameraWatch.h"
#include "engine/ads/AdService.h"
#include "engine/ads/HouseAds.h"
#include "engine/analytics/Analytics.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/files/ReplaceFile.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"
#include "game/mission/GlobalScripts.h"


namespace ish {

// Fields come out in the order they are first assigned, so moving a statement here moves its field
// in the report.
RunReport::Json RunReport::build(Engine& engine, const Json& probes) {
    Json r = Json::object();
    r["scene"] = engine.scenes().current_name();
    r["build_index"] = engine.scenes().current_index();
    r["frames"] = engine.frame();
    r["real_time"] = engine.clock.real_time;
    r["game_time"] = engine.clock.time;
    r["time_scale"] = engine.clock.time_scale;
    r["level_index"] = GlobalScripts::CurrLevelIndex;

    Json saved = Json::object();
    const SettingsStore& store = engine.store();
    for (std::string_view key : kSavedKeys) {
        const std::string k(key);
        // The integer lookup goes first so that numbers stay JSON numbers; has_key then separates
        // a stored text from an absent key, which is left out.
        if (const auto value = store.find_int(key)) saved[k] = *value;
        else if (store.has_key(key)) saved[k] = store.get_string(key);
    }
    r["saved"] = std::move(saved);

    Json analytics = Json::array();
    if (const Analytics* a = engine.get<Analytics>()) {
        for (const std::string& name : a->sent()) analytics.push_back(name);
    }
    r["analytics"] = std::move(analytics);

    Json ads = Json::array();
    if (const AdService* service = engine.get<AdService>()) {
        for (const AdCall& call : service->calls()) {
            Json entry = Json::object();
            entry["call"] = call.operation;
            // Tests whether an index is present, not its value, so index 0 is still written.
            if (call.index) entry["index"] = *call.index;
            ads.push_back(std::move(entry));
        }
    }
    r["ads"] = std::move(ads);

    // What the built-in provider put up, and how it decided each request.
    Json shown = Json::array();
    Json fills = Json::array();
    if (const AdService* service = engine.get<AdService>(); service != nullptr && service->house() != nullptr) {
        for (const AdRecord& a : service->house()->shown()) {
            // Each inner pair starts with a string, so the JSON library builds an object from this
            // list and not an array.
            shown.push_back(Json{{"kind", a.kind}, {"placement", a.placement}, {"scene", a.scene}, {"time", a.time},
                                 {"drawn", a.drawn}});
        }
        for (const AdRecord& a : service->house()->decisions()) {
            fills.push_back(Json{{"kind", a.kind}, {"placement", a.placement}, {"scene", a.scene}, {"time", a.time},
                                 {"filled", a.filled}, {"reason", a.reason}});
        }
    }
    r["ads_shown"] = std::move(shown);
    r["ad_fills"] = std::move(fills);

    Json log = Json::array();
    const auto& recent = LogHistory::instance().recent();
    // With 2500 lines the first 500 are skipped. The comparison guards the unsigned subtraction,
    // which would wrap to a huge number for a short log.
    const std::size_t skip = recent.size() > kMaxLogLines ? recent.size() - kMaxLogLines : 0;
    for (std::size_t i = skip; i < recent.size(); ++i) log.push_back(recent[i]);
    r["log"] = std::move(log);

    r["camera"] = engine.get<CameraWatch>() != nullptr ? engine.get<CameraWatch>()->report() : Json::object();
    // Anything but an array, such as a default null value, becomes an empty list.
    r["probes"] = probes.is_array() ? probes : Json::array();
    r["opened_urls"] = engine.platform().opened_urls;
    r["seed"] = engine.config().seed;
    return r;
}

std::string RunReport::text(const Json& report) {
    // By default dump() throws on invalid UTF-8; the replace handler keeps one bad string from
    // losing the whole report.
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool RunReport::write_file(const Json& report, const std::filesystem::path& file, std::string& error) {
    return replace_file(file, text(report), error);
}

}  // namespace ish
