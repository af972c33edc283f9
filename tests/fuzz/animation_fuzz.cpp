// Arbitrary bytes as an animation controller (assets/animation/<name>.json).
// Either one error naming the file and the place, or a controller whose
// clips sample to finite poses at any time, before, inside and past them.
#include "FuzzSupport.h"
#include "engine/animation/AnimationError.h"
#include "engine/animation/AnimatorController.h"
#include "engine/files/JsonFile.h"

#include <cmath>
#include <cstdint>

// Refused input returns 0 just as good input does. A broken check aborts the process, and an
// exception of a type not caught here escapes, which ends the run as well.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ish;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<const AnimatorController> c;
    try {
        c = AnimatorController::from_json(JsonFile::parse(text, "fuzz.json", JsonLimits{std::size_t{4} << 20, 64, false}),
                                          "fuzz.json");
    } catch (const JsonFileError& e) {
        ISH_FUZZ_CHECK(fuzz::is_printable_message(e.what()));
        return 0;
    } catch (const AnimationError& e) {
        // Unlike a parse error, this one must go straight from the file name to a place starting
        // with a slash.
        ISH_FUZZ_CHECK(fuzz::is_printable_message(e.what()) && std::string_view(e.what()).starts_with("fuzz.json: /"));
        return 0;
    }
    ISH_FUZZ_CHECK(!c->layers.empty());
    const AnimationPose rest(c->bindings.size());
    // Reused for every clip and time, so each sample must leave it with one entry per binding.
    AnimationPose out;
    for (const AnimationClip& clip : c->clips) {
        // Infinity would pass the first test alone.
        ISH_FUZZ_CHECK(clip.length > 0.0f && std::isfinite(clip.length));
        // For a clip of length 0.5, -1.0 lies before it, 0.37 inside, 0.5 on its end and 2.5 past
        // it.
        for (const double at : {-1.0, 0.0, 0.37, 0.5, 1.0, 2.5, 1e6}) {
            const float t = clip.clip_time(at);
            // NaN fails both comparisons, so this needs no separate finite test.
            ISH_FUZZ_CHECK(t >= 0.0f && t <= clip.length);
            clip.sample_pose(t, rest, rest, out);
            ISH_FUZZ_CHECK(out.size() == rest.size());
            for (const TransformPose& p : out) {
                for (int i = 0; i < 3; ++i) ISH_FUZZ_CHECK(std::isfinite(p.position[i]) && std::isfinite(p.scale[i]));
                for (int i = 0; i < 4; ++i) ISH_FUZZ_CHECK(std::isfinite(p.rotation[i]));
            }
        }
    }
    return 0;
}
