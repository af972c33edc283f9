#include "kits/camera/FollowCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ish {

ISH_REGISTER_TYPE(FollowCamera) {
    t.field("target", &FollowCamera::target);
    t.field("distance", &FollowCamera::distance);
    t.field("height", &FollowCamera::height);
    t.field("height_damping", &FollowCamera::height_damping);
    t.field("rotation_damping", &FollowCamera::rotation_damping);
    t.field("player_camera_anchor", &FollowCamera::player_camera_anchor);
    t.op("use_player_camera_anchor", &FollowCamera::use_player_camera_anchor);
    t.op("snap", &FollowCamera::snap);
    t.field("collision_radius", &FollowCamera::collision_radius);
    t.field("collision_margin", &FollowCamera::collision_margin);
    t.field("return_damping", &FollowCamera::return_damping);
    t.field("distance_damping", &FollowCamera::distance_damping);
    t.field("side_room", &FollowCamera::side_room);
    t.field("side_damping", &FollowCamera::side_damping);
}

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// World units: once eased back out this close to the wanted place, the
// camera is free again.
constexpr float kFree = 0.01f;

// The heading (yaw, degrees) of a direction in the horizontal plane: 0 along
// +Z, positive toward +X.
float yaw_of(const glm::vec3& forward) {
    if (std::abs(forward.x) < 1e-6f && std::abs(forward.z) < 1e-6f) return 0.0f;
    return glm::degrees(std::atan2(forward.x, forward.z));
}

// Eases angle `from` toward `to` (degrees) by `t`, the short way round.
float lerp_angle(float from, float to, float t) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return from + d * t;
}

// The first solid collider on `o` or above it, and the object carrying it.
const Collider* body_of(const SceneObject& o, const SceneObject*& owner) {
    for (const Transform* t = &o.transform(); t != nullptr; t = t->parent()) {
        for (const auto& component : t->object().components()) {
            const auto* c = dynamic_cast<const Collider*>(component.get());
            if (c == nullptr || c->is_trigger()) continue;
            owner = &t->object();
            return c;
        }
    }
    owner = &o;
    return nullptr;
}

}  // namespace

void FollowCamera::CameraSwitch(Ref<SceneObject> new_target, float new_distance, float new_height) {
    target = new_target;
    distance = new_distance;
    height = new_height;
}

void FollowCamera::use_player_camera_anchor() {
    target = player_camera_anchor;
    distance = 0.0f;
    height = 0.0f;
}

void FollowCamera::snap() {
    eased_distance_ = distance;
    eased_target_ = target.get();
    follow(1.0f, 1.0f, 1.0f, 1.0f);
}

void FollowCamera::on_enable() { has_placed_ = false; }

void FollowCamera::late_update() {
    const float dt = static_cast<float>(Engine::current().clock.delta);
    if (dt <= 0.0f) return;
    SceneObject* t = target.get();
    if (t != nullptr && (t != eased_target_ || was_mounted_) && has_placed_) {
        // A new target, or off the anchor: glide from where the camera is.
        const glm::vec3 to = t->transform().position() - transform().position();
        eased_distance_ = glm::length(glm::vec2(to.x, to.z));
    }
    eased_target_ = t;
    if (!has_placed_ || !(distance_damping > 0.0f)) eased_distance_ = distance;
    else eased_distance_ += (distance - eased_distance_) * std::clamp(distance_damping * dt, 0.0f, 1.0f);
    follow(std::clamp(height_damping * dt, 0.0f, 1.0f), std::clamp(rotation_damping * dt, 0.0f, 1.0f),
           std::clamp(return_damping * dt, 0.0f, 1.0f), std::clamp(side_damping * dt, 0.0f, 1.0f));
}

