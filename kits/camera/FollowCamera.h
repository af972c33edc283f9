#pragma once
// A smooth follow camera: keeps its own object behind the target (along the
// target's heading) at `distance` world units and above it at `height` world
// units, easing toward that place and looking at the target, in late frame so
// that it sees where the target ended this frame.
//
// Scene file (defaults shown):
//   {"type": "FollowCamera", "target": null, "distance": 10, "height": 5,
//    "height_damping": 2, "rotation_damping": 3, "player_camera_anchor": null,
//    "collision_radius": 0.6, "collision_margin": 0.2, "return_damping": 2.5,
//    "distance_damping": 3, "side_room": 6, "side_damping": 2}
//
// `player_camera_anchor` is the camera's own resting target (an object the
// scene places for it); use_player_camera_anchor() points the camera at it
// with distance 0 and height 0. With both 0 the camera is mounted on its
// target: it moves onto it and turns to the target's own rotation (eased by
// rotation_damping), rather than looking at the point it sits on.
// The damping values are per second of game time: 0 freezes that part, larger
// values follow more tightly. A new distance (CameraSwitch) is eased to at
// distance_damping (0: at once), so a switch from far to close glides in
// instead of cutting, and a new target (or leaving the anchor) is glided to
// from the camera's present distance; the camera keeps exactly the eased
// distance behind a moving target. With the game clock stopped the camera stands
// still. Without a target (unset or destroyed) the camera does nothing.
//
// Walls. The place behind the target is where the camera wants to be; it
// never looks through a static collider (a building, the ground) to get
// there. Each frame a sphere of `collision_radius` is cast from the centre of
// the body it follows (the first solid collider on the target or above it,
// else the target itself) toward the wanted place, against colliders that no
// rigid body moves, that body's own left out; when it meets one the camera
// comes in at once to `collision_margin` short of the hit, and when the way
// is clear again it eases back out at `return_damping` per second. With
// nothing in the way it sits exactly at the wanted place. Mounted on its
// target it does not look for walls. collision_radius 0 turns this off.
//
// Walls beside it. Following a target along a facade, a camera right behind
// it would have the facade at its shoulder, filling that side of the picture.
// So it looks `side_room` world units to either side of its place (the same
// sphere, the same colliders) and, with a wall nearer than that, slides
// sideways toward the middle of the room it found, looking the same way (the
// target a little off the centre of the picture) rather than turning toward
// the wall; it eases there at `side_damping` per second, comes back in at once
// where a wall would otherwise be closer than the sphere allows, and keeps the
// shift only while the way from the body to the shifted place is clear.
// side_room 0 turns this off.
//
// Effects after the camera. The easing continues from where this component
// placed the camera, so a component that offsets the camera later in the
// frame (a shake) does not disturb the follow, as long as it moves it by less
// than kAdoptMove; a larger move by anyone else (a cut) is taken as the
// camera's new place.
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <limits>

namespace ish {

class FollowCamera : public Component {
public:
    static constexpr float kAdoptMove = 3.0f;  // world units

    Ref<SceneObject> target;
    float distance = 10.0f;        // world units behind the target
    float height = 5.0f;           // world units above the target
    float height_damping = 2.0f;   // per second
    float rotation_damping = 3.0f; // per second
    Ref<SceneObject> player_camera_anchor;
    float collision_radius = 0.6f;  // world units; covers the near plane's corners
    float collision_margin = 0.2f;  // world units kept short of a wall it meets
    float return_damping = 2.5f;    // per second, easing back out once clear
    float distance_damping = 3.0f;  // per second, easing to a new distance
    float side_room = 6.0f;         // world units looked for to either side
    float side_damping = 2.0f;      // per second, easing the sideways shift

    // Sets target, distance and height at once (the form changes and the
    // mission start call it). The camera eases to the new place.
    void CameraSwitch(Ref<SceneObject> new_target, float new_distance, float new_height);
    // Targets the camera's own anchor with distance 0 and height 0.
    void use_player_camera_anchor();
    // Puts the camera at its resting place behind the target at once, with
    // no easing (a scene start or a cut).
    void snap();
    // Whether a wall keeps the camera short of its wanted place this frame.
    [[nodiscard]] bool pulled_in() const { return pulled_ < std::numeric_limits<float>::infinity(); }
    // How far a wall beside it has moved the camera sideways (world units,
    // positive to the camera's right).
    [[nodiscard]] float side_shift() const { return shift_; }

    void on_enable() override;
    void late_update() override;

private:
    // Moves toward the resting place by the fractions given (1 = all the way).
    void follow(float height_blend, float rotation_blend, float return_blend, float side_blend);
    // The wanted place brought in short of the first wall between it and the
    // followed body.
    glm::vec3 keep_clear(const SceneObject& followed, const glm::vec3& wanted, float return_blend);
    // The sideways shift (along `right`) that keeps walls beside `place` at a
    // distance; 0 when there is room or the shifted place cannot be seen from
    // the followed body.
    float keep_side_room(const SceneObject& followed, const glm::vec3& place, const glm::vec3& right, float blend);

    float pulled_ = std::numeric_limits<float>::infinity();  // distance from the body while a wall holds it in
    float shift_ = 0.0f;  // sideways, along the camera's right, away from a wall beside it
    float eased_distance_ = 0.0f;  // the distance behind the target, on its way to `distance`
    const SceneObject* eased_target_ = nullptr;  // the target eased_distance_ was eased for
    bool was_mounted_ = false;
    glm::vec3 free_{0.0f};    // the eased wanted place, walls left aside
    glm::vec3 placed_{0.0f};  // where this component put the camera last
    bool has_placed_ = false;
};

}  // namespace ish
