/*
 * Keeps a mesh in GL buffers and draws many instances of it in one call. The constructor records
 * the per-vertex layout and marks locations 4 to 10 as per-instance, but their source is set only
 * in draw_instanced, so one mesh can read from different buffers and offsets. upload replaces the
 * data and sets the count and the indexed flag that choose the draw call.
 */
#include "engine/render/GlMesh.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <utility>

namespace ish {
namespace {

// With a buffer bound, GL takes the pointer argument as a byte offset into it.
const void* at(std::size_t offset) { return reinterpret_cast<const void*>(offset); }

}  // namespace

GlMesh::GlMesh() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // Must be bound before the attribute calls below, because each glVertexAttribPointer records
    // the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    constexpr auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE maps bytes to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(MeshVertex, colour)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(MeshVertex, emissive)));
    for (GLuint loc = 4; loc <= 10; ++loc) {
        glEnableVertexAttribArray(loc);
        // A divisor of 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
}

GlMesh::~GlMesh() {
    if (ebo_ != 0) glDeleteBuffers(1, &ebo_);
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
}

// The source is left with zero ids, so its destructor deletes nothing.
GlMesh::GlMesh(GlMesh&& other) noexcept
    : vao_(std::exchange(other.vao_, 0)),
      vbo_(std::exchange(other.vbo_, 0)),
      ebo_(std::exchange(other.ebo_, 0)),
      vertex_count_(other.vertex_count_),
      indexed_(other.indexed_) {}

GlMesh& GlMesh::operator=(GlMesh&& other) noexcept {
    // Without this check, self-assignment would delete the very buffers being kept.
    if (this != &other) {
        if (ebo_ != 0) glDeleteBuffers(1, &ebo_);
        if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
        if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
        vao_ = std::exchange(other.vao_, 0);
        vbo_ = std::exchange(other.vbo_, 0);
        ebo_ = std::exchange(other.ebo_, 0);
        vertex_count_ = other.vertex_count_;
        indexed_ = other.indexed_;
    }
    return *this;
}

void GlMesh::upload(const Mesh& mesh) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.empty() ? nullptr : mesh.vertices.data(), GL_STATIC_DRAW);
    // An upload without indices leaves an earlier element buffer allocated but unused; this flag
    // keeps the draw from reading it.
    indexed_ = !mesh.indices.empty();
    if (indexed_) {
        // The element buffer belongs to the vertex array's state.
        if (ebo_ == 0) glGenBuffers(1, &ebo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
    }
    // Unbinding keeps a later element buffer binding elsewhere from altering this vertex array.
    glBindVertexArray(0);
    vertex_count_ = static_cast<int>(indexed_ ? mesh.indices.size() : mesh.vertices.size());
}

void GlMesh::draw_instanced(unsigned int instance_buffer, std::size_t offset, int count) const {
    if (vertex_count_ == 0 || count <= 0) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    constexpr auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    for (GLuint c = 0; c < 4; ++c) {
        // A matrix fills four locations, one per column of 16 bytes: column 2 starts 32 bytes into
        // the model.
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, stride, at(offset + offsetof(MeshInstance, model) + c * sizeof(glm::vec4)));
    }
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, at(offset + offsetof(MeshInstance, colour)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(offset + offsetof(MeshInstance, emissive)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offset + offsetof(MeshInstance, uv)));
    if (indexed_) {
        // The null pointer means the start of the element buffer recorded in the vertex array.
        glDrawElementsInstanced(GL_TRIANGLES, vertex_count_, GL_UNSIGNED_INT, nullptr, count);
    } else {
        glDrawArraysInstanced(GL_TRIANGLES, 0, vertex_count_, count);
    }
}

}  // namespace ish
