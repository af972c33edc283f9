#pragma once
// The root of a screen-space UI: every UI element lives under an object that
// carries a Canvas. Layout inside a canvas is in canvas units, which are
// window pixels at the reference resolution; the canvas scales them to the
// window so the same layout fits any window size.
//
// Scene file:
//   {"type": "Canvas", "sorting_order": 0, "reference_resolution": [1280, 720], "match": 0.5}
//
// Canvases draw in increasing sorting order (equal orders in scene order), so
// a press goes to the canvas with the highest sorting order first. A Canvas
// below another Canvas is treated as a plain element of the outer one: only
// root canvases are sorted and scaled.
#include "engine/core/Component.h"
#include "engine/ui/ScreenRect.h"

#include <glm/glm.hpp>

namespace ish {

class Canvas : public Component {
public:
    int sorting_order = 0;
    // The window size (pixels) the layout is authored for.
    glm::vec2 reference_resolution{1280.0f, 720.0f};
    // How the scale follows the window: 0 follows its width, 1 its height,
    // between them a geometric blend of the two (0.5 by default).
    float match = 0.5f;

    // Window pixels per canvas unit in a window of `screen` pixels (1 at the
    // reference resolution; 1.5 at 1920×1080 for a 1280×720 reference).
    [[nodiscard]] float scale_factor(glm::vec2 screen) const;
    // The canvas's own rectangle in canvas units: (0, 0) to screen / scale.
    [[nodiscard]] ScreenRect canvas_rect(glm::vec2 screen) const;

    void awake() override;
    void on_destroy() override;
};

}  // namespace ish