void FollowCamera::follow(float height_blend, float rotation_blend, float return_blend, float side_blend) {
    SceneObject* t = target.get();
    if (t == nullptr) return;
    Transform& self = transform();
    const glm::vec3 target_pos = t->transform().position();
    // Ease on from the wanted place of the last frame (where the camera
    // would be with no wall), unless someone moved the camera far from where
    // this component put it (a cut); small offsets made after it (a shake)
    // are ignored.
    if (!has_placed_ || glm::length(self.position() - placed_) > kAdoptMove) {
        free_ = self.position();
        pulled_ = kInfinity;
    }
    const glm::vec3 here = free_;

    const float wanted_yaw = yaw_of(t->transform().forward());
    const float wanted_height = target_pos.y + height;
    // The camera's present heading: the direction from the camera to the
    // target in the horizontal plane (so a camera placed anywhere swings round).
    const glm::vec3 to_target = target_pos - here;
    const float current_yaw =
        (std::abs(to_target.x) < 1e-4f && std::abs(to_target.z) < 1e-4f) ? wanted_yaw : yaw_of(to_target);
    const float yaw = lerp_angle(current_yaw, wanted_yaw, rotation_blend);
    const float y = here.y + (wanted_height - here.y) * height_blend;

    const float r = glm::radians(yaw);
    const glm::vec3 behind(std::sin(r), 0.0f, std::cos(r));
    const bool mounted = distance == 0.0f && height == 0.0f;
    was_mounted_ = mounted;
    if (mounted) eased_distance_ = 0.0f;
    glm::vec3 place = target_pos - behind * eased_distance_;
    place.y = y;
    free_ = place;
    // The camera's right in the horizontal plane (it looks along `behind`).
    const glm::vec3 right(behind.z, 0.0f, -behind.x);
    if (!mounted) {
        // The casts below only look, and the camera moves after them: one
        // sync of the physics world serves them all.
        std::optional<PhysicsWorld::SyncHold> hold;
        if (PhysicsWorld* world = Engine::current().get<PhysicsWorld>()) hold.emplace(*world);
        place = keep_clear(*t, place, return_blend);
        shift_ = keep_side_room(*t, place, right, side_blend);
    } else {
        pulled_ = kInfinity;
        shift_ = 0.0f;
    }
    // Slid sideways, it looks the same way as unshifted, past the target.
    place += right * shift_;
    const glm::vec3 look = target_pos + right * shift_;
    self.set_position(place);
    placed_ = place;
    has_placed_ = true;
    if (mounted) {
        // Mounted on the target (its own anchor): the camera takes the
        // target's view instead of looking at a point it sits on.
        self.set_rotation(glm::slerp(self.rotation(), t->transform().rotation(), rotation_blend));
    } else if (glm::length(look - place) > 1e-4f) {
        self.look_at(look);
    }
}

glm::vec3 FollowCamera::keep_clear(const SceneObject& followed, const glm::vec3& wanted, float return_blend) {
    PhysicsWorld* world = Engine::current().get<PhysicsWorld>();
    if (world == nullptr || !(collision_radius > 0.0f)) {
        pulled_ = kInfinity;
        return wanted;
    }
    const SceneObject* owner = nullptr;
    const Collider* body = body_of(followed, owner);
    const glm::vec3 pivot = body != nullptr ? body->world_center() : followed.transform().position();
    const glm::vec3 line = wanted - pivot;
    const float length = glm::length(line);
    if (!(length > 1e-4f)) {
        pulled_ = kInfinity;
        return wanted;
    }
    QueryFilter walls;
    walls.static_only = true;
    walls.ignore = owner;
    const std::optional<RayHit> hit = world->sphere_cast(pivot, collision_radius, line, length, walls);
    const float allowed = hit ? std::max(hit->distance - collision_margin, 0.0f) : length;
    // In at once, out gently.
    if (allowed < pulled_) pulled_ = allowed;
    else pulled_ += (allowed - pulled_) * return_blend;
    if (!hit && pulled_ >= length - kFree) pulled_ = kInfinity;
    if (pulled_ >= length) return wanted;
    return pivot + line / length * pulled_;
}

float FollowCamera::keep_side_room(const SceneObject& followed, const glm::vec3& place, const glm::vec3& right,
                                   float blend) {
    PhysicsWorld* world = Engine::current().get<PhysicsWorld>();
    if (world == nullptr || !(collision_radius > 0.0f) || !(side_room > 0.0f)) return 0.0f;
    const SceneObject* owner = nullptr;
    const Collider* body = body_of(followed, owner);
    QueryFilter walls;
    walls.static_only = true;
    walls.ignore = owner;
    // The free way to each side, less the margin a wall is kept at.
    const auto room = [&](const glm::vec3& way) {
        const std::optional<RayHit> hit = world->sphere_cast(place, collision_radius, way, side_room, walls);
        return hit ? std::max(hit->distance - collision_margin, 0.0f) : side_room;
    };
    const float to_right = room(right);
    const float to_left = room(-right);
    // Toward the middle of the room found; nothing to do with room both ways.
    const float wanted = (to_right - to_left) * 0.5f;
    float shift = shift_ + (wanted - shift_) * blend;
    shift = std::clamp(shift, -to_left, to_right);
    if (std::abs(shift) < 1e-4f) return 0.0f;
    // The body must still be in sight from the shifted place.
    const glm::vec3 pivot = body != nullptr ? body->world_center() : followed.transform().position();
    const glm::vec3 line = place + right * shift - pivot;
    const float length = glm::length(line);
    if (length > 1e-4f && world->sphere_cast(pivot, collision_radius, line, length, walls)) return 0.0f;
    return shift;
}

}  // namespace ish
