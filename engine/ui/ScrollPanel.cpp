#include "engine/ui/ScrollPanel.h"

#include "engine/core/Registry.h"

#include <algorithm>
#include <cmath>

namespace ish {

ISH_REGISTER_TYPE(ScrollPanel) {
    t.field("content", &ScrollPanel::content);
    t.field("horizontal", &ScrollPanel::horizontal);
    t.field("vertical", &ScrollPanel::vertical);
    t.field("wheel_step", &ScrollPanel::wheel_step);
}

void ScrollPanel::scroll_by(glm::vec2 d) {
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return;
    if (horizontal) offset_.x += d.x;
    if (vertical) offset_.y += d.y;
}

ScreenRect ScrollPanel::offset_range(const ScreenRect& content, const ScreenRect& viewport) {
    // Shifting the content by -offset: at the low end its top-left edge meets
    // the viewport's, at the high end its bottom-right edge does; content
    // smaller than the viewport stays where it is laid out.
    ScreenRect r;
    r.min = glm::min(content.min - viewport.min, glm::vec2(0.0f));
    r.max = glm::max(content.max - viewport.max, glm::vec2(0.0f));
    return r;
}

glm::vec2 ScrollPanel::clamped_offset(const ScreenRect& content, const ScreenRect& viewport) const {
    const ScreenRect range = offset_range(content, viewport);
    glm::vec2 o = offset_;
    o.x = horizontal ? std::clamp(o.x, range.min.x, range.max.x) : 0.0f;
    o.y = vertical ? std::clamp(o.y, range.min.y, range.max.y) : 0.0f;
    return o;
}

float ScrollPanel::vertical_position(const ScreenRect& content, const ScreenRect& viewport) const {
    const ScreenRect range = offset_range(content, viewport);
    const float span = range.max.y - range.min.y;
    if (!(span > 0.0f)) return 0.0f;
    return (clamped_offset(content, viewport).y - range.min.y) / span;
}

void ScrollPanel::on_pointer_drag(const PointerEvent& e) {
    const float s = e.canvas_scale > 0.0f ? e.canvas_scale : 1.0f;
    scroll_by(-e.delta / s);
}

}  // namespace ish
