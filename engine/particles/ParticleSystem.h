#pragma once
// ParticleSystem: billboard particles for explosions, smoke, sparks, muzzle
// flashes, hits and the transformation effects.
//
// A system holds one or more emitters (EmitterSettings.h). In a scene file:
//   {"type": "ParticleSystem", "preset": "explosion"}
//   {"type": "ParticleSystem", "preset": "smoke", "scale": 2,
//    "emitters": [{"rate": 20}]}                       // entry i refines the preset's emitter i
//   {"type": "ParticleSystem", "play_on_awake": false,
//    "emitters": [{"looping": false, "rate": 0, "burst": 40, "spread": 180}]}
// Entries of "emitters" beyond the preset's add emitters of their own; without
// a preset and without entries a system has one default emitter (10
// particles a second, looping).
//
// Playing: a system with `play_on_awake` plays each time it is enabled (its
// object shown or spawned); hiding it stops it and removes its particles.
// play() starts a stopped or finished system from the beginning; stop() ends
// emission and lets live particles run out; clear() removes live particles.
// A system that does not loop stops playing by itself once its emitters are
// done and its last particle has died.
//
// Time: the system advances in late_update() by the game clock's scaled frame
// time (nothing moves while the time scale is 0), or by real time with
// `unscaled_time`.
//
// For the renderer: after each late_update, particles() lists every live
// particle of the system in world space, and batches() says which run of
// them belongs to which emitter and how it blends. Draw each particle as a
// camera-facing square of side `size` centred on `position`, tinted by
// `colour` (alpha 0 is invisible). ParticleSystem::active_systems() lists the
// systems that are active and enabled now; the list and the views are valid
// until the next frame's simulation.
#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Random.h"
#include "engine/particles/EmitterSettings.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

// One particle as the renderer sees it (world space).
struct ParticleView {
    glm::vec3 position{0.0f};
    float size = 1.0f;        // world units, the billboard's width and height
    glm::vec4 colour{1.0f};   // rgba 0..1, straight (not premultiplied) alpha
};

// particles()[first, first + count) came from emitter `emitter` and blend as `blend`.
struct ParticleBatch {
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t emitter = 0;
    ParticleBlend blend = ParticleBlend::Alpha;
};

// A preset name in a scene file; an unknown name is a load error naming the place.
struct ParticlePresetName {
    std::string name;
};

// The "emitters" entries of a scene file, checked when the file loads and
// applied over the preset when the system wakes. Copies share the entries.
struct EmitterEntries;  // ParticleSystem.cpp
struct EmitterOverrides {
    std::shared_ptr<const EmitterEntries> entries;  // null: none
};

// The scene-file forms of both are in ParticleSystem.cpp.
template <>
struct FieldTraits<ParticlePresetName>;
template <>
struct FieldTraits<EmitterOverrides>;

class ParticleSystem : public Component {
public:
    ~ParticleSystem() override;

    // ---- Editor fields ----------------------------------------------------------
    ParticlePresetName preset;
    EmitterOverrides emitters;
    bool play_on_awake = true;
    bool unscaled_time = false;
    // Destroys the object once the system has played and nothing is left
    // (spawned one-shot effects clean up after themselves).
    bool destroy_when_done = false;
    float scale = 1.0f;  // multiplies sizes, speeds, shape and gravity of every emitter
    int seed = 0;        // random seed; 0 takes the next of a per-run sequence

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    void late_update() override;

    // ---- Control ----------------------------------------------------------------
    void play();
    void stop();
    void clear();
    // clear() then play() from the beginning.
    void restart();
    // Played and not stopped, and still emitting or with particles alive.
    [[nodiscard]] bool is_playing() const { return playing_; }
    [[nodiscard]] bool is_emitting() const;
    // Playing, or particles still alive after a stop.
    [[nodiscard]] bool is_alive() const { return playing_ || particle_count() > 0; }
    [[nodiscard]] std::size_t particle_count() const;

    // ---- Settings from code -------------------------------------------------------
    // Replaces the emitters by preset `name` (with this system's `scale`);
    // false and one log line for an unknown name. Live particles are cleared;
    // a playing system goes on playing the new emitters from their start.
    bool set_preset(std::string_view name);
    void set_emitters(std::vector<EmitterSettings> settings);
    // The emitters in use (after preset, overrides and scale).
    [[nodiscard]] const std::vector<EmitterSettings>& emitter_settings() const { return settings_; }

    // ---- The renderer's view ------------------------------------------------------
    [[nodiscard]] std::span<const ParticleView> particles() const { return view_; }
    [[nodiscard]] std::span<const ParticleBatch> batches() const { return batches_; }
    [[nodiscard]] static const std::vector<ParticleSystem*>& active_systems();

    // Advances by `seconds` and refreshes the view, as late_update() does with
    // the frame time (tools and tests; the enabled flag is not checked).
    void simulate(double seconds);

    // ---- Registered operations: "play", "stop", "clear", "restart" ------------

private:
    struct Particle {
        glm::vec3 position{0.0f};  // world, or the object's local space
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        glm::vec4 colour{1.0f};
    };
    struct EmitterRun {
        double time = 0.0;           // seconds since play, the start delay included
        double rate_carry = 0.0;     // fraction of a particle owed by the rate
        bool done = false;           // a one-shot emitter past its duration
        std::vector<Particle> live;
    };

    void resolve();
    void reset_runs();
    void emit(std::size_t index, double from, double to, double frame_end);
    void spawn(std::size_t index, int count, double age_at_frame_end);
    void refresh_view();
    [[nodiscard]] std::string who() const;

    std::vector<EmitterSettings> settings_;
    std::vector<EmitterRun> runs_;
    std::vector<ParticleView> view_;
    std::vector<ParticleBatch> batches_;
    Random random_;
    bool resolved_ = false;
    bool playing_ = false;
    bool played_ = false;  // played at least once (for destroy_when_done)
    bool listed_ = false;  // in active_systems()
    bool destroy_requested_ = false;
};

}  // namespace ish
