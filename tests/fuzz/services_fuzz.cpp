// Arbitrary bytes as the data folder's services.json, which holds the
// collector's key. Every problem is one printable line naming the file and
// never quoting the key; a key that is taken holds no control character (it
// goes into an HTTP header); an address that is taken is a well-formed one.
// The key is swapped for a marker to check that no message quotes it.
#include "FuzzSupport.h"
#include "engine/analytics/ServiceSettings.h"
#include "engine/platform/Platform.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ish;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const ServiceSettings s = ServiceSettings::parse(text, "services.json", problems);
    for (const std::string& p : problems) {
        ISH_FUZZ_CHECK(fuzz::is_printable_message(p));
        ISH_FUZZ_CHECK(p.starts_with("services.json: "));
        ISH_FUZZ_CHECK(p.ends_with("; the collector stays off"));
    }
    for (const char c : s.collector_key) ISH_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    if (s.collector) {
        ISH_FUZZ_CHECK(s.collector->scheme == "http" || s.collector->scheme == "https");
        ISH_FUZZ_CHECK(s.collector->port >= 1 && s.collector->port <= 65535);
        ISH_FUZZ_CHECK(is_web_address(s.collector->origin() + s.collector->target));
    }
    // The same settings with a key no message could hold by chance: no
    // problem they give may quote it.
    nlohmann::json doc;
    try {
        doc = JsonFile::parse(text, "services.json", ServiceSettings::kFileLimits);
    } catch (const JsonFileError&) {
        return 0;
    }
    if (!doc.is_object()) return 0;
    const std::string canary = "Zq9#canary#7Kp";
    bool planted = false;
    if (auto section = doc.find("analytics"); section != doc.end() && section->is_object()) {
        if (auto key = section->find("collector_key"); key != section->end() && key->is_string()) {
            *key = canary;
            planted = true;
        }
    }
    if (auto key = doc.find("analytics.collector_key"); key != doc.end() && key->is_string()) {
        *key = canary;
        planted = true;
    }
    if (!planted) return 0;
    std::vector<std::string> again;
    (void)ServiceSettings::parse(doc.dump(), "services.json", again);
    for (const std::string& p : again) ISH_FUZZ_CHECK(p.find(canary) == std::string::npos);
    return 0;
}
