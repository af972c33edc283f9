/*
 * Adds speed times the clock's delta to the spin on every update: at speed 50, a 0.02 s frame adds
 * 1 degree.
 */
#include "game/dressing/rotation.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

ISH_REGISTER_TYPE(rotation) {
    t.field("speed", &rotation::speed);
}

void rotation::update() {
    const double frame = ish::Engine::current().clock.delta;
    if (frame == 0.0) return;
    transform().rotate(glm::vec3(static_cast<float>(speed * frame), 0.0f, 0.0f), ish::Space::Self);
}
