#pragma once
// Draws a WorldFrame with OpenGL: the static batches' parts, the instanced
// groups, the sky behind them, blob shadows, see-through groups and
// billboards; with "map" shadows, first the sun's shadow map. Owns the GPU
// copies of meshes (primitives and batch parts) and its shader programs.
// Needs a current GL context for its whole life.
#include "engine/render/GlMesh.h"
#include "engine/render/GlProgram.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/WorldFrame.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace ish {

class WorldPass {
public:
    WorldPass(TextureLibrary& textures, bool gles);
    ~WorldPass();
    WorldPass(const WorldPass&) = delete;
    WorldPass& operator=(const WorldPass&) = delete;

    // Clears the drawable area and draws the frame. Returns the draw calls made.
    int draw(const WorldFrame& frame);

    // Shadow map side in texels (square), used when the frame asks for one:
    // about 0.18 world units per texel over the 180-unit square it covers.
    int shadow_map_size = 1024;

private:
    struct BatchMesh {
        GlMesh mesh;
        uint64_t version = 0;
        uint64_t seen = 0;
    };
    const GlMesh& mesh_for(const Mesh* mesh);
    const GlMesh& mesh_for(const StaticBatch::Part& part);
    void bind_picture(std::string_view picture, bool* has_picture);
    int draw_shadow_map(const WorldFrame& frame, glm::mat4& shadow_matrix);
    void set_fog(const GlProgram& program, const WorldFrame& frame) const;
    void ensure_shadow_target();

    TextureLibrary& textures_;
    GlProgram mesh_program_, depth_program_, sky_program_, blob_program_, billboard_program_;
    std::unordered_map<const Mesh*, std::unique_ptr<GlMesh>> primitives_;
    std::unordered_map<uint64_t, BatchMesh> batches_;
    uint64_t frame_ = 0;
    unsigned int instance_buffer_ = 0;
    unsigned int shadow_instance_buffer_ = 0;
    unsigned int identity_buffer_ = 0;   // one MeshInstance with the identity matrix
    unsigned int empty_vao_ = 0;         // the sky's triangle has no attributes
    unsigned int quad_buffer_ = 0;       // two triangles with corners at ±1
    unsigned int blob_vao_ = 0, blob_buffer_ = 0;
    unsigned int billboard_vao_ = 0, billboard_buffer_ = 0;
    unsigned int shadow_fbo_ = 0, shadow_depth_ = 0;
    int shadow_size_made_ = 0;
};

}  // namespace ish
