// Arbitrary bytes as the "emitters" of a particle system in a scene file
// (one emitter object or an array of them). Each entry either is refused
// with its place or sets an emitter; the system then plays for a second of
// frames and every particle it shows has a finite place, size and colour.
#include "FuzzSupport.h"
#include "engine/core/Engine.h"
#include "engine/files/JsonFile.h"
#include "engine/particles/EmitterSettings.h"
#include "engine/particles/EmitterSettingsJson.h"
#include "engine/particles/ParticleSystem.h"

#include <cmath>
#include <cstdint>

namespace {

ish::Engine& fuzz_engine() {
    static ish::Engine* engine = [] {
        (void)ish::fuzz::scratch("particles");
        ish::EngineConfig config;
        config.headless = true;
        return new ish::Engine(config);  // lives for the whole fuzzing process
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ish;
    Engine& engine = fuzz_engine();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json doc;
    try {
        doc = JsonFile::parse(text, "fuzz.json");
    } catch (const JsonFileError&) {
        return 0;
    }
    std::vector<EmitterSettings> emitters;
    const nlohmann::json list = doc.is_array() ? doc : nlohmann::json::array({doc});
    for (const nlohmann::json& entry : list) {
        EmitterSettings s;
        try {
            apply_emitter_json(entry, s);
        } catch (const EmitterSettingsError& e) {
            ISH_FUZZ_CHECK(fuzz::is_printable_message(e.what()) && fuzz::is_printable_message(e.where()));
            continue;
        }
        emitters.push_back(std::move(s));
    }
    if (emitters.empty()) return 0;
    SceneObject& object = engine.create_object("Fx");
    ParticleSystem& system = object.add_component<ParticleSystem>();
    system.set_emitters(std::move(emitters));
    system.play();
    for (int frame = 0; frame < 30; ++frame) {
        system.simulate(1.0 / 30.0);
        for (const ParticleView& p : system.particles()) {
            for (int i = 0; i < 3; ++i) ISH_FUZZ_CHECK(std::isfinite(p.position[i]));
            ISH_FUZZ_CHECK(std::isfinite(p.size));
            for (int i = 0; i < 4; ++i) ISH_FUZZ_CHECK(std::isfinite(p.colour[i]));
        }
    }
    engine.destroy(object);
    engine.step(0.0);
    return 0;
}
