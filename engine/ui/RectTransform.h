#pragma once
// The rectangle of a UI element, placed in its parent's rectangle. Units are
// canvas units (window pixels at the canvas's reference resolution); y grows
// downward: an anchor of (0, 0) is the parent's top-left corner and (1, 1)
// its bottom-right one.
//
// Placement, with P the parent's rectangle:
//   anchor box  = from P.min + P.size × anchor_min to P.min + P.size × anchor_max
//   size        = anchor box size + `size` (so with both anchors equal `size`
//                 is the element's size, and with anchors (0,0)-(1,1) a `size`
//                 of (0, 0) fills the parent and (-20, -20) leaves a 10-unit margin)
//   pivot point = anchor box min + anchor box size × pivot + `position`
//   the rectangle is placed so that its own point at `pivot` (0..1 of its
//   size) lies on the pivot point.
// An element without a RectTransform fills its parent's rectangle. The
// object's 3D transform (position, rotation, scale) plays no part in UI layout.
//
// Scene file (defaults shown):
//   {"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5],
//    "pivot": [0.5, 0.5], "size": [100, 100], "position": [0, 0]}
#include "engine/core/Component.h"
#include "engine/ui/ScreenRect.h"

#include <glm/glm.hpp>

namespace ish {

class RectTransform : public Component {
public:
    glm::vec2 anchor_min{0.5f};
    glm::vec2 anchor_max{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 size{100.0f, 100.0f};
    glm::vec2 position{0.0f};

    // This element's rectangle inside `parent` (same units). A negative
    // resulting size counts as 0.
    [[nodiscard]] ScreenRect rect_in(const ScreenRect& parent) const;
    // Shorthand: both anchors at `anchor`.
    void set_anchor(glm::vec2 anchor) { anchor_min = anchor_max = anchor; }
};

}  // namespace ish
