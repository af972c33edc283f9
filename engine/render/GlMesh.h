#pragma once
// A mesh's vertices on the GPU and the vertex layout every mesh shader reads:
//   0 position (vec3)  1 uv (vec2)  2 colour (RGBA8)  3 emissive (RGBA8)
// and, per instance, from a separate buffer of MeshInstance:
//   4..7 model matrix columns  8 colour  9 emissive  10 uv scale (xy) and offset (zw)
// Needs a current GL context.
#include "engine/render/Mesh.h"

#include <glm/glm.hpp>

namespace ish {

struct MeshInstance {
    glm::mat4 model{1.0f};
    glm::vec4 colour{1.0f};
    glm::vec4 emissive{0.0f};
    glm::vec4 uv{1.0f, 1.0f, 0.0f, 0.0f};
};

class GlMesh {
public:
    GlMesh();
    explicit GlMesh(const Mesh& mesh) : GlMesh() { upload(mesh); }
    ~GlMesh();
    GlMesh(GlMesh&& other) noexcept;
    GlMesh& operator=(GlMesh&& other) noexcept;
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    // Replaces the vertices (and indices).
    void upload(const Mesh& mesh);
    // Draws `count` instances read from `instance_buffer` starting at byte `offset`.
    void draw_instanced(unsigned int instance_buffer, std::size_t offset, int count) const;
    // Corners drawn per instance (indices when indexed); 0 draws nothing.
    [[nodiscard]] int vertex_count() const { return vertex_count_; }

private:
    unsigned int vao_ = 0;
    unsigned int vbo_ = 0;
    unsigned int ebo_ = 0;
    int vertex_count_ = 0;
    bool indexed_ = false;
};

}  // namespace ish
