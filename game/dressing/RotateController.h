#pragma once
// Lets the player turn its object about the world's vertical axis by
// dragging the primary pointer (the mouse, or the first finger) sideways:
// one degree per pixel of horizontal movement; vertical movement does
// nothing. Used on the robot selection screen to spin the robots.
//
// Each frame: a press sets `startPos` to the pointer and turns nothing; while
// the pointer is held the turn is the horizontal distance from `startPos` to
// the pointer, and `startPos` moves to the pointer; a release puts `startPos`
// back to (0, 0).
#include "engine/core/Component.h"

#include <glm/glm.hpp>

class RotateController : public ish::Component {
public:
    glm::vec2 startPos{0.0f, 0.0f};  // pointer position (window pixels) at the last frame of a drag

    void update() override;
};
