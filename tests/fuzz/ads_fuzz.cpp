// Arbitrary bytes as assets/ads.json, the house adverts' rules. A file that
// does not parse is one error; one that parses always gives a usable
// configuration (bad values keep their defaults, each named with its place).
#include "FuzzSupport.h"
#include "engine/ads/HouseAdsConfig.h"

#include <cmath>
#include <cstdint>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ish;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    HouseAdsConfig c;
    try {
        c = HouseAdsConfig::from_json(JsonFile::parse(text, "ads.json", HouseAdsConfig::kFileLimits), "ads.json", problems);
    } catch (const JsonFileError& e) {
        ISH_FUZZ_CHECK(fuzz::is_printable_message(e.what()));
        return 0;
    }
    for (const std::string& p : problems) ISH_FUZZ_CHECK(fuzz::is_printable_message(p) && p.starts_with("ads.json: "));
    ISH_FUZZ_CHECK(!c.adverts.empty());
    auto in_range = [](double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    ISH_FUZZ_CHECK(in_range(c.rewarded_seconds, 0, 600) && in_range(c.interstitial_close_after, 0, 600));
    for (const PlacementConfig* p : {&std::as_const(c.fallback), &c.placement(0), &c.placement(3)}) {
        ISH_FUZZ_CHECK(in_range(p->fill, 0, 1) && in_range(p->failure, 0, 1) && in_range(p->latency, 0, 600));
    }
    for (const auto& [index, p] : c.placements) {
        ISH_FUZZ_CHECK(in_range(p.fill, 0, 1) && in_range(p.failure, 0, 1) && in_range(p.latency, 0, 600));
    }
    return 0;
}
