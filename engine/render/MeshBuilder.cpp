/*
 * Turns convex pieces into triangles that face outward. The box, block, cylinder, cone, prism and
 * blob calls each end in a list of rings for loft(), which joins neighbouring rings and closes
 * both ends. triangle() then carries the corners through the current placement, bakes in the
 * current colour and glow, and appends them to the mesh. Placement and look must therefore be set
 * before the piece they are meant for; later changes leave earlier vertices alone.
 */
#include "engine/render/MeshBuilder.h"

#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ish {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

glm::vec2 centroid(const std::vector<glm::vec2>& points) {
    glm::vec2 sum(0.0f);
    for (const glm::vec2& p : points) sum += p;
    return points.empty() ? sum : sum / static_cast<float>(points.size());
}

}  // namespace

glm::vec4 colour_from_hex(std::string_view hex) {
    if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) return glm::vec4(1.0f);
    glm::vec4 out(1.0f);
    // Two digits per channel: "#c83232" runs three times, red being 0xc8 = 200 / 255 = 0.784, and
    // alpha keeps its 1. Nine characters give a fourth pass that fills alpha.
    for (std::size_t i = 0; i * 2 + 1 < hex.size(); ++i) {
        const int hi = hex_digit(hex[1 + i * 2]), lo = hex_digit(hex[2 + i * 2]);
        if (hi < 0 || lo < 0) return glm::vec4(1.0f);
        out[static_cast<int>(i)] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return out;
}

MeshBuilder::MeshBuilder() = default;

MeshBuilder& MeshBuilder::push() {
    stack_.push_back(place_);
    return *this;
}

// Restores the placement only, not colour or glow; with nothing saved the placement stays as it
// is.
MeshBuilder& MeshBuilder::pop() {
    if (!stack_.empty()) {
        place_ = stack_.back();
        stack_.pop_back();
    }
    return *this;
}

// Placement calls multiply on the right, so the latest one acts on the points first. Translating
// by 5 and then scaling by 2 takes x = 1 to 7; the other order takes it to 12.
MeshBuilder& MeshBuilder::translate(const glm::vec3& by) {
    place_ = glm::translate(place_, by);
    return *this;
}

MeshBuilder& MeshBuilder::rotate(const glm::vec3& euler_degrees) {
    place_ = place_ * glm::mat4_cast(quat_from_euler(euler_degrees));
    return *this;
}

MeshBuilder& MeshBuilder::scale(const glm::vec3& by) {
    place_ = glm::scale(place_, by);
    return *this;
}

MeshBuilder& MeshBuilder::colour(const glm::vec4& rgba) {
    colour_ = pack_rgba8(rgba);
    return *this;
}

MeshBuilder& MeshBuilder::colour(std::string_view hex) { return colour(colour_from_hex(hex)); }

MeshBuilder& MeshBuilder::glow(const glm::vec3& rgb) {
    glow_ = pack_rgba8(glm::vec4(rgb, 1.0f));
    return *this;
}

MeshBuilder& MeshBuilder::glow(std::string_view hex) { return glow(glm::vec3(colour_from_hex(hex))); }

MeshVertex MeshBuilder::vertex(const glm::vec3& local) const {
    MeshVertex v;
    v.position = glm::vec3(place_ * glm::vec4(local, 1.0f));
    v.colour = colour_;
    v.emissive = glow_;
    return v;
}

// The corners may come in either order: the winding is chosen from `inside`, a point within the
// solid. The test runs on placed positions, which is why a mirroring placement still gives outward
// faces.
void MeshBuilder::triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& inside) {
    MeshVertex va = vertex(a), vb = vertex(b), vc = vertex(c);
    const glm::vec3 n = glm::cross(vb.position - va.position, vc.position - va.position);
    // The squared length of n is four times the squared area, so faces below about 5e-8 square
    // units after placement are dropped.
    if (glm::dot(n, n) < 1e-14f) return;  // no area (a cut of 0, a pole)
    const glm::vec3 in = glm::vec3(place_ * glm::vec4(inside, 1.0f));
    const glm::vec3 mid = (va.position + vb.position + vc.position) / 3.0f;
    // Counter-clockwise seen from outside: in this left-handed world the
    // algebraic cross product then points inward.
    if (glm::dot(n, mid - in) > 0.0f) std::swap(vb, vc);
    mesh_.add_triangle(va, vb, vc);
}

