/*
 * Turns the parsed adverts settings into a HouseAdsConfig that is usable whatever the input looked
 * like, and looks up placements in it. from_json starts from a config holding the defaults and
 * passes each part to a Reader, which overwrites a field only once its value has passed the
 * checks. Failures become lines in the caller's problems list instead of exceptions, and reading
 * goes on with the next part. The order matters in one place: the default placement is read before
 * the individual ones, because each of those starts as a copy of it.
 */
#include "engine/ads/HouseAdsConfig.h"

#include "engine/core/Fields.h"
#include "engine/files/Printable.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace ish {

// Looks up with find, so asking for an unlisted index adds no entry. The result refers into this
// config, so don't keep it across a change of the config.
const PlacementConfig& HouseAdsConfig::placement(int index) const {
    const auto it = placements.find(index);
    return it != placements.end() ? it->second : fallback;
}

std::vector<HouseAdvert> HouseAdsConfig::default_adverts() {
    return {
        {"Ironshift", "Turn, fly and fight: new missions every week.", {0.88f, 0.33f, 0.17f, 1.0f}, ""},
        {"Ironshift: Night Patrol", "The city after dark. Coming soon.", {0.16f, 0.35f, 0.72f, 1.0f}, ""},
        {"Robot Garage", "Paint your robot in twelve new colours.", {0.22f, 0.6f, 0.3f, 1.0f}, ""},
    };
}

namespace {

// Checks and copies single values for from_json. It keeps a reference to the caller's problems
// list, which must outlive it.
class Reader {
public:
    Reader(std::string where, std::vector<std::string>& problems) : where_(std::move(where)), problems_(problems) {}

    // Builds one line per problem, such as "assets/ads.json: house.rewarded_seconds: must be a
    // number; the default is used".
    void problem(const std::string& path, const std::string& what) {
        problems_.push_back(fmt::format("{}: {}: {}; the default is used", where_, path, what));
    }

    // Both bounds are allowed values. A missing key is no problem and leaves out untouched, so out
    // must already hold the default.
    void number(const nlohmann::json& j, const char* key, const std::string& path, double& out, double lo, double hi) {
        const auto it = j.find(key);
        if (it == j.end()) return;
        const std::string p = path + "." + key;
        // NaN would slip through the range check below, since both of its comparisons are false
        // for NaN.
        if (!it->is_number() || !std::isfinite(it->get<double>())) return problem(p, "must be a number");
        const double v = it->get<double>();
        if (v < lo || v > hi) return problem(p, fmt::format("must be from {} to {}", lo, hi));
        out = v;
    }

    void text(const nlohmann::json& j, const char* key, const std::string& path, std::string& out) {
        const auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_string()) return problem(path + "." + key, "must be a text");
        out = it->get<std::string>();
    }

    // Overwrites only the keys present in j, so out keeps what the caller put there for the rest.
    void placement(const nlohmann::json& j, const std::string& path, PlacementConfig& out) {
        if (!j.is_object()) return problem(path, "must be an object");
        number(j, "fill", path, out.fill, 0.0, 1.0);
        number(j, "failure", path, out.failure, 0.0, 1.0);
        number(j, "latency", path, out.latency, 0.0, 600.0);
        if (const auto it = j.find("banner"); it != j.end()) {
            // A value that is not a string matches none of the names and is reported like a
            // misspelt one.
            const std::string v = it->is_string() ? it->get<std::string>() : "";
            if (v == "standard") out.banner = BannerFormat::Standard;
            else if (v == "large_top_left") out.banner = BannerFormat::LargeTopLeft;
            else if (v == "large_top_right") out.banner = BannerFormat::LargeTopRight;
            else problem(path + ".banner", "must be one of standard, large_top_left, large_top_right");
        }
        if (const auto it = j.find("interstitial"); it != j.end()) {
            const std::string v = it->is_string() ? it->get<std::string>() : "";
            if (v == "picture") out.interstitial = InterstitialKind::Picture;
            else if (v == "video") out.interstitial = InterstitialKind::Video;
            else problem(path + ".interstitial", "must be picture or video");
        }
    }

