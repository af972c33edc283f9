/*
 * Each update runs one pass in a fixed order: choose the nearest tagged object, turn, step, then
 * decide on firing. The stages hand values down. The search leaves the distance that later gates
 * the shot, and the turn leaves the heading error that remains, which gates it too.
 */
#include "kits/droids/DroidAI.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ish {

ISH_REGISTER_TYPE(DroidAI) {
    t.field("Launcher", &DroidAI::Launcher);
    t.field("TargetTag", &DroidAI::TargetTag);
    t.field("DetectRange", &DroidAI::DetectRange);
    t.field("AttackRange", &DroidAI::AttackRange);
    t.field("KeepDistance", &DroidAI::KeepDistance);
    t.field("MoveSpeed", &DroidAI::MoveSpeed);
    t.field("TurnSpeed", &DroidAI::TurnSpeed);
    t.field("AimAngle", &DroidAI::AimAngle);
    t.field("AimHeight", &DroidAI::AimHeight);
}

namespace {

// Heading (degrees) of a horizontal direction: 0 along +Z, positive toward +X.
float yaw_of(const glm::vec3& d) { return glm::degrees(std::atan2(d.x, d.z)); }

// Brings an angle into [-180, 180) so the droid turns the short way round. fmod keeps the
// dividend's sign, hence the added 360: -350 becomes -170, then 190, and returns 10.
float wrap180(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a - 180.0f;
}

}  // namespace

void DroidAI::update() {
    Engine& engine = Engine::current();
    Transform& tr = transform();
    const glm::vec3 here = tr.position();

    // Cleared before the search, so target() is empty when nothing is in range.
    target_.reset();
    float best = std::numeric_limits<float>::max();
    engine.find_all_with_tag(TargetTag, candidates_);
    for (SceneObject* candidate : candidates_) {
        const float d = glm::length(candidate->transform().position() - here);
        if (d <= DetectRange && d < best) {
            best = d;
            target_ = Ref<SceneObject>(candidate);
        }
    }
    SceneObject* target = target_.get();
    if (target == nullptr) return;

    const float dt = static_cast<float>(engine.clock.delta);
    const glm::vec3 goal = target->transform().position();
    glm::vec3 flat = goal - here;
    flat.y = 0.0f;
    const float flat_dist = glm::length(flat);

    // Turn toward the target about the vertical axis.
    float off = 0.0f;
    // With the target almost straight above or below there is no usable heading; off then stays 0.
    if (flat_dist > 1e-4f) {
        const float heading = yaw_of(tr.forward());
        off = wrap180(yaw_of(flat) - heading);
        const float turn = std::clamp(off, -TurnSpeed * dt, TurnSpeed * dt);
        tr.rotate(glm::vec3(0.0f, turn, 0.0f), Space::World);
        off -= turn;
    }

    // Close in to the kept distance, or back off when the target is far nearer.
    if (flat_dist > 1e-4f && dt > 0.0f) {
        const glm::vec3 dir = flat / flat_dist;
        float move = 0.0f;
        // Between the two limits the droid stands still: for a KeepDistance of 18, from 10.8 to 18
        // units. The min stops each step at the limit instead of past it.
        if (flat_dist > KeepDistance) move = std::min(MoveSpeed * dt, flat_dist - KeepDistance);
        else if (flat_dist < KeepDistance * 0.6f) move = -std::min(MoveSpeed * dt, KeepDistance * 0.6f - flat_dist);
        if (move != 0.0f) tr.set_position(here + dir * move);
    }

    WeaponLauncher* launcher = Launcher.get();
    // best is the full 3D distance from before the step, unlike the horizontal flat_dist used for
    // spacing.
    if (launcher == nullptr || best > AttackRange || std::abs(off) > AimAngle) return;
    const glm::vec3 aim = goal + glm::vec3(0.0f, AimHeight, 0.0f);
    if (SceneObject* muzzle = launcher->Muzzle.get()) muzzle->transform().look_at(aim);
    else launcher->transform().look_at(aim);
    launcher->fire();
}

}  // namespace ish
