#pragma once
// A rectangle that clips its children to itself and scrolls one of them, its
// content, by dragging inside it or with the mouse wheel over it.
//
// Scene file (defaults shown):
//   {"type": "ScrollPanel", "content": "PrivacyText", "horizontal": false,
//    "vertical": true, "wheel_step": 60}
//
// content is a child object (usually anchored to the panel's top, taller than
// the panel); the UI shifts it by the scroll offset. The offset, in canvas
// units, is kept within what the content overhangs the panel: scrolling stops
// when the content's bottom (right) edge meets the panel's. wheel_step is the
// distance of one wheel notch. Everything below the panel is clipped to it,
// for drawing and for presses.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/ScreenRect.h"

#include <glm/glm.hpp>

namespace ish {

class SceneObject;

class ScrollPanel : public Component, public PointerTarget {
public:
    Ref<SceneObject> content;
    bool horizontal = false;
    bool vertical = true;
    float wheel_step = 60.0f;

    // The scroll offset in canvas units (positive: content moved up / left).
    // Kept within range by the UI's layout; offset() reads the last value set
    // or clamped.
    [[nodiscard]] glm::vec2 offset() const { return offset_; }
    void set_offset(glm::vec2 offset) { offset_ = offset; }
    void scroll_by(glm::vec2 canvas_units);
    // The offset limits for a content rectangle (unscrolled) in a viewport,
    // both in canvas units.
    [[nodiscard]] static ScreenRect offset_range(const ScreenRect& content, const ScreenRect& viewport);
    // The offset clamped for content and viewport, on enabled axes only.
    [[nodiscard]] glm::vec2 clamped_offset(const ScreenRect& content, const ScreenRect& viewport) const;
    // Vertical position 0 (top) .. 1 (bottom) for the given rectangles.
    [[nodiscard]] float vertical_position(const ScreenRect& content, const ScreenRect& viewport) const;

    [[nodiscard]] bool wants_drag() const override { return true; }
    void on_pointer_drag(const PointerEvent& e) override;

private:
    glm::vec2 offset_{0.0f};
};

}  // namespace ish
