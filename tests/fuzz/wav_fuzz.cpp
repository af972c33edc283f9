// Arbitrary bytes as a WAV file of the sounds folder. Either an error naming
// the file, or a clip of one or two channels whose samples all lie in -1..1.
#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ish;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const AudioClipPtr clip = AudioClip::from_wav(bytes, "fuzz", "fuzz.wav", error);
    if (clip == nullptr) {
        ISH_FUZZ_CHECK(fuzz::is_printable_message(error) && error.starts_with("fuzz.wav: "));
        return 0;
    }
    ISH_FUZZ_CHECK(clip->channels() == 1 || clip->channels() == 2);
    ISH_FUZZ_CHECK(clip->sample_rate() > 0 && clip->frames() > 0);
    for (const float s : clip->samples()) ISH_FUZZ_CHECK(std::isfinite(s) && s >= -1.0f && s <= 1.0f);
    return 0;
}
