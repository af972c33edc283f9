#pragma once
// A shake of the camera on its object (the main camera), laid over where the
// follow camera put it: for explosions nearby and for hits the player takes.
//
// Shakes add "trauma" (0..1), which falls by `recovery` a second of game
// time; the camera is moved by up to `max_offset` world units and turned by
// up to `max_angle` degrees, both scaled by trauma², along smooth noise at
// about `frequency` Hz, so small knocks barely move it and a close blast
// rocks it. The offset is taken off again at the start of each frame (frame
// hook) and laid on anew after the follow camera has moved (late frame hook),
// so the follow camera never sees it: the component must come after the
// follow camera on the object. With the game clock stopped the camera stands
// still, unshaken.
//
// Scene file (defaults shown):
//   {"type": "CameraShake", "max_offset": 0.6, "max_angle": 2.5, "frequency": 18, "recovery": 1.4}
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class CameraShake : public ish::Component {
public:
    float max_offset = 0.6f;  // world units
    float max_angle = 2.5f;   // degrees
    float frequency = 18.0f;  // Hz
    float recovery = 1.4f;    // trauma lost per second of game time

    // Adds `amount` (0..1) of trauma to the running scene's main camera's shake, if it has one.
    static void shake(float amount);
    // A blast of `strength` (0..1 at its centre) at `where`: full within
    // `radius` / 4 of what the camera follows (else of the camera), none
    // past `radius` world units.
    static void blast(glm::vec3 where, float strength, float radius);

    void add(float amount);
    [[nodiscard]] float trauma() const { return trauma_; }
    // The offset laid on this frame (world units), for tests.
    [[nodiscard]] glm::vec3 offset() const { return offset_; }

    void update() override;
    void late_update() override;
    void on_disable() override;

private:
    void take_off();

    float trauma_ = 0.0f;
    double time_ = 0.0;          // game seconds of shaking, drives the noise
    glm::vec3 offset_{0.0f};     // laid on the position
    glm::quat turn_{1.0f, 0.0f, 0.0f, 0.0f};  // laid on the rotation
    bool laid_ = false;
};