    void caps(const nlohmann::json& j, const std::string& path, FrequencyCaps& out) {
        if (!j.is_object()) return problem(path, "must be an object");
        number(j, "interstitial_gap", path, out.interstitial_gap, 0.0, 86400.0);
        number(j, "first_run_grace", path, out.first_run_grace, 0.0, 86400.0);
        // Read as a double so that number can check it: 2.0 is accepted as 2, while 1.5 passes the
        // range check, is then reported and leaves the cap as it was. The range also keeps the
        // cast to int from overflowing.
        double per_visit = out.per_visit;
        number(j, "per_visit", path, per_visit, 0.0, 1000.0);
        if (per_visit != std::floor(per_visit)) problem(path + ".per_visit", "must be a whole number");
        else out.per_visit = static_cast<int>(per_visit);
        if (const auto it = j.find("play_scenes"); it != j.end()) {
            std::vector<std::string> names;
            // All or nothing: one entry that is not a string rejects the whole list, and the
            // earlier scenes stay. An empty list is accepted.
            bool good = it->is_array();
            for (std::size_t i = 0; good && i < it->size(); ++i) {
                if ((*it)[i].is_string()) names.push_back((*it)[i].get<std::string>());
                else good = false;
            }
            if (good) out.play_scenes = std::move(names);
            else problem(path + ".play_scenes", "must be a list of scene names");
        }
    }

private:
    std::string where_;
    std::vector<std::string>& problems_;
};

}  // namespace

HouseAdsConfig HouseAdsConfig::from_json(const nlohmann::json& root, const std::string& where,
                                         std::vector<std::string>& problems) {
    HouseAdsConfig c;
    // Set before the first return, so every result has at least one advert.
    c.adverts = default_adverts();
    Reader r(where, problems);
    if (!root.is_object()) {
        r.problem("(top)", "must be an object");
        return c;
    }
    const auto house_it = root.find("house");
    if (house_it == root.end()) return c;
    const nlohmann::json& house = *house_it;
    if (!house.is_object()) {
        r.problem("house", "must be an object");
        return c;
    }
    r.number(house, "rewarded_seconds", "house", c.rewarded_seconds, 0.0, 600.0);
    r.number(house, "interstitial_close_after", "house", c.interstitial_close_after, 0.0, 600.0);
    r.text(house, "rate_us", "house", c.rate_us);
    r.text(house, "more_games", "house", c.more_games);
    // Must come before the placements, which copy c.fallback.
    if (const auto it = house.find("default"); it != house.end()) r.placement(*it, "house.default", c.fallback);
    if (const auto it = house.find("placements"); it != house.end()) {
        if (!it->is_object()) {
            r.problem("house.placements", "must be an object of placement indices");
        } else {
            for (const auto& [key, value] : it->items()) {
                int index = 0;
                const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index, 10);
                const std::string path = "house.placements." + printable(key, 60);
                // The whole key must be used up: "12" gives 12, but "12a" stops early and "" or a
                // number too large for int gives an error. Negative numbers are accepted.
                if (ec != std::errc() || end != key.data() + key.size()) {
                    r.problem(path, "a placement index must be a whole number");
                    continue;
                }
                // With a default fill of 0.5, a placement that sets just its banner also gets 0.5.
                // An entry that is not an object is reported and stored as a plain copy of the
                // default.
                PlacementConfig p = c.fallback;
                r.placement(value, path, p);
                // Keys that spell the same number, such as "01" and "1", share one entry, and the
                // later one read wins.
                c.placements[index] = p;
            }
        }
    }
    if (const auto it = house.find("caps"); it != house.end()) r.caps(*it, "house.caps", c.caps);
    if (const auto it = house.find("adverts"); it != house.end()) {
        if (!it->is_array() || it->empty()) {
            r.problem("house.adverts", "must be a list of adverts");
        } else {
            std::vector<HouseAdvert> list;
            for (std::size_t i = 0; i < it->size(); ++i) {
                const nlohmann::json& a = (*it)[i];
                // Counts positions in the file, skipped entries included, so the message points at
                // the right advert.
                const std::string path = fmt::format("house.adverts[{}]", i);
                if (!a.is_object()) {
                    r.problem(path, "must be an object");
                    continue;
                }
                HouseAdvert ad;
                // Stays when the title is missing or is not a string.
                ad.title = "Ironshift";
                r.text(a, "title", path, ad.title);
                r.text(a, "text", path, ad.text);
                r.text(a, "link", path, ad.link);
                if (const auto colour = a.find("colour"); colour != a.end()) {
                    glm::vec4 v;
                    // v has no value until the parse succeeds, so it is copied only then.
                    // Otherwise the advert keeps the colour HouseAdvert starts with.
                    if (colour->is_string() && detail::parse_hex_colour(colour->get<std::string>(), v)) ad.colour = v;
                    else r.problem(path + ".colour", "must be a colour \"#rrggbb\"");
                }
                list.push_back(std::move(ad));
            }
            // When every entry was skipped, the built-in adverts stay.
            if (!list.empty()) c.adverts = std::move(list);
        }
    }
    return c;
}

}  // namespace ish
