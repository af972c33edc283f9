#include "engine/render/Primitives.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>

namespace ish {
namespace {

constexpr std::array<std::string_view, 7> kNames = {"box", "sphere", "cylinder", "cone", "capsule", "plane", "quad"};
constexpr float kPi = std::numbers::pi_v<float>;

MeshVertex vertex(const glm::vec3& p, const glm::vec2& uv) {
    MeshVertex v;
    v.position = p;
    v.uv = uv;
    return v;
}

// Adds a triangle of a convex solid, counter-clockwise seen from outside.
// The world is left-handed (+X right, +Y up, +Z forward), so seen from outside
// a counter-clockwise triangle's algebraic cross product points inward.
void add_outward(Mesh& m, MeshVertex a, MeshVertex b, MeshVertex c, const glm::vec3& inside) {
    const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(n, n) < 1e-12f) return;  // degenerate (a pole)
    const glm::vec3 centroid = (a.position + b.position + c.position) / 3.0f;
    if (glm::dot(n, centroid - inside) > 0.0f) std::swap(b, c);
    m.add_triangle(a, b, c);
}

// A quad of a convex solid: p00 p10 p11 p01 around its edge.
void add_quad(Mesh& m, const MeshVertex& p00, const MeshVertex& p10, const MeshVertex& p11, const MeshVertex& p01,
              const glm::vec3& inside) {
    add_outward(m, p00, p10, p11, inside);
    add_outward(m, p00, p11, p01, inside);
}

Mesh build_box() {
    Mesh m;
    struct Face {
        glm::vec3 n, u, v;
    };
    // u is the picture's right and v its up, seen from outside; in this
    // left-handed world that makes the algebraic u × v = -n.
    const std::array<Face, 6> faces = {{
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    }};
    for (const Face& f : faces) {
        auto corner = [&](float su, float sv) {
            return vertex(f.n * 0.5f + f.u * (0.5f * su) + f.v * (0.5f * sv), {su * 0.5f + 0.5f, sv * 0.5f + 0.5f});
        };
        const MeshVertex a = corner(-1, -1), b = corner(1, -1), c = corner(1, 1), d = corner(-1, 1);
        m.add_triangle(a, b, c);
        m.add_triangle(a, c, d);
    }
    return m;
}

// A flat square; u is the picture's right and v its up, seen from the front.
Mesh build_plane(float size, const glm::vec3& u, const glm::vec3& v) {
    Mesh m;
    auto corner = [&](float su, float sv) {
        return vertex(u * (0.5f * size * su) + v * (0.5f * size * sv), {su * 0.5f + 0.5f, sv * 0.5f + 0.5f});
    };
    const MeshVertex a = corner(-1, -1), b = corner(1, -1), c = corner(1, 1), d = corner(-1, 1);
    m.add_triangle(a, b, c);
    m.add_triangle(a, c, d);
    return m;
}

// A solid of revolution around +Y from a profile of (radius, height) points,
// top to bottom; ends with radius 0 close over a pole.
Mesh build_lathe(const std::vector<glm::vec2>& profile, int segments) {
    Mesh m;
    const float rings = static_cast<float>(profile.size() - 1);
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const glm::vec2 top = profile[i];
        const glm::vec2 bottom = profile[i + 1];
        // A point inside this band of a convex solid: on the axis between the two heights.
        const glm::vec3 inside(0.0f, (top.y + bottom.y) * 0.5f, 0.0f);
        for (int j = 0; j < segments; ++j) {
            const float a0 = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
            const float a1 = 2.0f * kPi * static_cast<float>(j + 1) / static_cast<float>(segments);
            auto at = [&](const glm::vec2& pr, float a, float vi, float uj) {
                return vertex({pr.x * std::cos(a), pr.y, pr.x * std::sin(a)},
                              {uj / static_cast<float>(segments), 1.0f - vi / rings});
            };
            const auto fi = static_cast<float>(i);
            const auto fj = static_cast<float>(j);
            const MeshVertex t0 = at(top, a0, fi, fj), t1 = at(top, a1, fi, fj + 1);
            const MeshVertex b0 = at(bottom, a0, fi + 1, fj), b1 = at(bottom, a1, fi + 1, fj + 1);
            if (top.x <= 0.0f) {
                add_outward(m, t0, b0, b1, inside);
            } else if (bottom.x <= 0.0f) {
                add_outward(m, t0, t1, b0, inside);
            } else {
                add_quad(m, t0, t1, b1, b0, inside);
            }
        }
    }
    return m;
}

