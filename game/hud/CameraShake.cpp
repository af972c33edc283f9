/*
 * Turns a decaying trauma value into a temporary displacement of the camera. shake() and blast()
 * find the main camera's component and feed add(); late_update() lays on an offset and a turn and
 * records both, and take_off() undoes that record. Each laying on must be taken off before the
 * next, or the camera would drift.
 */
#include "game/hud/CameraShake.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "kits/camera/FollowCamera.h"

#include <algorithm>
#include <cmath>

ISH_REGISTER_TYPE(CameraShake) {
    t.field("max_offset", &CameraShake::max_offset);
    t.field("max_angle", &CameraShake::max_angle);
    t.field("frequency", &CameraShake::frequency);
    t.field("recovery", &CameraShake::recovery);
}

namespace {

CameraShake* main_shake() {
    ish::SceneObject* camera = ish::Engine::current().find_with_tag("MainCamera");
    return camera != nullptr ? camera->get_component<CameraShake>() : nullptr;
}

// Smooth noise in -1..1: three sines at unrelated rates.
float wobble(double t, float phase) {
    // The weights 0.5, 0.3 and 0.2 add up to 1, which keeps the result in range. The phase lets
    // callers draw different curves from the same time.
    const double a = std::sin(t * 1.00 + phase) * 0.5 + std::sin(t * 2.31 + phase * 1.7) * 0.3 +
                     std::sin(t * 4.13 + phase * 2.9) * 0.2;
    return static_cast<float>(a);
}

}  // namespace

void CameraShake::shake(float amount) {
    if (CameraShake* s = main_shake()) s->add(amount);
}

void CameraShake::blast(glm::vec3 where, float strength, float radius) {
    CameraShake* s = main_shake();
    if (s == nullptr || radius <= 0.0f) return;
    glm::vec3 from = s->transform().position();
    if (const auto* follow = s->object().get_component<ish::FollowCamera>()) {
        if (const ish::SceneObject* target = follow->target.get()) from = target->transform().position();
    }
    const float d = glm::length(where - from);
    const float near = radius * 0.25f;
    if (d >= radius) return;
    // With radius 70, near is 17.5, so a blast 43.75 away gives 1 - 26.25 / 52.5 = 0.5, and a
    // strength of 0.6 adds 0.3.
    const float falloff = d <= near ? 1.0f : 1.0f - (d - near) / (radius - near);
    s->add(strength * falloff);
}

// A negative amount counts as 0 and cannot calm a shake; repeated blasts add up, but only to 1.
void CameraShake::add(float amount) { trauma_ = std::clamp(trauma_ + std::max(amount, 0.0f), 0.0f, 1.0f); }

void CameraShake::take_off() {
    if (!laid_) return;
    ish::Transform& t = transform();
    t.set_position(t.position() - offset_);
    // The turn was multiplied on from the left, so its inverse goes on the left as well to cancel
    // it.
    t.set_rotation(glm::inverse(turn_) * t.rotation());
    offset_ = glm::vec3(0.0f);
    turn_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    laid_ = false;
}

void CameraShake::update() { take_off(); }

void CameraShake::late_update() {
    const double dt = ish::Engine::current().clock.delta;
    if (dt <= 0.0 || trauma_ <= 0.0f) return;
    time_ += dt;
    const float k = trauma_ * trauma_;
    const double t = time_ * frequency;
    ish::Transform& tr = transform();
    // The axes are read before the pose changes, so offset and turn both refer to the unshaken
    // camera. At trauma 0.5, k is 0.25 and the default max_offset of 0.6 scales to 0.15.
    offset_ = (tr.right() * wobble(t, 0.0f) + tr.up() * wobble(t, 11.0f)) * (max_offset * k);
    const float pitch = glm::radians(max_angle * k * wobble(t, 23.0f));
    const float yaw = glm::radians(max_angle * k * wobble(t, 37.0f));
    const float roll = glm::radians(max_angle * k * 0.6f * wobble(t, 53.0f));
    turn_ = glm::angleAxis(yaw, tr.up()) * glm::angleAxis(pitch, tr.right()) * glm::angleAxis(roll, tr.forward());
    tr.set_position(tr.position() + offset_);
    tr.set_rotation(turn_ * tr.rotation());
    laid_ = true;
    trauma_ = std::max(0.0f, trauma_ - recovery * static_cast<float>(dt));
}

// Restores the pose at once rather than leaving the displacement to a later update().
void CameraShake::on_disable() { take_off(); }
