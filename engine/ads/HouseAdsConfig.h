#pragma once
// How the built-in provider serves the game's own ("house") adverts, read
// from assets/ads.json. Every part is optional; what is left out keeps the
// default shown:
//
//   {"house": {
//      "rewarded_seconds": 5,            countdown of a rewarded video, real seconds
//      "interstitial_close_after": 2,    an interstitial can be closed after this long
//      "rate_us": "", "more_games": "",  addresses; "" uses the build settings'
//                                        "rate_us_link" / "more_apps_link"
//      "default": {"fill": 1, "failure": 0, "latency": 0, "banner": "standard", "interstitial": "picture"},
//      "placements": {"1": {"banner": "large_top_left"}, "0": {"banner": "large_top_right"}},
//      "adverts": [{"title": "...", "text": "...", "colour": "#e0552b", "link": "https://..."}],
//      "caps": {"interstitial_gap": 0, "first_run_grace": 0, "per_visit": 0, "play_scenes": []}}}
//
// Per placement index: `fill` is the chance (0..1) that a request is served
// at all; `failure` the chance that a call for it fails outright (the
// provider throws, as a broken service would); `latency` the real seconds
// between a request and the advert being up (or a rewarded video being
// ready); `banner` where a banner for it goes (standard: bottom centre;
// large_top_left, large_top_right: the large corner banners); `interstitial`
// whether its interstitial is a picture or a video (which changes the
// notifications it raises). Adverts are shown in turn.
//
// Frequency caps decide whether an interstitial is served at all, as a
// mediation service's do (0 turns a cap off; rewarded videos, which the
// player asks for, are never capped): `interstitial_gap` real seconds must
// pass after a full-screen advert came up before the next interstitial;
// none comes in the first `first_run_grace` real seconds of a data folder's
// first run; and at most `per_visit` come in one visit to the menus or to
// play (a visit ends when the game moves between a scene of `play_scenes`
// and any other, so "at most one between the main menu and a level" is a
// per_visit of 1).
//
// A bad value is reported (file and place) and left at its default; nothing
// else of the file is lost.
#include "engine/files/JsonFile.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace ish {

enum class BannerFormat { Standard, LargeTopLeft, LargeTopRight };
enum class InterstitialKind { Picture, Video };

struct PlacementConfig {
    double fill = 1.0;
    double failure = 0.0;
    double latency = 0.0;
    BannerFormat banner = BannerFormat::Standard;
    InterstitialKind interstitial = InterstitialKind::Picture;
};

struct HouseAdvert {
    std::string title;
    std::string text;
    glm::vec4 colour{0.88f, 0.33f, 0.17f, 1.0f};
    std::string link;  // opened when the advert is pressed; "" opens nothing
};

struct FrequencyCaps {
    double interstitial_gap = 0.0;  // real seconds
    double first_run_grace = 0.0;   // real seconds
    int per_visit = 0;              // interstitials; 0: no cap
    std::vector<std::string> play_scenes;
};

struct HouseAdsConfig {
    double rewarded_seconds = 5.0;
    double interstitial_close_after = 2.0;
    std::string rate_us;
    std::string more_games;
    PlacementConfig fallback;
    std::map<int, PlacementConfig> placements;
    std::vector<HouseAdvert> adverts;
    FrequencyCaps caps;

    // The settings of placement `index` (its own, else the default ones).
    [[nodiscard]] const PlacementConfig& placement(int index) const;

    // assets/ads.json: a few placements and adverts.
    static constexpr JsonLimits kFileLimits{std::size_t{1} << 20, 64, false};

    // Reads the "house" part of `root`; `where` names the file in messages.
    // Problems are appended to `problems`, one line each.
    [[nodiscard]] static HouseAdsConfig from_json(const nlohmann::json& root, const std::string& where,
                                                  std::vector<std::string>& problems);
    // The built-in adverts used when the file lists none.
    [[nodiscard]] static std::vector<HouseAdvert> default_adverts();
};

}  // namespace ish
