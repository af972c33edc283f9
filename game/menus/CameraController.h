#pragma once
// The robot selection screen ("PlayerSelection"), on the scene's camera. The
// three robots stand in the scene, each with a viewpoint in front of it; the
// camera glides to the viewpoint of the robot `count` picks, closing a fixed
// fraction of the remaining gap every frame (fast at first, slowing as it
// arrives, never overshooting). Next and previous only change `count`; the
// camera follows on the next frames. Confirming stores `count` under the
// saved key "Robot" (0 red, 1 green, 2 yellow), which the gameplay scene's
// skins read, so it stores the robot the camera is heading for, not the one
// it is passing. No button sound and no analytics belong to this screen.
//
// Camera motion step (late frame, after every frame hook), t = scaled frame
// time × transitionSpeed clamped to 0..1: the position moves to the linear
// blend at t, and each Euler angle blends separately along the shorter arc
// of the circle (350° to 10° passes through 0°). With t at 1 the camera
// jumps straight to the viewpoint.
#include "engine/core/Component.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <glm/glm.hpp>

#include <vector>

class CameraController : public ish::Component {
public:
    std::vector<ish::Ref<ish::SceneObject>> views;  // one viewpoint per robot, in robot order
    float transitionSpeed = 2.0f;                   // blend rate towards the viewpoint, per second
    ish::Ref<ish::SceneObject> currentView;         // the viewpoint the camera moves to (set every frame)
    ish::Ref<ish::Slider> loadingSlider;            // progress of LoadScene's bar, range 0..1
    ish::Ref<ish::Text> loadingText;                // its percentage label
    // The selected viewpoint, and so the selected robot (class-wide; 0 at
    // every start of the screen).
    static int count;

    void start() override;
    void update() override;
    void late_update() override;

    // Next robot, wrapping from the last to the first.
    void _next();
    // Previous robot: from the first to the third.
    void _previous();
    // Stores `count` under "Robot" and loads the next scene in build order.
    void _Selected();
    // Loads the next scene in build order without storing anything.
    void nextScene();
    // Back to "MainMenu3".
    void _back();
    // Loads "HammerSelection" asynchronously behind the loading bar (at least
    // 5 seconds to fill), writing "<size=35>N%</size>" into `loadingText`.
    ish::Routine LoadScene();

    // The angle `t` of the way from `from` to `to` (degrees) along the
    // shorter arc; t is clamped to 0..1. The result may lie outside 0..360.
    [[nodiscard]] static float lerp_angle(float from, float to, float t);
    // One camera motion step towards `target` at fraction t (clamped to 0..1).
    static void step_towards(ish::Transform& camera, const ish::Transform& target, float t);
};
