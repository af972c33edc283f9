/*
 * Tops up a tagged population over time. Each update() passes three gates in turn, the template,
 * the cap and the elapsed time, and only then draws a position, makes the copy and scales it.
 */
#include "game/enemies/Spawner.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/MeshRenderer.h"

ISH_REGISTER_TYPE(Spawner) {
    t.field("ObjectSpawn", &Spawner::ObjectSpawn);
    t.field("timeSpawnTemp", &Spawner::timeSpawnTemp);
    t.field("TimeSpawn", &Spawner::TimeSpawn);
    t.field("ObjectCount", &Spawner::ObjectCount);
    t.field("Radiun", &Spawner::Radiun);
}

namespace {
// Game times are compared with this much slack so that a spawn due exactly
// now (after a sum of frame times) is not pushed a frame later.
constexpr double kTimeSlack = 1e-6;
constexpr float kDropHeight = 20.0f;
}  // namespace

void Spawner::start() {
    if (auto* renderer = object().get_component<ish::MeshRenderer>()) renderer->set_enabled(false);
}

void Spawner::update() {
    const ish::SceneObject* original = ObjectSpawn.get();
    if (original == nullptr) return;
    ish::Engine& engine = ish::Engine::current();
    const auto enemies = static_cast<float>(engine.find_all_with_tag("Enemy").size());
    // The cap need not be whole: at 2.5, two enemies still allow a third. A NaN cap stops
    // spawning, since the comparison is then false.
    if (!(ObjectCount > enemies)) return;
    const double now = engine.clock.time;
    // Time spent at the cap counts too, so a copy may follow as soon as a place is free. Lateness
    // is not made up: a copy due at 20 but made at 20.01 puts the next at 40.01.
    if (now + kTimeSlack < static_cast<double>(timeSpawnTemp) + static_cast<double>(TimeSpawn)) return;
    const int x = engine.random.range(-Radiun, Radiun);
    const int z = engine.random.range(-Radiun, Radiun);
    const glm::vec3 at = transform().position() + glm::vec3(static_cast<float>(x), kDropHeight, static_cast<float>(z));
    ish::SceneObject& copy = engine.instantiate(*original, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    const auto s = static_cast<float>(engine.random.range(5, 20));
    copy.transform().set_local_scale(glm::vec3(s));
    timeSpawnTemp = static_cast<float>(now);
    ++spawned_;
}