MeshBuilder& MeshBuilder::loft(const std::vector<Ring>& rings) {
    if (rings.size() < 2) return *this;
    const std::size_t n = rings.front().points.size();
    if (n < 3) return *this;
    // Rings are joined point by point, so unequal counts add nothing at all.
    for (const Ring& r : rings) {
        if (r.points.size() != n) return *this;
    }
    // A point inside the (convex) solid: the mean of the rings' centres.
    glm::vec3 inside(0.0f);
    for (const Ring& r : rings) {
        const glm::vec2 c = centroid(r.points);
        inside += glm::vec3(c.x, r.y, c.y);
    }
    inside /= static_cast<float>(rings.size());
    const auto at = [](const Ring& r, std::size_t i) { return glm::vec3(r.points[i % r.points.size()].x, r.y, r.points[i % r.points.size()].y); };
    // Each side is a quad split along a-c, with `at` wrapping the last point round to the first.
    // An uncut box has eight-point rings with four zero-length edges, leaving 4 quads (8
    // triangles) and 2 triangles per cap: 12 in all.
    for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
        const Ring& lo = rings[k];
        const Ring& hi = rings[k + 1];
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec3 a = at(lo, i), b = at(lo, i + 1), c = at(hi, i + 1), d = at(hi, i);
            triangle(a, b, c, inside);
            triangle(a, c, d, inside);
        }
    }
    // A fan from one point covers the cap because the ring is convex.
    for (const Ring* cap : {&rings.front(), &rings.back()}) {
        const glm::vec3 first = at(*cap, 0);
        for (std::size_t i = 1; i + 1 < n; ++i) triangle(first, at(*cap, i), at(*cap, i + 1), inside);
    }
    return *this;
}

// Gives eight points even when uncut, so rings with different cuts can be lofted together. The
// half sizes must not be negative, as std::clamp needs its upper bound at or above the lower.
std::vector<glm::vec2> MeshBuilder::rectangle(float hx, float hz, float cut) {
    cut = std::clamp(cut, 0.0f, std::min(hx, hz));
    return {{hx, -hz + cut}, {hx, hz - cut},   {hx - cut, hz},   {-hx + cut, hz},
            {-hx, hz - cut}, {-hx, -hz + cut}, {-hx + cut, -hz}, {hx - cut, -hz}};
}

