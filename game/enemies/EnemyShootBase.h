#pragma once
// What the three enemy shooter behaviours (EnemyShoot1, EnemyShoot2,
// EnemyShoot3) share: the target set, the animation controller, the aiming
// part, the look at the three target entries, the path follower on the same
// object, and the death.
//
// Target entries: 0, 1 and 2 are read every frame; an entry counts ("is
// live") only while its object is active in the scene. An entry that is not
// there at all (the array is shorter, the slot is empty, or its object was
// destroyed, as a dead player form is) counts as not live, so enemies go on
// with the entries they still have instead of failing every frame.
//
// The animation controller is optional: an enemy without one skips the
// animation steps and still stops, aims and walks.
//
// Die(): the aiming part is removed at once, the enemy stops walking and
// firing (its path follower pauses and its guns, the WeaponController1
// components of its tree, are switched off), it falls over, and its object is
// removed 5 seconds later.
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/InlineList.h"
#include "game/enemies/Distance.h"
#include "kits/waypoints/WaypointFollower.h"

#include <glm/glm.hpp>

#include <array>
#include <limits>
#include <vector>

class EnemyShootBase : public ish::Component {
protected:
    // First: the flag and the target list every frame reads share the
    // component's first cache line with the engine's flags.
    bool dead_ = false;

public:
    // The stop/walk latches of the shooters that stop to fight (EnemyShoot2
    // and EnemyShoot3 register and use them; EnemyShoot1 leaves them alone).
    // Kept here, beside dead_, because every frame reads them.
    bool OneTimeSetShoot = true;
    bool OneTimeSetRun = true;

    // The target set; entries 0..2 are read, and kept in the component.
    ish::InlineList<ish::Ref<ish::SceneObject>, 3> Target;
    ish::Ref<ish::Animator> anim;                     // the enemy's animation controller (optional)
    ish::Ref<ish::SceneObject> shoot;                 // the aiming part (the gun)

    // The death handling's entry point (ShooterHealth calls it).
    void Die();
    [[nodiscard]] bool dead() const { return dead_; }

protected:
    // The three entries as seen from this enemy this frame.
    struct Sight {
        std::array<ish::SceneObject*, 3> object{};  // nullptr when absent
        std::array<bool, 3> live{};
        // Squared distance; infinite unless live.
        std::array<float, 3> distance2{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::infinity()};
        [[nodiscard]] bool live_closer(std::size_t i, float limit) const {
            return live[i] && enemies::closer_than(distance2[i], limit);
        }
        [[nodiscard]] bool live_farther(std::size_t i, float limit) const {
            return live[i] && enemies::farther_than(distance2[i], limit);
        }
    };
    [[nodiscard]] Sight look() const;
    // The first live entry closer than `engage`, or -1.
    [[nodiscard]] static int choose(const Sight& s, float engage) {
        for (std::size_t i = 0; i < 3; ++i) {
            if (s.live_closer(i, engage)) return static_cast<int>(i);
        }
        return -1;
    }
    // The path follower on this object; stops the operation when there is none.
    ish::WaypointFollower& follower();
    // Turns `part` to face `target` (full three-axis facing).
    static void face(ish::SceneObject& part, const ish::SceneObject& target);

private:
    ish::Ref<ish::WaypointFollower> follower_;
};
