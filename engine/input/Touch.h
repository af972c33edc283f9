#pragma once
// One finger on the screen, as the input state shows it during a frame.
#include <glm/glm.hpp>

#include <cstdint>

namespace ish {

enum class TouchPhase {
    Began,       // the finger went down this frame
    Moved,       // it moved this frame
    Stationary,  // it is down and did not move this frame
    Ended,       // it lifted this frame (shown for this one frame, then gone)
    Canceled,    // the device took it away (focus lost); shown for one frame
};

struct Touch {
    // Small, stable while the finger is down: the lowest free number 0..9 when
    // it went down. The mouse's emulated touch takes a number the same way.
    int id = 0;
    glm::vec2 position{0.0f};        // window pixels, origin at the top left, y down
    glm::vec2 start_position{0.0f};  // where it went down
    glm::vec2 delta{0.0f};           // movement this frame, pixels
    TouchPhase phase = TouchPhase::Began;
    bool from_mouse = false;         // the mouse's left button emulating a touch
};

}  // namespace ish
