#include "game/player/Bullet.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(Bullet) {
    t.field("startTime", &Bullet::startTime);
}

namespace {
constexpr double kLife = 2.0;    // seconds of real time
constexpr float kSpeed = 0.8f;   // units per second of game time
}  // namespace

void Bullet::start() {
    started_ = ish::Engine::current().clock.real_time;
    startTime = static_cast<float>(started_);
}

void Bullet::update() {
    ish::Engine& engine = ish::Engine::current();
    // Slack for frame durations that add up to the life exactly.
    if (engine.clock.real_time - started_ < kLife - 1e-6) {
        transform().translate(glm::vec3(0.0f, 0.0f, kSpeed * static_cast<float>(engine.clock.delta)), ish::Space::Self);
    } else {
        engine.destroy(object());
    }
}
