#pragma once
// Draws a WorldFrame with OpenGL: the static batches' parts, the instanced
// groups, the sky behind them, blob shadows, see-through groups and
// billboards; with "map" shadows, first the sun's shadow map of the static
// batches when the one it has no longer serves. Owns the GPU
// copies of meshes (primitives and batch parts) and its shader programs.
// Needs a current GL context for its whole life.
#include "engine/render/GlMesh.h"
#include "engine/render/GlProgram.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/WorldFrame.h"

#include <glm/glm.hpp>

#include <array>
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

    // Shadow map side in texels (square), used when the frame asks for one,
    // and the side in world units of the square of the world it covers:
    // about 0.16 world units per texel. The map is centred ahead of the
    // camera and drawn again once the camera's point of interest has left
    // the middle of that square (or the static world or the light changed),
    // so most frames only read it.
    int shadow_map_size = 1024;
    float shadow_map_span = 240.0f;
    // Times the map was drawn (for tests and figures).
    [[nodiscard]] int shadow_map_draws() const { return shadow_map_draws_; }

private:
    struct BatchMesh {
        GlMesh mesh;
        uint64_t version = 0;
        uint64_t seen = 0;
    };
    const GlMesh& mesh_for(const Mesh* mesh);
    const GlMesh& mesh_for(const StaticBatch::Part& part);
    void bind_picture(std::string_view picture, bool* has_picture);
    // The shader variants, built on first use (fog mode 0 to 3).
    const GlProgram& mesh_program(int fog_mode, bool shadow_map, bool lit);
    const GlProgram& blob_program(int fog_mode);
    const GlProgram& billboard_program(int fog_mode);
    const GlProgram& fog_program(std::array<GlProgram, 4>& programs, const char* name, std::string_view vertex,
                                 std::string_view fragment, int fog_mode);
    // Draws the map again when it no longer serves the frame; returns the draw calls.
    int update_shadow_map(const WorldFrame& frame);
    void set_fog(const GlProgram& program, const WorldFrame& frame) const;
    void ensure_shadow_target();

    TextureLibrary& textures_;
    bool gles_ = false;
    std::array<GlProgram, 16> mesh_programs_;  // by fog mode × 4 + shadow map × 2 + lit
    std::array<GlProgram, 4> blob_programs_, billboard_programs_;
    GlProgram depth_program_, sky_program_;
    std::unordered_map<const Mesh*, std::unique_ptr<GlMesh>> primitives_;
    std::unordered_map<uint64_t, BatchMesh> batches_;
    uint64_t frame_ = 0;
    unsigned int instance_buffer_ = 0;
    unsigned int identity_buffer_ = 0;   // one MeshInstance with the identity matrix
    unsigned int empty_vao_ = 0;         // the sky's triangle has no attributes
    unsigned int quad_buffer_ = 0;       // two triangles with corners at ±1
    unsigned int blob_vao_ = 0, blob_buffer_ = 0;
    unsigned int billboard_vao_ = 0, billboard_buffer_ = 0;
    unsigned int shadow_fbo_ = 0, shadow_depth_ = 0;
    int shadow_size_made_ = 0;
    // What the map in shadow_depth_ was drawn for.
    bool shadow_valid_ = false;
    glm::vec3 shadow_centre_{0.0f};
    glm::vec3 shadow_light_{0.0f};
    uint64_t shadow_signature_ = 0;
    float shadow_span_made_ = 0.0f;
    glm::mat4 shadow_matrix_{0.0f};
    int shadow_map_draws_ = 0;
};

}  // namespace ish
