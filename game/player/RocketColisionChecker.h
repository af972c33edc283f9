#pragma once
// Wrecks and counts destroyed targets. Used in two places:
//   - on a rocket, its contact handler wrecks a traffic car it touches
//     (tag "TrafficCar": an explosion, "1" logged, the car hidden, a
//     `dummyCar` wreck blown apart in its place); other contacts do nothing
//     here and the rocket is left alone;
//   - on the object tagged "controls", show_damgaecar is the kill counter
//     that the hit-point receivers call when a target's hit points run out.
//
// show_damgaecar(target), by the target's tag:
//   "Enemy"        counted; wreck `dummyCar`;      "2" logged
//   "tank"         counted; wreck `dummydroid`;    "dets" logged
//   "tank1"        counted; wreck `robotDummy`;    "dets" logged
//   "tank2"        counted; wreck `tankDummy`;     "dets" logged
//   "tank3"        counted; wreck `mechroboDummy`; "dets" logged
//   "TrafficCar"   not counted; wreck `dummyCar`;  "3" logged; hidden only
//   any other tag  ignored
// A counted target raises RoboTransformControler.carshitcount by 1, gets an
// explosion (`bulletCarExplosion`, no rotation), is hidden and destroyed, and
// its wreck is spawned at its position and rotation and blown apart.
//
// Blowing a wreck apart: every transform of it, its root first and then in
// hierarchy order, is detached (keeping its world place), gets a rigid body
// and an impulse of (x, 20, z) with x and z each drawn from -10..10, and is
// removed 3 seconds later.
#include "engine/core/Component.h"

#include <string_view>

class RocketColisionChecker : public ish::Component {
public:
    ish::Ref<ish::SceneObject> bulletCarExplosion;  // templates
    ish::Ref<ish::SceneObject> dummyCar;
    ish::Ref<ish::SceneObject> dummydroid;
    ish::Ref<ish::SceneObject> robotDummy;
    ish::Ref<ish::SceneObject> tankDummy;
    ish::Ref<ish::SceneObject> mechroboDummy;

    // The kill counter (see above).
    void show_damgaecar(ish::Ref<ish::SceneObject> colinfo);
    // The traffic-car rule of a rocket's contact handler, for `touched`.
    void wreck_traffic_car(ish::SceneObject& touched);

    void on_collision_enter(const ish::Collision& c) override;

    // Spawns `wreck` at a place and blows it apart; returns the parts (the
    // wreck's transforms, root first).
    static std::vector<ish::SceneObject*> blow_apart(const ish::SceneObject& wreck, const glm::vec3& position,
                                                     const glm::quat& rotation);

    static constexpr float kLift = 20.0f;         // upward impulse of each part
    static constexpr float kSideways = 10.0f;     // largest sideways impulse, each of x and z
    static constexpr double kPartLife = 3.0;      // seconds of game time

private:
    void explosion_at(const glm::vec3& position);
};
