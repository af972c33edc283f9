/*
 * Turns emitter settings into live particles and a flat world-space list to draw. Settings come in
 * layers, first the preset, then the scene file's entries, then the scale; resolve() merges them
 * and sets up one run per emitter. Each late_update() calls simulate(), which ages and moves the
 * old particles, lets emit() work out what is due and spawn() create it, then rebuilds the view
 * and its batches. settings_ and runs_ share one index and must stay the same length. Enabled
 * systems add themselves to one shared list and leave it when disabled or destroyed.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/particles/EmitterSettingsJson.h"
#include "engine/particles/ParticlePresets.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace ish {

// ---- Scene-file fields --------------------------------------------------------------

namespace {

std::string preset_list() {
    std::string list;
    for (const std::string& n : particle_preset_names()) list += (list.empty() ? "" : ", ") + n;
    return list;
}

std::string entry_problem(std::size_t index, const EmitterSettingsError& e) {
    return "emitter " + std::to_string(index) + (e.where().empty() ? std::string() : ", " + e.where()) + ": " + e.what();
}

}  // namespace

// The raw JSON is kept, not parsed settings, because resolve() lays each entry over a preset's
// emitter and needs to know which keys were given.
struct EmitterEntries {
    std::vector<nlohmann::json> list;
};

template <>
struct FieldTraits<ParticlePresetName> {
    static const char* kind() { return "particle preset"; }
    static void load(ParticlePresetName& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const ParticlePresetName& v) { return v.name; }
    static void remap(ParticlePresetName&, const CloneMap&) {}
};

template <>
struct FieldTraits<EmitterOverrides> {
    static const char* kind() { return "array of emitter settings"; }
    static void load(EmitterOverrides& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const EmitterOverrides& v) {
        return v.entries ? nlohmann::json(v.entries->list) : nlohmann::json::array();
    }
    static void remap(EmitterOverrides&, const CloneMap&) {}
};

void FieldTraits<ParticlePresetName>::load(ParticlePresetName& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) detail::wrong_type(ctx, "a preset name", j);
    const std::string name = j.get<std::string>();
    if (!name.empty() && particle_preset(name) == nullptr) {
        ctx.fail("unknown particle preset \"" + name + "\" (" + preset_list() + ")");
    }
    v.name = name;
}

void FieldTraits<EmitterOverrides>::load(EmitterOverrides& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) detail::wrong_type(ctx, "an array of emitter settings", j);
    auto entries = std::make_shared<EmitterEntries>();
    for (std::size_t i = 0; i < j.size(); ++i) {
        // Only a trial run on default settings, to report mistakes while the scene file is being
        // loaded; the result is thrown away.
        EmitterSettings scratch;
        try {
            apply_emitter_json(j[i], scratch);
        } catch (const EmitterSettingsError& e) {
            ctx.fail(entry_problem(i, e));
        }
        entries->list.push_back(j[i]);
    }
    v.entries = std::move(entries);
}

ISH_REGISTER_TYPE(ParticleSystem) {
    t.field("preset", &ParticleSystem::preset);
    t.field("emitters", &ParticleSystem::emitters);
    t.field("play_on_awake", &ParticleSystem::play_on_awake);
    t.field("unscaled_time", &ParticleSystem::unscaled_time);
    t.field("destroy_when_done", &ParticleSystem::destroy_when_done);
    t.field("scale", &ParticleSystem::scale);
    t.field("seed", &ParticleSystem::seed);
    t.op("play", &ParticleSystem::play);
    t.op("stop", &ParticleSystem::stop);
    t.op("clear", &ParticleSystem::clear);
    t.op("restart", &ParticleSystem::restart);
}

// ---- The list the renderer reads -----------------------------------------------------

namespace {

std::vector<ParticleSystem*>& active_list() {
    static std::vector<ParticleSystem*> list;
    return list;
}

uint64_t next_seed() {
    static uint64_t counter = 0;
    // Pre-increment keeps the first seed from being 0. The product wraps modulo 2^64, and since
    // the factor is odd, different counts give different seeds. Systems with seed 0 that wake in
    // the same order get the same seeds in each run.
    return 0x9E3779B97F4A7C15ull * ++counter;
}

constexpr float kGravity = 9.81f;

}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::active_systems() { return active_list(); }

ParticleSystem::~ParticleSystem() {
    if (listed_) std::erase(active_list(), this);
}

std::string ParticleSystem::who() const { return "ParticleSystem on \"" + object().path() + "\""; }

// ---- Lifecycle ------------------------------------------------------------------------

void ParticleSystem::awake() {
    // Going through uint32_t stops sign extension: seed -1 becomes 4294967295, not 2^64 - 1.
    random_.seed(seed != 0 ? static_cast<uint64_t>(static_cast<uint32_t>(seed)) : next_seed());
    resolve();
}

void ParticleSystem::on_enable() {
    if (!listed_) {
        active_list().push_back(this);
        listed_ = true;
    }
    if (play_on_awake) restart();
}

void ParticleSystem::on_disable() {
    if (listed_) {
        std::erase(active_list(), this);
        listed_ = false;
    }
    // A hidden effect shows nothing; shown again it starts over (play_on_awake)
    // or waits for play().
    stop();
    clear();
}

void ParticleSystem::on_destroy() {
    if (listed_) {
        std::erase(active_list(), this);
        listed_ = false;
    }
}

void ParticleSystem::late_update() {
    const Engine* engine = Engine::current_or_null();
    if (engine == nullptr) return;
    simulate(unscaled_time ? engine->clock.real_delta : engine->clock.delta);
}

// ---- Settings ---------------------------------------------------------------------------

void ParticleSystem::resolve() {
    settings_.clear();
    if (!preset.name.empty()) {
        if (const auto* p = particle_preset(preset.name)) {
            settings_ = *p;
        } else {
            log(who() + ": unknown particle preset \"" + preset.name + "\" (" + preset_list() + ")");
        }
    }
    const std::size_t entries = emitters.entries ? emitters.entries->list.size() : 0;
    for (std::size_t i = 0; i < entries; ++i) {
        // A copy, so an entry that fails halfway leaves the preset's emitter untouched. With a
        // preset of 2 emitters, entries 0 and 1 refine those, and entry 2 starts from defaults and
        // is appended.
        EmitterSettings s = i < settings_.size() ? settings_[i] : EmitterSettings{};
        try {
            apply_emitter_json(emitters.entries->list[i], s);
        } catch (const EmitterSettingsError& e) {
            log(who() + ": " + entry_problem(i, e) + " (entry left out)");
            continue;
        }
        if (i < settings_.size()) settings_[i] = std::move(s);
        else settings_.push_back(std::move(s));
    }
    if (settings_.empty()) settings_.emplace_back();
    if (scale != 1.0f) {
        for (EmitterSettings& s : settings_) s.scale(scale);
    }
    resolved_ = true;
    reset_runs();
}

// Rewinds the clocks but leaves live particles alone, so play() after stop() lets the old ones run
// out beside the new. Afterwards runs_ has one run per emitter, which simulate(), emit() and
// spawn() rely on when they index both.
void ParticleSystem::reset_runs() {
    runs_.resize(settings_.size());
    for (EmitterRun& r : runs_) {
        r.time = 0.0;
        r.rate_carry = 0.0;
        r.done = false;
    }
}

bool ParticleSystem::set_preset(std::string_view name) {
    // Checked before anything changes, so an unknown name leaves the current effect running.
    if (particle_preset(name) == nullptr) {
        log(who() + ": unknown particle preset \"" + std::string(name) + "\" (" + preset_list() + ")");
        return false;
    }
    preset.name = std::string(name);
    // Entries written for the old preset must not refine the new one; other holders of the shared
    // entries keep theirs.
    emitters.entries.reset();
    clear();
    resolve();
    refresh_view();
    return true;
}

void ParticleSystem::set_emitters(std::vector<EmitterSettings> settings) {
    clear();
    settings_ = std::move(settings);
    if (settings_.empty()) settings_.emplace_back();
    resolved_ = true;
    runs_.clear();
    reset_runs();
    refresh_view();
}

// ---- Control ------------------------------------------------------------------------------

void ParticleSystem::play() {
    if (!resolved_) resolve();
    // No rewind while playing; restart() drops playing_ first to get past this.
    if (playing_) return;
    reset_runs();
    playing_ = true;
    played_ = true;
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::clear() {
    for (EmitterRun& r : runs_) r.live.clear();
    view_.clear();
    // The batches stay but are emptied, since their old ranges would point past the end of the
    // cleared view.
    for (ParticleBatch& b : batches_) {
        b.first = 0;
        b.count = 0;
    }
}

void ParticleSystem::restart() {
    clear();
    playing_ = false;
    play();
}

bool ParticleSystem::is_emitting() const {
    if (!playing_) return false;
    return std::any_of(runs_.begin(), runs_.end(), [](const EmitterRun& r) { return !r.done; });
}

std::size_t ParticleSystem::particle_count() const {
    std::size_t n = 0;
    for (const EmitterRun& r : runs_) n += r.live.size();
    return n;
}

// ---- Simulation -----------------------------------------------------------------------------

void ParticleSystem::simulate(double seconds) {
    if (!resolved_) resolve();
    const double dt = std::max(0.0, seconds);
    // Zero or negative time moves nothing, but the view is still rebuilt below, so local particles
    // follow their object even while the game is paused.
    if (dt > 0.0) {
        const float fdt = static_cast<float>(dt);
        for (std::size_t i = 0; i < settings_.size(); ++i) {
            const EmitterSettings& s = settings_[i];
            EmitterRun& run = runs_[i];
            glm::vec3 gravity(0.0f, -kGravity * s.gravity_modifier, 0.0f);
            if (s.space == SimulationSpace::Local) gravity = transform().inverse_transform_direction(gravity);
            // The exponential keeps drag independent of step length: the factors of two 0.05 s
            // steps multiply to that of one 0.1 s step.
            const float damping = s.drag > 0.0f ? std::exp(-s.drag * fdt) : 1.0f;
            std::erase_if(run.live, [&](Particle& p) {
                p.age += fdt;
                if (p.age >= p.lifetime) return true;
                p.velocity = (p.velocity + gravity * fdt) * damping;
                p.position += p.velocity * fdt;
                return false;
            });
            // Comes after the ageing above, because spawn() already moves new particles to the end
            // of this step; the other way round they would advance twice.
            if (playing_ && !run.done) {
                const double from = run.time;
                run.time += dt;
                emit(i, from, run.time, run.time);
            }
        }
        if (playing_ && !is_emitting() && particle_count() == 0) playing_ = false;
    }
    refresh_view();
    // played_ keeps a system that still waits for its first play() from being destroyed at once,
    // as it has no particles either.
    if (destroy_when_done && played_ && !is_alive() && !destroy_requested_) {
        if (Engine* engine = Engine::current_or_null(); engine != nullptr && object().live()) {
            destroy_requested_ = true;
            engine->destroy(object());
        }
    }
}

void ParticleSystem::emit(std::size_t index, double from, double to, double frame_end) {
    const EmitterSettings& s = settings_[index];
    EmitterRun& run = runs_[index];
    const double delay = s.start_delay;
    // Shifts to a clock that starts after the delay. With a delay of 0.1 and a step from 0 to
    // 0.25, a becomes -0.1, then 0 below, and b becomes 0.15.
    double a = from - delay;
    double b = to - delay;
    const double end = frame_end - delay;  // the frame's end on the emitter's clock
    if (b <= 0.0) return;                   // still in the start delay
    a = std::max(a, 0.0);
    const double duration = s.duration;
    if (!s.looping) {
        // Marked done in the step that crosses the end; the part before duration is still emitted
        // below.
        if (b >= duration) run.done = true;
        b = std::min(b, duration);
        if (a >= b) return;
    } else if (b - a > 4.0 * duration) {
        // A very long step (a hitch): emit the last few cycles only.
        a = b - 4.0 * duration;
    }

    // Rate: spawns spread evenly over the step, each aged by the time since
    // its own moment, so emission looks the same at any frame rate.
    if (s.rate > 0.0f) {
        // Example: carry 0.5, rate 10 and a step of 0.2 s give 2.5 owed, so 2 spawn, at 0.05 and
        // 0.15 into the step, and 0.5 carries over. Without the carry, a rate of 10 at 60 frames a
        // second would never spawn anything.
        const double owed = run.rate_carry + s.rate * (b - a);
        const int n = static_cast<int>(std::floor(owed));
        run.rate_carry = owed - n;
        for (int k = 0; k < n; ++k) {
            const double t = a + (b - a) * (k + 0.5) / n;
            spawn(index, 1, end - t);
        }
    }

    // Bursts: each cycle's burst times that fall in [a, b).
    if (!s.bursts.empty()) {
        // The range is half open so that a burst on the boundary between two steps fires once, in
        // the later one. With duration 1.5 and a looping step from 1.4 to 1.6, cycles 0 and 1 are
        // tried, and a burst at time 0 fires at 1.5 with age 0.1.
        const auto first_cycle = static_cast<long long>(std::floor(a / duration));
        const auto last_cycle = s.looping ? static_cast<long long>(std::floor(b / duration)) : 0;
        for (long long c = first_cycle; c <= last_cycle; ++c) {
            for (const Burst& burst : s.bursts) {
                const double t = static_cast<double>(c) * duration + burst.time;
                if (t >= a && t < b) spawn(index, burst.count, end - t);
            }
        }
    }
}

void ParticleSystem::spawn(std::size_t index, int count, double age_at_frame_end) {
    const EmitterSettings& s = settings_[index];
    EmitterRun& run = runs_[index];
    // A frame of reference around the cone's axis.
    const glm::vec3 axis = glm::normalize(s.direction);
    // Any vector not parallel to the axis will do; a near-vertical axis switches to x, since its
    // cross product with y would be close to zero.
    const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 t1 = glm::normalize(glm::cross(helper, axis));
    const glm::vec3 t2 = glm::cross(axis, t1);
    const float cos_max = std::cos(glm::radians(s.spread));
    const bool world = s.space == SimulationSpace::World;
    const glm::vec3 origin = world ? transform().position() : glm::vec3(0.0f);
    const glm::quat rotation = world ? transform().rotation() : glm::quat(1, 0, 0, 0);
    const float pre_age = static_cast<float>(std::max(0.0, age_at_frame_end));

    for (int k = 0; k < count; ++k) {
        if (run.live.size() >= static_cast<std::size_t>(s.max_particles)) return;
        Particle p;
        p.lifetime = random_.range(s.lifetime.min, s.lifetime.max);
        if (pre_age >= p.lifetime) continue;  // born and gone within this step
        // Uniform over the spherical cap of half-angle `spread`.
        const float z = 1.0f - random_.value() * (1.0f - cos_max);
        // z is the cosine of the angle to the axis and ring its sine; max() guards the root
        // against rounding below zero. Spread 0 gives z = 1, straight along the axis, and spread
        // 180 lets z run from 1 down to -1, the whole sphere.
        const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const float phi = random_.value() * glm::two_pi<float>();
        const glm::vec3 dir = axis * z + (t1 * std::cos(phi) + t2 * std::sin(phi)) * ring;
        glm::vec3 offset(0.0f);
        if (s.shape_radius > 0.0f) {
            // A point on the unit sphere, pulled inwards by a cube root so the ball fills evenly;
            // with a plain factor points would crowd at the centre. A value of 0.125 lands at half
            // the radius, which encloses an eighth of the volume.
            const float u = 1.0f - 2.0f * random_.value();
            const float r = std::sqrt(std::max(0.0f, 1.0f - u * u));
            const float a = random_.value() * glm::two_pi<float>();
            offset = glm::vec3(r * std::cos(a), u, r * std::sin(a)) * (s.shape_radius * std::cbrt(random_.value()));
        }
        const float speed = random_.range(s.start_speed.min, s.start_speed.max);
        p.position = origin + rotation * offset;
        p.velocity = rotation * dir * speed;
        p.position += p.velocity * pre_age;
        p.age = pre_age;
        p.size = random_.range(s.start_size.min, s.start_size.max);
        p.colour = s.start_colour;
        run.live.push_back(p);
    }
}

void ParticleSystem::refresh_view() {
    view_.clear();
    batches_.clear();
    for (std::size_t i = 0; i < runs_.size() && i < settings_.size(); ++i) {
        const EmitterSettings& s = settings_[i];
        ParticleBatch batch;
        batch.first = view_.size();
        batch.emitter = i;
        batch.blend = s.blend;
        // Local particles live in the object's space: the view carries them
        // along with the object's current position, turn and scale.
        const bool local = s.space == SimulationSpace::Local;
        const glm::mat4 to_world = local ? transform().world_matrix() : glm::mat4(1.0f);
        for (const Particle& p : runs_[i].live) {
            // Fraction of life used, the input of both curves: age 0.3 of 0.6 gives 0.5. A zero
            // lifetime reads the end of the curves.
            const float f = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            ParticleView v;
            v.position = local ? glm::vec3(to_world * glm::vec4(p.position, 1.0f)) : p.position;
            v.size = p.size * s.size_over_life.evaluate(f);
            v.colour = p.colour * s.colour_over_life.evaluate(f);
            view_.push_back(v);
        }
        batch.count = view_.size() - batch.first;
        batches_.push_back(batch);
    }
}

}  // namespace ish
