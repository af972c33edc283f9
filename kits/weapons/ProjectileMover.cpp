#include "kits/weapons/ProjectileMover.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace ish {

ISH_REGISTER_TYPE(ProjectileMover) {
    t.field("Speed", &ProjectileMover::Speed);
    t.field("Lifetime", &ProjectileMover::Lifetime);
    t.field("Target", &ProjectileMover::Target);
    t.field("TurnSpeed", &ProjectileMover::TurnSpeed);
}

namespace {
// Lifetimes are compared with this much slack so that a sum of frame times
// that should reach the lifetime exactly is not pushed a frame later.
constexpr double kTimeSlack = 1e-6;

// A root object's world position and rotation are its local ones, read
// without a call: this runs for every projectile every frame.
glm::vec3 world_position(const Transform& t) { return t.parent() == nullptr ? t.local_position() : t.position(); }
glm::quat world_rotation(const Transform& t) { return t.parent() == nullptr ? t.local_rotation() : t.rotation(); }
}  // namespace

void ProjectileMover::awake() {
    born_ = Engine::current().clock.time;
    body_ = Ref<RigidBody>(object().get_component<RigidBody>());
    has_body_ = !body_.unset();
    if (RigidBody* body = body_.get(); body != nullptr && !body->is_kinematic && Speed > 0.0f) {
        body->set_velocity(transform().forward() * Speed);
    }
}

void ProjectileMover::steer(double dt) {
    SceneObject* target = Target.get();
    if (target == nullptr || !target->active_in_hierarchy()) {
        Target.reset();
        return;
    }
    Transform& tr = transform();
    // The middle of the target's body when it has one, not its feet.
    const Collider* body = target->get_component<Collider>();
    const glm::vec3 aim = body != nullptr ? body->world_center() : target->transform().position();
    const glm::vec3 to = aim - tr.position();
    const float len = glm::length(to);
    if (len < 1e-5f) return;
    const glm::vec3 fwd = tr.forward();
    const glm::vec3 want = to / len;
    const float cos_angle = std::clamp(glm::dot(fwd, want), -1.0f, 1.0f);
    const float angle = std::acos(cos_angle);
    if (angle < 1e-5f) return;
    const float max_turn = glm::radians(TurnSpeed) * static_cast<float>(dt);
    const float turn = std::min(angle, max_turn);
    glm::vec3 axis = glm::cross(fwd, want);
    if (glm::length(axis) < 1e-6f) axis = tr.up();  // straight behind: turn about up
    axis = glm::normalize(axis);
    tr.set_rotation(glm::normalize(glm::angleAxis(turn, axis) * tr.rotation()));
}

void ProjectileMover::update() {
    Engine& engine = Engine::current();
    const double dt = engine.clock.delta;
    if (!Target.unset()) steer(dt);
    Transform& tr = object().transform();
    if (tr.change_count() != heading_at_) heading_ = world_rotation(tr) * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 forward = heading_;
    if (Speed <= 0.0f) {
        // The motion is the launcher's (a rocket thrown by its velocity).
    } else if (RigidBody* body = has_body_ ? body_.get() : nullptr; body != nullptr && !body->is_kinematic) {
        // A physical projectile flies by its velocity, so that it meets what
        // lies in its way; it is kept on its heading every frame.
        body->set_velocity(forward * Speed);
    } else if (dt > 0.0) {
        tr.set_position(world_position(tr) + forward * (Speed * static_cast<float>(dt)));
    }
    // The move above changed the position only.
    heading_at_ = tr.change_count();
    if (Lifetime > 0.0f && engine.clock.time - born_ >= static_cast<double>(Lifetime) - kTimeSlack) {
        engine.destroy(object());
    }
}

}  // namespace ish
