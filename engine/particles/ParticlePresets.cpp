/*
 * Holds the built-in effects as JSON text and hands them out as ready EmitterSettings. The first
 * lookup builds one table: each text is parsed, each of its entries goes through
 * apply_emitter_json() onto default settings, and the result is filed by name. Later lookups only
 * read that table, which is const and lives until the program ends, so the pointers and references
 * given out stay usable and callers copy before changing anything. A bad entry surfaces at that
 * first lookup as an exception, not later when the effect is played.
 */
#include "engine/particles/ParticlePresets.h"

#include "engine/particles/EmitterSettingsJson.h"

#include <map>
#include <stdexcept>

namespace ish {
namespace {

// Presets are written in the same JSON form as scene files' emitter
// settings, so what a scene can say and what a preset says never drift apart.
struct PresetText {
    const char* name;
    // A JSON array with one object per emitter. Position matters: entry i of a scene's "emitters"
    // is laid over emitter i here, so inserting one in front shifts what existing scenes refine.
    // In "muzzle", for example, index 1 is the puff. The raw string ends at the first closing
    // parenthesis followed by a quote, so the text must not contain that pair.
    const char* emitters;
};

// An effect meant to end needs "looping": false on all its emitters. One looping emitter would
// keep ParticleSystem::is_emitting() true, so the system would not finish by itself and
// destroy_when_done would wait for a stop().
constexpr PresetText kPresets[] = {
    {"explosion", R"([
        {"name": "flash", "duration": 1, "looping": false, "rate": 0, "burst": 1, "lifetime": 0.2,
         "start_speed": 0, "start_size": 7, "size_over_life": [[0, 0.5], [0.3, 1], [1, 1.2]],
         "colour_over_life": [[0, "#ffffffff"], [0.4, "#fff0a0c0"], [1, "#ffb04000"]], "blend": "additive"},
        {"name": "fire", "duration": 1, "looping": false, "rate": 0, "burst": 28, "lifetime": [0.5, 0.9],
         "start_speed": [3, 8], "spread": 180, "shape_radius": 0.5, "start_size": [1.2, 2.2], "drag": 2.5,
         "size_over_life": [[0, 0.5], [0.3, 1], [1, 1.4]], "gravity_modifier": -0.1,
         "colour_over_life": [[0, "#fff2b0ff"], [0.25, "#ffa030f0"], [0.6, "#c8401ab0"], [1, "#3a1a1000"]],
         "blend": "additive"},
        {"name": "sparks", "duration": 1, "looping": false, "rate": 0, "burst": 22, "lifetime": [0.5, 1.1],
         "start_speed": [8, 16], "direction": [0, 1, 0], "spread": 75, "start_size": [0.12, 0.22],
         "gravity_modifier": 1, "drag": 0.6, "size_over_life": [[0, 1], [1, 0.4]],
         "colour_over_life": [[0, "#fffbe0ff"], [0.5, "#ffc040ff"], [1, "#ff602000"]], "blend": "additive"},
        {"name": "smoke", "duration": 1, "looping": false, "start_delay": 0.1, "rate": 0, "burst": 14,
         "lifetime": [1.4, 2.4], "start_speed": [0.8, 2.2], "direction": [0, 1, 0], "spread": 180,
         "shape_radius": 0.8, "start_size": [1.8, 3], "size_over_life": [[0, 0.6], [1, 1.8]],
         "gravity_modifier": -0.05, "drag": 0.8,
         "colour_over_life": [[0, "#4a4440c0"], [0.5, "#5a5550a0"], [1, "#6a666000"]]}
    ])"},
    {"smoke", R"([
        {"name": "smoke", "duration": 1, "looping": true, "rate": 8, "lifetime": [2.5, 4],
         "start_speed": [0.6, 1.2], "direction": [0, 1, 0], "spread": 15, "shape_radius": 0.4,
         "start_size": [1, 1.6], "size_over_life": [[0, 0.5], [1, 2.2]], "gravity_modifier": -0.03, "drag": 0.2,
         "colour_over_life": [[0, "#5a5a5a00"], [0.15, "#5a5a5a90"], [0.7, "#70707060"], [1, "#80808000"]]}
    ])"},
    {"spark", R"([
        {"name": "sparks", "duration": 0.5, "looping": false, "rate": 0, "burst": 30, "lifetime": [0.3, 0.8],
         "start_speed": [6, 12], "spread": 180, "start_size": [0.1, 0.18], "gravity_modifier": 1, "drag": 0.4,
         "colour_over_life": [[0, "#fffff0ff"], [0.4, "#ffd050ff"], [1, "#ff702000"]], "blend": "additive"}
    ])"},
    {"transform_flash", R"([
        {"name": "glow", "duration": 1.5, "looping": true, "rate": 6, "lifetime": 0.5, "start_speed": 0,
         "start_size": [3, 4], "size_over_life": [[0, 0.3], [0.5, 1], [1, 1.2]], "simulation_space": "local",
         "colour_over_life": [[0, "#bfe8ffcc"], [1, "#60a0ff00"]], "blend": "additive"},
        {"name": "swirl", "duration": 1.5, "looping": true, "rate": 60, "lifetime": [0.5, 0.9],
         "start_speed": [2, 4], "spread": 180, "shape_radius": 1.5, "start_size": [0.2, 0.4],
         "gravity_modifier": -0.2, "simulation_space": "local",
         "colour_over_life": [[0, "#80e0ffff"], [0.5, "#ffffffd0"], [1, "#4080ff00"]], "blend": "additive"},
        {"name": "burst", "duration": 1.5, "looping": true, "rate": 0, "burst": 40, "lifetime": 0.6,
         "start_speed": [5, 7], "spread": 180, "start_size": 0.3, "drag": 2,
         "colour_over_life": [[0, "#ffffffff"], [0.5, "#8fd0ffc0"], [1, "#2060ff00"]], "blend": "additive"}
    ])"},
    {"muzzle", R"([
        {"name": "flash", "duration": 0.2, "looping": false, "rate": 0, "burst": 6, "lifetime": [0.05, 0.12],
         "start_speed": [4, 10], "spread": 12, "start_size": [0.3, 0.6], "size_over_life": [[0, 1], [1, 0.3]],
         "colour_over_life": [[0, "#fff6c0ff"], [0.5, "#ff9020c0"], [1, "#ff602000"]], "blend": "additive"},
        {"name": "puff", "duration": 0.2, "looping": false, "rate": 0, "burst": 3, "lifetime": [0.3, 0.6],
         "start_speed": [0.5, 1.5], "spread": 30, "start_size": 0.3, "size_over_life": [[0, 1], [1, 3]],
         "drag": 1.5, "colour_over_life": [[0, "#a0a0a080"], [1, "#b0b0b000"]]}
    ])"},
    {"hit", R"([
        {"name": "sparks", "duration": 0.5, "looping": false, "rate": 0, "burst": 12, "lifetime": [0.2, 0.5],
         "start_speed": [3, 7], "spread": 180, "start_size": 0.1, "gravity_modifier": 1,
         "colour_over_life": [[0, "#ffffe0ff"], [1, "#ff804000"]], "blend": "additive"},
        {"name": "flash", "duration": 0.5, "looping": false, "rate": 0, "burst": 1, "lifetime": 0.1,
         "start_speed": 0, "start_size": 1.2, "colour_over_life": [[0, "#ffffffe0"], [1, "#ffd08000"]],
         "blend": "additive"},
        {"name": "dust", "duration": 0.5, "looping": false, "rate": 0, "burst": 5, "lifetime": [0.4, 0.8],
         "start_speed": [0.5, 1.5], "spread": 180, "start_size": 0.4, "size_over_life": [[0, 1], [1, 3]],
         "drag": 1, "colour_over_life": [[0, "#80787080"], [1, "#90888000"]]}
    ])"},
};

