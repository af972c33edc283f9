#pragma once
// An axis-aligned rectangle in window pixels (or in canvas units while a
// layout is computed): origin at the top left, x right, y down; `min` is the
// top-left corner, `max` the bottom-right one.
#include <glm/glm.hpp>

#include <algorithm>

namespace ish {

struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    [[nodiscard]] glm::vec2 size() const { return max - min; }
    [[nodiscard]] glm::vec2 centre() const { return (min + max) * 0.5f; }
    [[nodiscard]] float width() const { return max.x - min.x; }
    [[nodiscard]] float height() const { return max.y - min.y; }
    // Edges: the left and top edges belong to the rectangle, the right and
    // bottom ones to its neighbour, so two touching rectangles never both
    // contain a point.
    [[nodiscard]] bool contains(glm::vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    [[nodiscard]] bool empty() const { return !(max.x > min.x) || !(max.y > min.y); }
    [[nodiscard]] ScreenRect intersect(const ScreenRect& o) const {
        ScreenRect r{glm::max(min, o.min), glm::min(max, o.max)};
        r.max = glm::max(r.max, r.min);
        return r;
    }
    [[nodiscard]] ScreenRect scaled(float s) const { return {min * s, max * s}; }
    [[nodiscard]] ScreenRect offset(glm::vec2 d) const { return {min + d, max + d}; }
    friend bool operator==(const ScreenRect& a, const ScreenRect& b) { return a.min == b.min && a.max == b.max; }
};

}  // namespace ish
