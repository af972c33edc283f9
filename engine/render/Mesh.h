#pragma once
// A mesh as the renderer keeps it on the CPU side: flat-shaded triangles (the
// shader derives each face's normal from the face itself, so triangles may
// share corners), with the bounds used for frustum culling. Primitive meshes
// are built in code (Primitives.h) with three vertices of their own per
// triangle; a static batch merges many of them into one indexed mesh whose
// members share their corners (a box: 8 vertices instead of 36).
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace ish {

// One vertex: position in the mesh's space, picture coordinates, and two
// colours packed as RGBA8 (the surface colour multiplied with the material's,
// and the emitted colour added after lighting).
struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec2 uv{0.0f};
    uint32_t colour = 0xffffffffu;    // RGBA8, red in the lowest byte
    uint32_t emissive = 0x00000000u;  // RGBA8, alpha unused
};

// An axis-aligned box. An empty box has min > max.
struct Bounds {
    glm::vec3 min{1e30f};
    glm::vec3 max{-1e30f};

    [[nodiscard]] bool empty() const { return min.x > max.x; }
    void add(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void add(const Bounds& b) {
        if (b.empty()) return;
        add(b.min);
        add(b.max);
    }
    [[nodiscard]] glm::vec3 centre() const { return (min + max) * 0.5f; }
    [[nodiscard]] glm::vec3 extent() const { return (max - min) * 0.5f; }
    // The box around this box carried through `m` (exact for the corners).
    [[nodiscard]] Bounds transformed(const glm::mat4& m) const;
};

struct Mesh {
    // Without indices: three per triangle, counter-clockwise from outside.
    std::vector<MeshVertex> vertices;
    // When not empty: three per triangle, into `vertices`, counter-clockwise from outside.
    std::vector<uint32_t> indices;
    Bounds bounds;

    [[nodiscard]] std::size_t triangle_count() const { return (indices.empty() ? vertices.size() : indices.size()) / 3; }
    void add_triangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
        vertices.push_back(a);
        vertices.push_back(b);
        vertices.push_back(c);
        bounds.add(a.position);
        bounds.add(b.position);
        bounds.add(c.position);
    }
    void recompute_bounds();
};

// Packs a colour in 0..1 into RGBA8 (red in the lowest byte), clamped.
[[nodiscard]] uint32_t pack_rgba8(const glm::vec4& c);

}  // namespace ish