struct PresetTable {
    // std::less<> lets find() take a string_view without first building a std::string.
    std::map<std::string, std::vector<EmitterSettings>, std::less<>> presets;
    // Kept beside the map because the map sorts: "hit" would come second there, while this list
    // keeps the order of kPresets.
    std::vector<std::string> names;

    PresetTable() {
        for (const PresetText& p : kPresets) {
            // Outside the try below, so a syntax error in the text leaves as the JSON library's
            // own parse error, without the preset's name.
            const nlohmann::json list = nlohmann::json::parse(p.emitters);
            std::vector<EmitterSettings> emitters;
            for (std::size_t i = 0; i < list.size(); ++i) {
                // Fresh for each entry, so a key one emitter leaves out gets its default and not
                // the value of the emitter before.
                EmitterSettings s;
                try {
                    apply_emitter_json(list[i], s);
                } catch (const EmitterSettingsError& e) {
                    // A mistake in the table above: fail loudly at start-up
                    // (the particles tests read every preset).
                    throw std::logic_error(std::string("particle preset \"") + p.name + "\" emitter " +
                                           std::to_string(i) + ": " + e.where() + ": " + e.what());
                }
                emitters.push_back(std::move(s));
            }
            // emplace() keeps the first of two equal names, yet the list below would then hold
            // both, so names in kPresets must be unique.
            presets.emplace(p.name, std::move(emitters));
            names.emplace_back(p.name);
        }
    }
};

const PresetTable& table() {
    // Built on the first call; the language makes concurrent first calls wait for it. If the
    // constructor throws, nothing is stored and the next call tries again.
    static const PresetTable t;
    return t;
}

}  // namespace

const std::vector<EmitterSettings>* particle_preset(std::string_view name) {
    const auto& presets = table().presets;
    // The match is exact, case included; an empty name finds nothing.
    const auto it = presets.find(name);
    return it == presets.end() ? nullptr : &it->second;
}

const std::vector<std::string>& particle_preset_names() { return table().names; }

}  // namespace ish
