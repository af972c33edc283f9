/*
 * Registers the layout fields and computes an element's rectangle from its parent's.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Registry.h"

namespace ish {

ISH_REGISTER_TYPE(RectTransform) {
    t.field("anchor_min", &RectTransform::anchor_min);
    t.field("anchor_max", &RectTransform::anchor_max);
    t.field("pivot", &RectTransform::pivot);
    t.field("size", &RectTransform::size);
    t.field("position", &RectTransform::position);
}

ScreenRect RectTransform::rect_in(const ScreenRect& parent) const {
    const glm::vec2 psize = parent.size();
    const glm::vec2 box_min = parent.min + psize * anchor_min;
    const glm::vec2 box_max = parent.min + psize * anchor_max;
    const glm::vec2 box_size = box_max - box_min;
    // Clamped before placement, so an oversized negative `size` collapses the rectangle onto the
    // pivot point instead of inverting it.
    const glm::vec2 own_size = glm::max(box_size + size, glm::vec2(0.0f));
    const glm::vec2 pivot_point = box_min + box_size * pivot + position;
    ScreenRect r;
    // On one axis, with a parent of 0..200 and default fields, the pivot point is 100 and the
    // rectangle 50..150.
    r.min = pivot_point - own_size * pivot;
    r.max = r.min + own_size;
    return r;
}

}  // namespace ish
