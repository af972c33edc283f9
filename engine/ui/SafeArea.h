#pragma once
// A UI element kept to the part of the screen a player can see and reach:
// its rectangle is its parent's, less `margin` (canvas units, left/right and
// top/bottom) all round, less the screen's safe-area insets (a notch, a
// camera cut-out, rounded corners: what the platform reports, in window
// pixels, set with set_screen_insets), and, on screens wider than 2:1
// (phones whose corners are rounded or cut away), at least `wide_margin`
// units left and right. Controls laid out inside one stay clear of the
// edges on every phone. Its own RectTransform, if any, plays no part.
//
// Scene file (defaults shown):
//   {"type": "SafeArea", "margin": [16, 12], "wide_margin": 44}
#include "engine/core/Component.h"
#include "engine/ui/ScreenRect.h"

#include <glm/glm.hpp>

namespace ish {

class SafeArea : public Component {
public:
    glm::vec2 margin{16.0f, 12.0f};  // canvas units: left and right, top and bottom
    float wide_margin = 44.0f;       // canvas units left and right on screens wider than 2:1

    // The safe rectangle inside `parent` (canvas units) on a screen of
    // `screen` pixels drawn at `scale` pixels per unit.
    [[nodiscard]] ScreenRect area(const ScreenRect& parent, glm::vec2 screen, float scale) const;

    // The screen's safe-area insets in window pixels: left, top, right, bottom
    // (0 on a desktop). Process-wide: the platform layer sets them.
    static void set_screen_insets(glm::vec4 pixels);
    [[nodiscard]] static glm::vec4 screen_insets();
};

}  // namespace ish
