/*
 * Runs a repeatable timing of the enemy logic: run_arena builds a scene in its own engine,
 * advances it in fixed steps and returns the wall time beside counts of what happened. Shots are
 * tallied during the steps by a probe component on the projectile template, while live projectiles
 * and queued gun calls are read after the last step. The probe's counters are static and shared by
 * all runs in the process, so runs must not overlap.
 */
#include "game/enemies/Arena.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/enemies/EnemyShoot2.h"
#include "game/enemies/WeaponController1.h"
#include "kits/waypoints/WaypointFollower.h"
#include "kits/waypoints/WaypointPath.h"
#include "kits/weapons/ProjectileMover.h"
#include "kits/weapons/WeaponLauncher.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

constexpr double kDt = 1.0 / 60.0;

// Target 0 of the arena: circles the origin at radius 60, 0.5 rad/s.
class ArenaRunner : public ish::Component {
public:
    // Angle 0 matches the point (60, 0, 0) where run_arena places the runner. Each update adds
    // 0.5/60, about 0.0083 rad, whatever the engine clock says.
    double angle = 0.0;
    void update() override {
        angle += 0.5 * kDt;
        transform().set_position(
            glm::vec3(static_cast<float>(60.0 * std::cos(angle)), 0.0f, static_cast<float>(60.0 * std::sin(angle))));
    }
};

// Rides on every projectile: counts it and the frame it was fired in.
class ArenaShotProbe : public ish::Component {
public:
    static inline int64_t shots = 0;
    static inline int64_t frame_sum = 0;
    void awake() override {
        ++shots;
        // The sum reveals a change in timing that the count alone would hide: shots in frames 1
        // and 31 add 32, shots in frames 2 and 31 add 33.
        frame_sum += static_cast<int64_t>(ish::Engine::current().frame()) + 1;
    }
};

}  // namespace

ISH_REGISTER_TYPE(ArenaRunner) {}
ISH_REGISTER_TYPE(ArenaShotProbe) {}

namespace enemies {

// The rates are rounded for print: 1200 frames in 0.6 s appear as 2000.0 frames per second and
// 500.00 microseconds per frame.
std::string ArenaResult::line() const {
    return fmt::format("arena {} {:.1f} {:.2f} {} {} {} {}", enemies, frames_per_second(), us_per_frame(), shots,
                       alive, scheduled, shot_frame_sum);
}

ArenaResult run_arena(int enemies, int frames) {
    if (enemies <= 0 || frames <= 0) throw std::invalid_argument("the arena needs at least one enemy and one frame");
    // The counters outlive a run, so without this reset a second run would include the shots of
    // the first.
    ArenaShotProbe::shots = 0;
    ArenaShotProbe::frame_sum = 0;

    ish::EngineConfig config;
    config.asset_dir = "";
    config.headless = true;
    ish::Engine engine(config);

    // Target 0 first, so that it moves before any enemy looks at it.
    ish::SceneObject& runner = engine.create_object("Target 0");
    runner.transform().set_position(glm::vec3(60.0f, 0.0f, 0.0f));
    runner.add_component<ArenaRunner>();
    ish::SceneObject& idle1 = engine.create_object("Target 1");
    idle1.transform().set_position(glm::vec3(-60.0f, 0.0f, 0.0f));
    idle1.set_active(false);
    ish::SceneObject& idle2 = engine.create_object("Target 2");
    idle2.transform().set_position(glm::vec3(0.0f, 0.0f, 60.0f));
    idle2.set_active(false);
    const std::vector<ish::Ref<ish::SceneObject>> targets{&runner, &idle1, &idle2};

    const std::array<glm::vec3, 4> corners{glm::vec3(-100, 0, -100), glm::vec3(100, 0, -100), glm::vec3(100, 0, 100),
                                           glm::vec3(-100, 0, 100)};
    ish::SceneObject& path_object = engine.create_object("Loop");
    auto& path = path_object.add_component<ish::WaypointPath>();
    // The corners become children of the path object in loop order, so index c means the same
    // corner here and in the enemy loop.
    for (std::size_t c = 0; c < corners.size(); ++c) {
        ish::SceneObject& p = engine.create_object("P" + std::to_string(c), &path_object);
        p.transform().set_position(corners[c]);
    }

    // The projectile template: flies 40 units/s and goes after 2 s.
    auto projectile = std::make_unique<ish::SceneObject>("Round");
    auto& mover = projectile->add_component<ish::ProjectileMover>();
    mover.Speed = 40.0f;
    mover.Lifetime = 2.0f;
    projectile->add_component<ArenaShotProbe>();

    std::vector<WeaponController1*> guns;
    guns.reserve(static_cast<std::size_t>(enemies));
    for (int i = 0; i < enemies; ++i) {
        const std::size_t c = static_cast<std::size_t>(i % 4);
        // Unit vector along the side the enemy walks. Enemy 13 has c = 1, so u is (0, 0, 1) and it
        // starts at (100, 0, -97). The pattern repeats every 20 enemies: enemy 33 starts on the
        // same spot.
        const glm::vec3 u = glm::normalize(corners[(c + 1) % 4] - corners[c]);
        ish::SceneObject& enemy = engine.create_object("Enemy " + std::to_string(i));
        const glm::vec3 start = corners[c] + static_cast<float>(i % 10) * u;
        enemy.transform().set_position(start);
        enemy.transform().look_at(start + u);

        auto& gun = enemy.add_component<WeaponController1>();
        // The enemy is its own weapon: this list and brain.shoot both name the object that carries
        // the launcher added below.
        gun.WeaponLists = {ish::Ref<ish::SceneObject>(&enemy)};
        gun.target = targets;
        gun.Range = 55;
        auto& brain = enemy.add_component<EnemyShoot2>();
        brain.Target = targets;
        brain.shoot = ish::Ref<ish::SceneObject>(&enemy);
        auto& walk = enemy.add_component<ish::WaypointFollower>();
        walk.close_path = true;
        walk.orient_to_path = true;
        walk.speed = 5.0f;
        walk.set_path(path, false);
        // The modulo closes the loop: an enemy on side 3 heads for corner 0.
        walk.set_next_point(static_cast<int>((c + 1) % 4));
        auto& launcher = enemy.add_component<ish::WeaponLauncher>();
        // The template is owned by the local unique_ptr, so that pointer must stay in scope until
        // the last step has run.
        launcher.Projectile = ish::Ref<ish::SceneObject>(projectile.get());
        launcher.FireInterval = 0.5f;
        launcher.UnlimitedAmmo = true;
        guns.push_back(&gun);
    }

    const auto begin = std::chrono::steady_clock::now();
    for (int k = 0; k < frames; ++k) engine.step(kDt);
    const auto end = std::chrono::steady_clock::now();

    ArenaResult r;
    r.enemies = enemies;
    r.frames = frames;
    r.seconds = std::chrono::duration<double>(end - begin).count();
    r.shots = ArenaShotProbe::shots;
    r.shot_frame_sum = ArenaShotProbe::frame_sum;
    r.alive = static_cast<int64_t>(engine.find_objects_of_type<ish::ProjectileMover>().size());
    // These are borrowed pointers to components of the engine's objects, so they must be read
    // before the local engine is destroyed on return.
    for (const WeaponController1* g : guns) r.scheduled += g->queued_calls();
    return r;
}

}  // namespace enemies
