/*
 * Shrinks a parent rectangle by its margins and by the process-wide screen insets, never past an
 * empty rectangle.
 */
#include "engine/ui/SafeArea.h"

#include "engine/core/Registry.h"

#include <algorithm>

namespace ish {

ISH_REGISTER_TYPE(SafeArea) {
    t.field("margin", &SafeArea::margin);
    t.field("wide_margin", &SafeArea::wide_margin);
}

namespace {
glm::vec4 g_insets{0.0f};
}  // namespace

void SafeArea::set_screen_insets(glm::vec4 pixels) { g_insets = glm::max(pixels, glm::vec4(0.0f)); }
glm::vec4 SafeArea::screen_insets() { return g_insets; }

ScreenRect SafeArea::area(const ScreenRect& parent, glm::vec2 screen, float scale) const {
    // Insets are pixels, so they are divided by the scale: margin 16 and inset 88 at scale 2 give
    // 60 units.
    const float s = scale > 0.0f ? scale : 1.0f;
    float left = margin.x + g_insets.x / s;
    float top = margin.y + g_insets.y / s;
    float right = margin.x + g_insets.z / s;
    float bottom = margin.y + g_insets.w / s;
    if (screen.y > 0.0f && screen.x / screen.y > 2.0f) {
        // A minimum, not an addition: with the default of 44, an edge of 16 becomes 44 and one of
        // 60 stays.
        left = std::max(left, wide_margin);
        right = std::max(right, wide_margin);
    }
    ScreenRect r{{parent.min.x + left, parent.min.y + top}, {parent.max.x - right, parent.max.y - bottom}};
    r.max = glm::max(r.max, r.min);
    return r;
}

}  // namespace ish
