// Arbitrary bytes as a sound definition (assets/sounds/<name>.json). Either
// one error naming the file and the place, or a clip of at most a minute
// whose samples all lie in -1..1, made within the work a definition may ask
// for.
#include "FuzzSupport.h"
#include "engine/audio/ClipSynth.h"
#include "engine/files/JsonFile.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ish;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json doc;
    try {
        doc = JsonFile::parse(text, "fuzz.json", JsonLimits{std::size_t{1} << 20, 64, false});
    } catch (const JsonFileError& e) {
        ISH_FUZZ_CHECK(fuzz::is_printable_message(e.what()));
        return 0;
    }
    std::string error;
    const AudioClipPtr clip = ClipSynth::build(doc, "fuzz", "fuzz.json", error);
    if (clip == nullptr) {
        ISH_FUZZ_CHECK(fuzz::is_printable_message(error) && error.starts_with("fuzz.json: /"));
        return 0;
    }
    ISH_FUZZ_CHECK(clip->channels() == 1 && clip->sample_rate() >= 8000 && clip->sample_rate() <= 96000);
    ISH_FUZZ_CHECK(clip->frames() > 0 && clip->length() <= 60.0 + 1.0 / clip->sample_rate());
    for (const float s : clip->samples()) ISH_FUZZ_CHECK(std::isfinite(s) && s >= -1.0f && s <= 1.0f);
    return 0;
}
