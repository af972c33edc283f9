// Arbitrary bytes as assets/physics.json. Either an error naming the file,
// or settings the physics library can use: every number finite, none below
// its minimum.
#include "FuzzSupport.h"
#include "engine/physics/PhysicsSettings.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ish;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PhysicsSettings s;
    try {
        s = parse_physics_text(text, "physics.json");
    } catch (const PhysicsSettingsError& e) {
        ISH_FUZZ_CHECK(fuzz::is_printable_message(e.what()));
        ISH_FUZZ_CHECK(std::string_view(e.what()).starts_with("physics.json: "));
        return 0;
    }
    for (int i = 0; i < 3; ++i) ISH_FUZZ_CHECK(std::isfinite(s.gravity[i]));
    for (float v : {s.friction, s.restitution, s.sleep_linear, s.sleep_angular, s.sleep_seconds, s.teleport_distance}) {
        ISH_FUZZ_CHECK(std::isfinite(v) && v >= 0.0f);
    }
    for (int a = 0; a < kLayerCount; ++a) {
        for (int b = 0; b < kLayerCount; ++b) ISH_FUZZ_CHECK(s.layers.collides(a, b) == s.layers.collides(b, a));
    }
    return 0;
}