std::vector<glm::vec2> MeshBuilder::circle(float radius, int segments) {
    std::vector<glm::vec2> out;
    segments = std::max(segments, 3);
    for (int i = 0; i < segments; ++i) {
        // The half step turns flat sides to the axes: 4 segments put corners at 45, 135, 225 and
        // 315 degrees. `radius` reaches the corners, not the sides.
        const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
        out.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return out;
}

// `by` must be small enough that no edge shrinks to nothing, since its two ends would then change
// places.
std::vector<glm::vec2> MeshBuilder::inset(const std::vector<glm::vec2>& outline, float by) {
    const std::size_t n = outline.size();
    if (n < 3 || by == 0.0f) return outline;
    const glm::vec2 c = centroid(outline);
    // Each edge's line moved toward the centre, then neighbours intersected.
    std::vector<glm::vec2> origin(n), dir(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = outline[i], b = outline[(i + 1) % n];
        glm::vec2 d = b - a;
        const float len = glm::length(d);
        // Too short to have a direction; the zero `dir` marks it for the search below to step
        // over.
        if (len < 1e-6f) {
            dir[i] = glm::vec2(0.0f);
            origin[i] = a;
            continue;
        }
        d /= len;
        glm::vec2 normal(-d.y, d.x);
        // Turned toward the centre, so the outline may run either way round.
        if (glm::dot(normal, c - a) < 0.0f) normal = -normal;
        dir[i] = d;
        origin[i] = a + normal * by;
    }
    std::vector<glm::vec2> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Point i lies on edges i-1 and i; a zero-length edge (a corner of a
        // plain rectangle written as eight points) borrows its neighbour.
        std::size_t e0 = (i + n - 1) % n, e1 = i;
        while (dir[e0] == glm::vec2(0.0f) && e0 != e1) e0 = (e0 + n - 1) % n;
        while (dir[e1] == glm::vec2(0.0f) && e1 != e0) e1 = (e1 + 1) % n;
        const glm::vec2 p = origin[e0], r = dir[e0], q = origin[e1], s = dir[e1];
        const float cross = r.x * s.y - r.y * s.x;
        if (std::abs(cross) < 1e-6f) {  // a straight run: move along the edge's normal
            out[i] = outline[i] + (origin[e1] - outline[e1]);
            continue;
        }
        const glm::vec2 qp = q - p;
        // Solves p + r * t = q + s * u for t. At corner (1, 1) of a square reaching from -1 to 1,
        // inset by 0.25: p = (0.75, -1), r = (0, 1), q = (1, 0.75), s = (-1, 0), so t = 1.75 and
        // the corner lands on (0.75, 0.75).
        const float t = (qp.x * s.y - qp.y * s.x) / cross;
        out[i] = p + r * t;
    }
    return out;
}

MeshBuilder& MeshBuilder::box(const glm::vec3& centre, const glm::vec3& size, float bevel) {
    const glm::vec3 h = glm::abs(size) * 0.5f;
    return block(centre - glm::vec3(0.0f, h.y, 0.0f), {size.x, size.z}, {size.x, size.z}, size.y, bevel);
}

MeshBuilder& MeshBuilder::block(const glm::vec3& base_centre, const glm::vec2& base, const glm::vec2& top,
                                float height, float bevel, const glm::vec2& shift) {
    const glm::vec2 hb = glm::abs(base) * 0.5f, ht = glm::abs(top) * 0.5f;
    // Below half of the height, so the two cut rings cannot meet. A zero size or height forces the
    // bevel to 0 and returns before the division by height.
    bevel = std::clamp(bevel, 0.0f, 0.49f * std::min({hb.x, hb.y, ht.x, ht.y, std::abs(height)}));
    const auto ring = [&](glm::vec2 half, float inset_by, float y, glm::vec2 off) {
        Ring r;
        // The end rings are inset by the whole bevel, which leaves a cut of 0: square corners that
        // meet the cut corners of the next ring.
        r.points = rectangle(half.x - inset_by, half.y - inset_by, bevel - inset_by);
        for (glm::vec2& p : r.points) p += off + glm::vec2(base_centre.x, base_centre.z);
        r.y = base_centre.y + y;
        return r;
    };
    if (bevel <= 0.0f) return loft({ring(hb, 0.0f, 0.0f, {}), ring(ht, 0.0f, height, shift)});
    // The cut rings sit `bevel` in from the ends, on the line of the sides.
    const float f0 = bevel / height, f1 = 1.0f - bevel / height;
    const auto mix = [&](float f) { return hb + (ht - hb) * f; };
    // Half sizes 1 to 0.5 with height 2 and bevel 0.1 give f0 = 0.05 and f1 = 0.95: rings at y 0,
    // 0.1, 1.9 and 2 with half sizes 0.9, 0.975, 0.525 and 0.4.
    return loft({ring(hb, bevel, 0.0f, {}), ring(mix(f0), 0.0f, bevel, shift * f0),
                 ring(mix(f1), 0.0f, height - bevel, shift * f1), ring(ht, bevel, height, shift)});
}

MeshBuilder& MeshBuilder::cylinder(const glm::vec3& centre, float radius, float length, int segments, float bevel) {
    const float h = std::abs(length) * 0.5f;
    bevel = std::clamp(bevel, 0.0f, 0.49f * std::min(radius, h));
    const auto ring = [&](float r, float y) {
        Ring out;
        out.points = circle(r, segments);
        for (glm::vec2& p : out.points) p += glm::vec2(centre.x, centre.z);
        out.y = centre.y + y;
        return out;
    };
    if (bevel <= 0.0f) return loft({ring(radius, -h), ring(radius, h)});
    return loft({ring(radius - bevel, -h), ring(radius, -h + bevel), ring(radius, h - bevel), ring(radius - bevel, h)});
}

// A radius of 0 keeps its `segments` points, all at the centre, so the ring counts still match;
// triangle() drops the faces without area.
MeshBuilder& MeshBuilder::cone(const glm::vec3& base_centre, float bottom, float top, float length, int segments) {
    Ring lo, hi;
    lo.points = circle(std::max(bottom, 0.0f), segments);
    hi.points = circle(std::max(top, 0.0f), segments);
    for (glm::vec2& p : lo.points) p += glm::vec2(base_centre.x, base_centre.z);
    for (glm::vec2& p : hi.points) p += glm::vec2(base_centre.x, base_centre.z);
    lo.y = base_centre.y;
    hi.y = base_centre.y + length;
    return loft({lo, hi});
}

MeshBuilder& MeshBuilder::prism(const glm::vec3& centre, const std::vector<glm::vec2>& outline, float depth,
                                float bevel) {
    // A loft along local Z: its rings' (x, z) are the outline's (x, y).
    push();
    translate(centre);
    // Swaps Y and Z, so the loft's height runs along local Z. This mirrors, which triangle()
    // allows for.
    place_ = place_ * glm::mat4(glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 0, 1));
    const float h = std::abs(depth) * 0.5f;
    const auto ring = [&](const std::vector<glm::vec2>& points, float y) {
        Ring r;
        r.points = points;
        r.y = y;
        return r;
    };
    if (bevel <= 0.0f) {
        loft({ring(outline, -h), ring(outline, h)});
    } else {
        // Limits the bevel by depth only; the outline must also have room for it in inset().
        bevel = std::min(bevel, 0.49f * h);
        const std::vector<glm::vec2> in = inset(outline, bevel);
        loft({ring(in, -h), ring(outline, -h + bevel), ring(outline, h - bevel), ring(in, h)});
    }
    pop();
    return *this;
}

MeshBuilder& MeshBuilder::blob(const glm::vec3& centre, const glm::vec3& radii, int segments, int rings) {
    rings = std::max(rings, 2);
    std::vector<Ring> out;
    for (int i = 0; i <= rings; ++i) {
        // Runs from pi down to 0 so that y ascends: with 6 rings, i = 1 gives cos -0.866 and sin
        // 0.5, and i = 3 is the equator. At the poles the ring shrinks to a point or very nearly.
        const float t = kPi * (1.0f - static_cast<float>(i) / static_cast<float>(rings));
        Ring r;
        r.points = circle(1.0f, segments);
        const float s = std::sin(t);
        for (glm::vec2& p : r.points) p = glm::vec2(centre.x + p.x * radii.x * s, centre.z + p.y * radii.z * s);
        r.y = centre.y + radii.y * std::cos(t);
        out.push_back(std::move(r));
    }
    return loft(out);
}

}  // namespace ish
