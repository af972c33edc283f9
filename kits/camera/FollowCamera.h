#pragma once
// A smooth follow camera: keeps its own object behind the target (along the
// target's heading) at `distance` world units and above it at `height` world
// units, easing toward that place and looking at the target, in late frame so
// that it sees where the target ended this frame.
//
// Scene file (defaults shown):
//   {"type": "FollowCamera", "target": null, "distance": 10, "height": 5,
//    "height_damping": 2, "rotation_damping": 3, "player_camera_anchor": null}
//
// `player_camera_anchor` is the camera's own resting target (an object the
// scene places for it); use_player_camera_anchor() points the camera at it
// with distance 0 and height 0. With both 0 the camera is mounted on its
// target: it moves onto it and turns to the target's own rotation (eased by
// rotation_damping), rather than looking at the point it sits on.
// The damping values are per second of game time: 0 freezes that part, larger
// values follow more tightly. With the game clock stopped the camera stands
// still. Without a target (unset or destroyed) the camera does nothing.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace ish {

class FollowCamera : public Component {
public:
    Ref<SceneObject> target;
    float distance = 10.0f;        // world units behind the target
    float height = 5.0f;           // world units above the target
    float height_damping = 2.0f;   // per second
    float rotation_damping = 3.0f; // per second
    Ref<SceneObject> player_camera_anchor;

    // Sets target, distance and height at once (the form changes and the
    // mission start call it). The camera eases to the new place.
    void CameraSwitch(Ref<SceneObject> new_target, float new_distance, float new_height);
    // Targets the camera's own anchor with distance 0 and height 0.
    void use_player_camera_anchor();
    // Puts the camera at its resting place behind the target at once, with
    // no easing (a scene start or a cut).
    void snap();

    void late_update() override;

private:
    // Moves toward the resting place by the fractions given (1 = all the way).
    void follow(float height_blend, float rotation_blend);
};

}  // namespace ish
