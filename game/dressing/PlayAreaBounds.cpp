#include "game/dressing/PlayAreaBounds.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

ISH_REGISTER_TYPE(PlayAreaBounds) {
    t.field("half_size", &PlayAreaBounds::half_size);
    t.field("margin", &PlayAreaBounds::margin);
    t.field("ceiling", &PlayAreaBounds::ceiling);
    t.field("floor", &PlayAreaBounds::floor);
}

namespace {
// Above this a form counts as flying (ground forms stand at about 0).
constexpr float kAirborne = 2.5f;
constexpr float kMaxTurn = 70.0f;  // degrees a second at the edge
}  // namespace

void PlayAreaBounds::keep_in(ish::SceneObject& form, float dt) const {
    ish::Transform& t = form.transform();
    glm::vec3 p = t.position();
    const float half = std::max(half_size, 1.0f);
    const float band = std::clamp(margin, 0.0f, half);
    bool moved = false;

    if (p.y < floor) {
        // Fell through the world: back on the ground, at rest.
        p.y = 1.0f;
        moved = true;
        if (auto* body = form.get_component<ish::RigidBody>()) body->set_velocity(glm::vec3(0.0f));
    }
    if (p.y > ceiling) {
        p.y = ceiling;
        moved = true;
    }

    // How deep into the edge band (0 inside it, 1 at the edge).
    const float out = std::max(std::abs(p.x), std::abs(p.z));
    const float depth = band > 0.0f ? std::clamp((out - (half - band)) / band, 0.0f, 1.0f) : (out >= half ? 1.0f : 0.0f);
    if (depth > 0.0f && p.y > kAirborne && dt > 0.0f) {
        const glm::vec3 f = t.forward();
        const glm::vec2 heading(f.x, f.z);
        const glm::vec2 home(-p.x, -p.z);
        if (glm::length(heading) > 1e-3f && glm::length(home) > 1e-3f) {
            const glm::vec2 h = glm::normalize(heading);
            const glm::vec2 c = glm::normalize(home);
            // Signed angle from the heading to the way home in the x-z plane
            // (positive: from x toward z).
            const float angle = glm::degrees(std::atan2(h.x * c.y - h.y * c.x, glm::dot(h, c)));
            // Heading away from home or across: turn; already heading home: leave the stick in charge.
            if (std::abs(angle) > 30.0f) {
                const float step = std::min(std::abs(angle), kMaxTurn * depth * dt);
                // A positive turn about +Y takes +Z toward +X: from z toward x.
                t.rotate(glm::vec3(0.0f, angle > 0.0f ? -step : step, 0.0f), ish::Space::World);
            }
        }
    }
    if (std::abs(p.x) > half || std::abs(p.z) > half) {
        p.x = std::clamp(p.x, -half, half);
        p.z = std::clamp(p.z, -half, half);
        moved = true;
    }
    if (moved) t.set_position(p);
}

void PlayAreaBounds::late_update() {
    ish::Engine& engine = ish::Engine::current();
    const float dt = static_cast<float>(engine.clock.delta);
    for (ish::SceneObject* form : engine.find_all_with_tag("Player")) {
        if (form != nullptr && form->active_in_hierarchy()) keep_in(*form, dt);
    }
}
