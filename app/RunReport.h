#pragma once
// The JSON report a run writes at exit (--report FILE, or - for standard
// output):
//   scene, build_index     the running scene at the end
//   frames                 frames run
//   real_time, game_time   seconds (unscaled, scaled), time_scale
//   level_index            GlobalScripts.CurrLevelIndex
//   saved                  the game's saved keys with their stored values
//                          (ints as numbers, texts as strings; absent keys left out)
//   analytics              event names sent in this run, in order
//   ads                    requests made of the advert service, in order:
//                          {"call": "show_banner", "index": 3} ("index" only
//                          for the requests that name one); the last 5000
//   ads_shown              adverts the built-in provider put up, in order:
//                          {"kind": "interstitial", "placement": 3, "scene":
//                          "PlayerSelection", "time": 12.5 (real seconds),
//                          "drawn": true (false: an undrawn headless run)}
//   ad_fills               its decision on each request, in order: kind,
//                          placement, scene, time, "filled", and "reason"
//                          ("filled", "no fill", or the frequency cap that
//                          held an interstitial back); the last 2000 of each
//   log                    this run's diagnostic lines, in order, the last 2000 at most
//   camera                 what the player saw of the form they drove (CameraWatch.h):
//                          {"frames", "blocked_frames", "form_in_wall_frames", "examples"}
//   probes                 the script's probe snapshots, in order
//   opened_urls            web pages the game asked to open
//   seed, end, exit_code   how the run was set up and how it ended;
//   error                  the message that ended it, when one did
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ish {

class Engine;

class RunReport {
public:
    // Keys of the saved settings store the report lists, in this order.
    // The game's own keys, then the three it only ever reads ("bike", "Cash",
    // "ConsentValue"): nothing writes those, so they show up only when
    // something outside the game put them in the store.
    static constexpr std::string_view kSavedKeys[] = {
        "Tank1",  "Tank2",         "Tank3",  "LevelOpen", "Robot", "PrivacyPolicy", "ConsentAd",
        "GameId", "SelectedHorse", "Horse1", "bike",      "Cash",  "ConsentValue"};
    static constexpr std::size_t kMaxLogLines = 2000;

    // Fields keep the order above (an ordered object), so the report reads
    // top-down. `probes` is the script runner's list.
    using Json = nlohmann::ordered_json;

    // What the engine shows now.
    [[nodiscard]] static Json build(Engine& engine, const Json& probes);

    // The report as text (two-space indent; text that is not UTF-8 is replaced, never an error).
    [[nodiscard]] static std::string text(const Json& report);
    // Writes the report to `file` in one step (ReplaceFile.h: an exclusive
    // temporary file renamed over it), so a reader never sees half a report
    // and no planted link redirects it. The folder must exist. False with
    // `error` set on failure.
    [[nodiscard]] static bool write_file(const Json& report, const std::filesystem::path& file, std::string& error);
};

}  // namespace ish
