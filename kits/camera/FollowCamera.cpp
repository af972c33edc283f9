#include "kits/camera/FollowCamera.h"

#include "engine/core/Engine.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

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
}

namespace {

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

void FollowCamera::snap() { follow(1.0f, 1.0f); }

void FollowCamera::late_update() {
    const float dt = static_cast<float>(Engine::current().clock.delta);
    if (dt <= 0.0f) return;
    follow(std::clamp(height_damping * dt, 0.0f, 1.0f), std::clamp(rotation_damping * dt, 0.0f, 1.0f));
}

void FollowCamera::follow(float height_blend, float rotation_blend) {
    SceneObject* t = target.get();
    if (t == nullptr) return;
    Transform& self = transform();
    const glm::vec3 target_pos = t->transform().position();
    const glm::vec3 here = self.position();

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
    glm::vec3 place = target_pos - behind * distance;
    place.y = y;
    self.set_position(place);
    if (distance == 0.0f && height == 0.0f) {
        // Mounted on the target (its own anchor): the camera takes the
        // target's view instead of looking at a point it sits on.
        self.set_rotation(glm::slerp(self.rotation(), t->transform().rotation(), rotation_blend));
    } else if (glm::length(target_pos - place) > 1e-4f) {
        self.look_at(target_pos);
    }
}

}  // namespace ish