// A flat disc cap at height y, facing up (+1) or down (-1).
void add_cap(Mesh& m, float radius, float y, float facing, int segments) {
    const glm::vec3 inside(0.0f, y - facing, 0.0f);
    const MeshVertex centre = vertex({0, y, 0}, {0.5f, 0.5f});
    for (int j = 0; j < segments; ++j) {
        const float a0 = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
        const float a1 = 2.0f * kPi * static_cast<float>(j + 1) / static_cast<float>(segments);
        const MeshVertex p0 = vertex({radius * std::cos(a0), y, radius * std::sin(a0)},
                                     {0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)});
        const MeshVertex p1 = vertex({radius * std::cos(a1), y, radius * std::sin(a1)},
                                     {0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)});
        add_outward(m, centre, p0, p1, inside);
    }
}

Mesh build_sphere() {
    std::vector<glm::vec2> profile;
    const int rings = 10;
    for (int i = 0; i <= rings; ++i) {
        const float t = kPi * static_cast<float>(i) / static_cast<float>(rings);
        profile.emplace_back(0.5f * std::sin(t), 0.5f * std::cos(t));
    }
    profile.front().x = 0.0f;
    profile.back().x = 0.0f;
    return build_lathe(profile, 16);
}

Mesh build_cylinder() {
    Mesh m = build_lathe({{0.5f, 1.0f}, {0.5f, -1.0f}}, 16);
    add_cap(m, 0.5f, 1.0f, 1.0f, 16);
    add_cap(m, 0.5f, -1.0f, -1.0f, 16);
    return m;
}

Mesh build_cone() {
    Mesh m = build_lathe({{0.0f, 0.5f}, {0.5f, -0.5f}}, 16);
    add_cap(m, 0.5f, -0.5f, -1.0f, 16);
    return m;
}

Mesh build_capsule() {
    std::vector<glm::vec2> profile;
    const int half_rings = 4;
    for (int i = 0; i <= half_rings; ++i) {  // top hemisphere, pole to equator
        const float t = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(half_rings);
        profile.emplace_back(0.5f * std::sin(t), 0.5f + 0.5f * std::cos(t));
    }
    for (int i = 0; i <= half_rings; ++i) {  // bottom hemisphere, equator to pole
        const float t = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(half_rings);
        profile.emplace_back(0.5f * std::cos(t), -0.5f - 0.5f * std::sin(t));
    }
    profile.front().x = 0.0f;
    profile.back().x = 0.0f;
    // The band between the hemispheres is convex around its own mid-height, as
    // every band is; build_lathe picks the inside point per band.
    return build_lathe(profile, 12);
}

Mesh build(std::string_view name) {
    if (name == "box") return build_box();
    if (name == "sphere") return build_sphere();
    if (name == "cylinder") return build_cylinder();
    if (name == "cone") return build_cone();
    if (name == "capsule") return build_capsule();
    if (name == "plane") return build_plane(10.0f, {1, 0, 0}, {0, 0, 1});
    return build_plane(1.0f, {1, 0, 0}, {0, 1, 0});  // quad, facing -Z
}

}  // namespace

const Mesh* primitive_mesh(std::string_view name) {
    static const auto meshes = [] {
        std::map<std::string_view, std::unique_ptr<Mesh>> out;
        for (std::string_view n : kNames) out.emplace(n, std::make_unique<Mesh>(build(n)));
        return out;
    }();
    const auto it = meshes.find(name);
    return it == meshes.end() ? nullptr : it->second.get();
}

bool is_primitive_mesh(std::string_view name) {
    for (std::string_view n : kNames) {
        if (n == name) return true;
    }
    return false;
}

std::span<const std::string_view> primitive_mesh_names() { return kNames; }

std::string primitive_mesh_list() {
    std::string out;
    for (std::string_view n : kNames) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

}  // namespace ish
