#pragma once
// What one emitter of a particle system does: when it emits (rate, bursts,
// duration, looping, delay), how particles start (lifetime, speed, cone,
// shape, size, colour), how they move (gravity, drag, world or local space)
// and how they look over their life (size curve, colour gradient, blend).
//
// Units: seconds, world units, world units per second, degrees. Gravity is
// 9.81 units/s² straight down (world -Y) times `gravity_modifier`; a negative
// modifier makes particles rise (smoke).
//
// JSON form (scene files' "emitters" entries, presets), every key optional:
//   {"name": "fire", "duration": 1, "looping": false, "start_delay": 0,
//    "rate": 0, "burst": 30, "bursts": [[0, 30], [0.5, 10]],
//    "lifetime": [0.5, 1.0], "start_speed": [3, 8], "spread": 180,
//    "direction": [0, 1, 0], "shape_radius": 0.5, "start_size": [1, 2],
//    "size_over_life": [[0, 0.5], [1, 1.5]], "start_colour": "#ffffff",
//    "colour_over_life": [[0, "#fff2b0"], [1, "#40100000"]],
//    "gravity_modifier": 0, "drag": 0, "simulation_space": "world",
//    "max_particles": 1000, "blend": "additive"}
// A range is a number or [min, max]; "burst": n is one burst of n at time 0.
#include "engine/particles/ColourGradient.h"
#include "engine/particles/FloatCurve.h"

#include <glm/glm.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace ish {

enum class SimulationSpace {
    World,  // particles stay where they were emitted when the emitter moves (trails, explosions)
    Local,  // particles move with the emitter's object (a jet flame, a glow on a form)
};

enum class ParticleBlend {
    Alpha,     // colour mixed by alpha over what is behind (smoke, dust)
    Additive,  // colour × alpha added to what is behind (fire, sparks, flashes)
};

struct FloatRange {
    float min = 1.0f;
    float max = 1.0f;
};

struct Burst {
    float time = 0.0f;  // seconds into each cycle, in [0, duration)
    int count = 0;
};

struct EmitterSettings {
    std::string name;
    float duration = 5.0f;      // seconds of one emission cycle
    bool looping = true;        // cycles repeat (bursts fire again) until stopped
    float start_delay = 0.0f;   // seconds after play before the first cycle
    float rate = 10.0f;         // particles per second while emitting
    std::vector<Burst> bursts;
    FloatRange lifetime{2.0f, 2.0f};
    FloatRange start_speed{2.0f, 2.0f};
    float spread = 25.0f;                // cone half-angle around `direction`, 0..180 (180: every way)
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // cone axis in the object's axes (+Z forward)
    float shape_radius = 0.0f;           // particles start anywhere within this sphere
    FloatRange start_size{0.5f, 0.5f};   // billboard width in world units
    FloatCurve size_over_life;           // multiplies the start size
    glm::vec4 start_colour{1.0f};
    ColourGradient colour_over_life;     // multiplies the start colour
    float gravity_modifier = 0.0f;
    float drag = 0.0f;                   // 1/s: speed falls by e^(-drag·t)
    SimulationSpace space = SimulationSpace::World;
    int max_particles = 1000;            // live particles at most; further spawns are dropped
    ParticleBlend blend = ParticleBlend::Alpha;

    // Multiplies sizes, speeds, the shape and gravity: the same effect, bigger.
    void scale(float factor);
};

// A problem in an emitter's JSON: `where` is the key path inside the entry
// ("lifetime", "bursts/1/0"), `what()` the problem.
class EmitterSettingsError : public std::runtime_error {
public:
    EmitterSettingsError(std::string where, const std::string& problem)
        : std::runtime_error(problem), where_(std::move(where)) {}
    [[nodiscard]] const std::string& where() const { return where_; }

private:
    std::string where_;
};

}  // namespace ish
