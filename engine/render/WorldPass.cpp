/*
 * Draws a WorldFrame with OpenGL. draw first renews the shadow map if it is out of date, then lays
 * down opaque surfaces, sky, blob shadows, see-through surfaces and billboards; the later layers
 * blend over the earlier ones, so this order matters. Shader variants and GPU meshes are made on
 * first use and cached, and batch meshes that go undrawn for a while are dropped. The context must
 * be current from construction to destruction.
 */
#include "engine/render/WorldPass.h"

#include "engine/render/Frustum.h"
#include "engine/render/WorldShaders.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace ish {
namespace {

// With a buffer bound, glVertexAttribPointer takes a byte offset in the form of a pointer.
const void* at(std::size_t offset) { return reinterpret_cast<const void*>(offset); }

// A shader body with its variant's defines in front (after the version line
// that GlProgram adds); `fog` bodies get the fog function too.
std::string variant(std::string_view body, int fog_mode, bool with_fog, bool shadow_map = false, bool lit = false) {
    // The defines come first so that conditions in the fog function and the body can test them.
    // Fog 2 with a shadow map and a light gives FOG_MODE 2, SHADOW_MAP 1 and LIT 1.
    std::string out = "#define FOG_MODE " + std::to_string(fog_mode) + "\n#define SHADOW_MAP " +
                      (shadow_map ? "1" : "0") + "\n#define LIT " + (lit ? "1" : "0") + "\n";
    if (with_fog) out += shaders::kFog;
    out += body;
    return out;
}

// The number serves both as the shader's FOG_MODE and as an index into the program arrays, so it
// must stay within 0 to 3; 0 means no fog.
int fog_mode_number(const WorldFrame& f) {
    if (!f.fog) return 0;
    switch (f.fog_mode) {
        case FogMode::Linear: return 1;
        case FogMode::Exponential: return 2;
        case FogMode::ExponentialSquared: return 3;
    }
    return 0;
}

// Copied to the GPU as it stands: the members must match attributes 1 and 2 of blob_vao_ in type
// and size.
struct BlobInstance {
    glm::vec4 centre;  // xyz, opacity
    glm::vec2 radius;
};

// Feeds attributes 1 to 3 of billboard_vao_. A change here must be followed both in the
// constructor and in draw, which sets the same pointers again.
struct BillboardInstance {
    glm::vec4 position;  // xyz, size
    glm::vec4 colour;
    float rotation;      // radians
};

}  // namespace

// Only a reference to the texture library is kept, so the library must outlive the pass.
WorldPass::WorldPass(TextureLibrary& textures, bool gles) : textures_(textures), gles_(gles) {
    // The shader variants are built as frames first need them (a scene
    // uses two or three of the 24).
    depth_program_ = GlProgram("shadow depth", shaders::kDepthVertex, shaders::kDepthFragment, gles);
    sky_program_ = GlProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment, gles);
    sky_program_.use();
    // A program remembers its uniforms, so the texture unit needs setting only once.
    glUniform1i(sky_program_.uniform("u_picture"), 0);

    glGenBuffers(1, &instance_buffer_);
    glGenBuffers(1, &identity_buffer_);
    // Batch parts are already in world space, so they are all drawn with this one default instance
    // instead of one of their own.
    const MeshInstance identity;
    glBindBuffer(GL_ARRAY_BUFFER, identity_buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof identity, &identity, GL_STATIC_DRAW);
    // The core profile refuses to draw without a vertex array bound, even when no attribute is
    // read; the sky uses this one.
    glGenVertexArrays(1, &empty_vao_);

    // Two triangles covering -1 to 1 on both axes, shared by the blobs and the billboards as
    // attribute 0.
    const std::array<glm::vec2, 6> quad = {{{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}};
    glGenBuffers(1, &quad_buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad.data(), GL_STATIC_DRAW);

    glGenVertexArrays(1, &blob_vao_);
    glGenBuffers(1, &blob_buffer_);
    glBindVertexArray(blob_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_buffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), at(0));
    // Each attribute pointer remembers the buffer bound when it is set, so the instance buffer has
    // to be bound between attribute 0 and the ones that follow.
    glBindBuffer(GL_ARRAY_BUFFER, blob_buffer_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(BlobInstance), at(offsetof(BlobInstance, centre)));
    // A divisor of 1 moves on once per instance, while the corner in attribute 0 moves on with
    // each vertex.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(BlobInstance), at(offsetof(BlobInstance, radius)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &billboard_vao_);
    glGenBuffers(1, &billboard_buffer_);
    glBindVertexArray(billboard_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_buffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), at(0));
    glBindBuffer(GL_ARRAY_BUFFER, billboard_buffer_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance), at(offsetof(BillboardInstance, position)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance), at(offsetof(BillboardInstance, colour)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance), at(offsetof(BillboardInstance, rotation)));
    glVertexAttribDivisor(3, 1);
    // Leaves no vertex array bound, so that later attribute calls elsewhere cannot change this
    // one.
    glBindVertexArray(0);
}

WorldPass::~WorldPass() {
    primitives_.clear();
    batches_.clear();
    const unsigned int buffers[] = {instance_buffer_, identity_buffer_, quad_buffer_,
                                    blob_buffer_, billboard_buffer_};
    glDeleteBuffers(static_cast<GLsizei>(std::size(buffers)), buffers);
    const unsigned int arrays[] = {empty_vao_, blob_vao_, billboard_vao_};
    glDeleteVertexArrays(static_cast<GLsizei>(std::size(arrays)), arrays);
    // The shadow target exists only once some frame has asked for a shadow map; until then both
    // names are 0.
    if (shadow_fbo_ != 0) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_depth_ != 0) glDeleteTextures(1, &shadow_depth_);
}

// Four slots per fog mode: fog 2 with map and light is 2 × 4 + 2 + 1 = 11. Building a variant
// leaves it in use but finding one does not, so callers call use() themselves.
const GlProgram& WorldPass::mesh_program(int fog_mode, bool shadow_map, bool lit) {
    GlProgram& p = mesh_programs_[static_cast<std::size_t>(fog_mode * 4 + (shadow_map ? 2 : 0) + (lit ? 1 : 0))];
    if (!p.valid()) {
        p = GlProgram("mesh", variant(shaders::kMeshVertex, fog_mode, false, shadow_map, lit),
                      variant(shaders::kMeshFragment, fog_mode, true, shadow_map, lit), gles_);
        p.use();
        glUniform1i(p.uniform("u_picture"), 0);
        // Unit 1 is where draw binds the shadow depth texture; the two must agree.
        if (shadow_map) glUniform1i(p.uniform("u_shadow_map"), 1);
    }
    return p;
}

// Builds and caches one program per fog mode for the kinds that have no shadow or light variants.
const GlProgram& WorldPass::fog_program(std::array<GlProgram, 4>& programs, const char* name,
                                        std::string_view vertex, std::string_view fragment, int fog_mode) {
    GlProgram& p = programs[static_cast<std::size_t>(fog_mode)];
    if (!p.valid()) p = GlProgram(name, variant(vertex, fog_mode, false), variant(fragment, fog_mode, true), gles_);
    return p;
}

const GlProgram& WorldPass::blob_program(int fog_mode) {
    return fog_program(blob_programs_, "blob shadow", shaders::kBlobVertex, shaders::kBlobFragment, fog_mode);
}

const GlProgram& WorldPass::billboard_program(int fog_mode) {
    return fog_program(billboard_programs_, "billboard", shaders::kBillboardVertex, shaders::kBillboardFragment,
                       fog_mode);
}

// Keyed by the mesh's address and uploaded once, then kept as long as the pass. A mesh drawn this
// way must keep its address, and later changes to its data are not picked up.
const GlMesh& WorldPass::mesh_for(const Mesh* mesh) {
    auto& slot = primitives_[mesh];
    if (!slot) slot = std::make_unique<GlMesh>(*mesh);
    return *slot;
}

// Keyed by the part's id. The data is uploaded again only when the version differs from the one
// held, so a batch that changes a part must change its version too.
const GlMesh& WorldPass::mesh_for(const StaticBatch::Part& part) {
    auto [it, fresh] = batches_.try_emplace(part.id);
    BatchMesh& b = it->second;
    if (fresh || b.version != part.version) {
        b.mesh.upload(part.mesh);
        b.version = part.version;
    }
    // Marks the copy as used in this frame; the sweep at the end of draw goes by this number.
    b.seen = frame_;
    return b.mesh;
}

// With no texture found, plain white is bound, so the sampler still has something valid to read.
void WorldPass::bind_picture(std::string_view picture, bool* has_picture) {
    const GlTexture* t = textures_.get(picture);
    *has_picture = t != nullptr;
    (t != nullptr ? *t : textures_.white()).bind(0);
}

// Sets uniforms on the program in use, so `program` must have been made current first.
void WorldPass::set_fog(const GlProgram& program, const WorldFrame& f) const {
    glUniform4fv(program.uniform("u_fog_colour"), 1, glm::value_ptr(f.fog_colour));
    if (fog_mode_number(f) == 1) {
        // Stores the range so that distance × scale + offset runs from 0 at the start to 1 at the
        // end. Start 20 and end 120 give 0.01 and -0.2, so a distance of 70 gives 0.5.
        const float scale = 1.0f / std::max(f.fog_end - f.fog_start, 0.001f);
        glUniform2f(program.uniform("u_fog"), scale, -f.fog_start * scale);
    } else {
        glUniform2f(program.uniform("u_fog"), f.fog_density, 0.0f);
    }
    glUniform3fv(program.uniform("u_camera_position"), 1, glm::value_ptr(f.camera_position));
}

// Makes the depth texture and its framebuffer on first use, and gives the same texture new storage
// when the requested size changes.
void WorldPass::ensure_shadow_target() {
    const int size = std::clamp(shadow_map_size, 256, 8192);
    if (shadow_fbo_ != 0 && shadow_size_made_ == size) return;
    if (shadow_depth_ == 0) glGenTextures(1, &shadow_depth_);
    glBindTexture(GL_TEXTURE_2D, shadow_depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of a depth comparison instead of the depth; with linear
    // filtering neighbouring results can be blended, which softens the edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (shadow_fbo_ == 0) glGenFramebuffers(1, &shadow_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_depth_, 0);
    // The framebuffer has no colour attachment, so colour writing and reading are switched off for
    // it. glDrawBuffers is used because OpenGL ES has no glDrawBuffer.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadow_size_made_ = size;
}

// Returns the number of draw calls made, which is 0 when the existing map still serves.
int WorldPass::update_shadow_map(const WorldFrame& f) {
    ensure_shadow_target();
    const float span = std::clamp(shadow_map_span, 40.0f, 4000.0f);
    const float half = span * 0.5f;
    // The point of interest: ahead of the camera along its view, on the
    // ground, so a camera looking down from the air still has the map
    // under what it sees.
    const glm::vec3 forward = glm::normalize(glm::vec3(glm::inverse(f.view) * glm::vec4(0, 0, -1, 0)));
    // With a span of 200, half is 100 and the focus lies 35 units ahead of the camera before it is
    // put down to height 0.
    glm::vec3 focus = f.camera_position + forward * (half * 0.35f);
    focus.y = 0.0f;
    const glm::vec3 dir = glm::normalize(f.light_direction);
    const glm::vec2 moved(focus.x - shadow_centre_.x, focus.z - shadow_centre_.z);
    // The focus may drift by 40 % of the half span before the map is drawn again. With a span of
    // 200 that is 40 units, which leaves at least 60 units of map on the side the camera moved to.
    const bool still_good = shadow_valid_ && shadow_signature_ == f.static_signature && shadow_span_made_ == span &&
                            glm::length(dir - shadow_light_) < 1e-4f && glm::length(moved) < half * 0.4f;
    if (still_good) return 0;
    shadow_valid_ = true;
    shadow_centre_ = focus;
    shadow_light_ = dir;
    shadow_signature_ = f.static_signature;
    shadow_span_made_ = span;
    ++shadow_map_draws_;

    // An orthographic view along the light over the square around the focus.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const float depth = 800.0f;
    // The light's eye stands 400 units back from the focus, so casters up to 400 units on either
    // side of it along the light are caught. `up` switches to the z axis for a nearly vertical
    // light, because lookAt cannot build its axes from two parallel vectors.
    const glm::mat4 light_view = glm::lookAt(focus - dir * (depth * 0.5f), focus, up);
    const glm::mat4 light_projection = glm::ortho(-half, half, -half, half, 0.0f, depth);
    const glm::mat4 light_vp = light_projection * light_view;
    // Clip → texture space, with a small depth bias against self-shadowing.
    const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.5f, 0.5f - 0.0008f)) *
                           glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    // Scales first and then shifts, so that -1 to 1 becomes 0 to 1. The 0.0008 taken off the depth
    // is a share of the 800 unit range, about 0.64 world units along the light.
    shadow_matrix_ = bias * light_vp;

    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_made_, shadow_size_made_);
    // glClear leaves the depth alone while depth writing is off, so this has to come before it.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);  // both sides: thin and open shapes still cast
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more so on steep surfaces, on top of the bias
    // in shadow_matrix_.
    glPolygonOffset(1.5f, 3.0f);
    depth_program_.use();
    glUniformMatrix4fv(depth_program_.uniform("u_view_projection"), 1, GL_FALSE, glm::value_ptr(light_vp));
    int calls = 0;
    // Only what lies in the shadow map's box can cast into it.
    const Frustum light_volume(light_vp);
    for (const StaticBatch::Part* part : f.shadow_parts) {
        if (!light_volume.intersects(part->mesh.bounds)) continue;
        // Also marks the part as used, even when the camera does not see it.
        const GlMesh& m = mesh_for(*part);
        if (m.vertex_count() == 0) continue;
        m.draw_instanced(identity_buffer_, 0, 1);
        ++calls;
    }
    // The offset must not carry over into the world drawn next.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return calls;
}

// Returns the number of draw calls, those for the shadow map included. It sets the states it
// depends on itself, so other drawing between frames may change them.
int WorldPass::draw(const WorldFrame& f) {
    ++frame_;
    int calls = 0;
    const bool map = f.has_camera && f.lit && f.shadows == ShadowMode::Map;
    // Comes before the viewport is set, because drawing the map changes both the viewport and the
    // bound framebuffer.
    if (map) calls += update_shadow_map(f);
    const int fog = fog_mode_number(f);

    glViewport(0, 0, f.viewport.x, f.viewport.y);
    // Clearing obeys the scissor box and the colour and depth masks, so they are reset before
    // glClear.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const glm::vec4 clear = f.has_camera && f.clear_with_sky ? f.sky_horizon : f.clear_colour;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera there are no matrices to draw with; the screen is still cleared to the
    // plain colour.
    if (!f.has_camera) return calls;

    // Opaque world.
    const GlProgram& mesh_program = this->mesh_program(fog, map, f.lit);
    mesh_program.use();
    glUniformMatrix4fv(mesh_program.uniform("u_view_projection"), 1, GL_FALSE, glm::value_ptr(f.view_projection));
    if (map) {
        glUniformMatrix4fv(mesh_program.uniform("u_shadow_matrix"), 1, GL_FALSE, glm::value_ptr(shadow_matrix_));
        glUniform1f(mesh_program.uniform("u_shadow_strength"), f.shadow_strength);
    }
    glUniform3fv(mesh_program.uniform("u_light_direction"), 1, glm::value_ptr(f.light_direction));
    glUniform3fv(mesh_program.uniform("u_light_colour"), 1, glm::value_ptr(f.light_colour));
    glUniform3fv(mesh_program.uniform("u_ambient"), 1, glm::value_ptr(f.ambient));
    set_fog(mesh_program, f);
    glActiveTexture(GL_TEXTURE1);
    // The texture stays on unit 1 for the see-through groups further down as well.
    glBindTexture(GL_TEXTURE_2D, map ? shadow_depth_ : 0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    const int has_picture_loc = mesh_program.uniform("u_has_picture");
    if (!f.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
        // One upload holds the instances of all groups, opaque and see-through; each group later
        // reads its own stretch. Replacing the whole store lets the driver hand out fresh memory
        // instead of waiting for the last frame.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.instances.size() * sizeof(MeshInstance)),
                     f.instances.data(), GL_STREAM_DRAW);
    }
    for (const StaticBatch::Part* part : f.batch_parts) {
        const GlMesh& m = mesh_for(*part);
        if (m.vertex_count() == 0) continue;
        bool has = false;
        bind_picture(part->picture, &has);
        glUniform1i(has_picture_loc, has ? 1 : 0);
        m.draw_instanced(identity_buffer_, 0, 1);
        ++calls;
    }
    // Used for opaque and see-through groups alike. It needs mesh_program in use, since
    // has_picture_loc belongs to that program.
    auto draw_group = [&](const DrawGroup& g) {
        bool has = false;
        bind_picture(g.picture, &has);
        glUniform1i(has_picture_loc, has ? 1 : 0);
        // A mirrored matrix turns the winding round; without the switch, culling would remove the
        // faces towards the camera and keep the far ones.
        glFrontFace(g.mirrored ? GL_CW : GL_CCW);
        // The offset is in bytes: a group with first = 3 starts three MeshInstance sizes into the
        // buffer.
        mesh_for(g.mesh).draw_instanced(instance_buffer_, g.first * sizeof(MeshInstance), g.count);
        ++calls;
    };
    for (const DrawGroup& g : f.groups) {
        if (!g.transparent) draw_group(g);
    }
    // The last group may have been a mirrored one.
    glFrontFace(GL_CCW);

    // Sky behind everything drawn so far.
    if (f.clear_with_sky) {
        // Lets a depth equal to the cleared value pass, which GL_LESS would reject. Drawing the
        // sky after the opaque world spares shading it where something already stands in front.
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        sky_program_.use();
        const glm::mat4 inverse_projection = glm::inverse(f.projection);
        // Keeping only the 3 × 3 part drops the camera's position, so the sky turns with the view
        // but does not shift as the camera moves.
        const glm::mat3 view_to_world = glm::mat3(glm::inverse(f.view));
        glUniformMatrix4fv(sky_program_.uniform("u_inverse_projection"), 1, GL_FALSE, glm::value_ptr(inverse_projection));
        glUniformMatrix3fv(sky_program_.uniform("u_view_to_world"), 1, GL_FALSE, glm::value_ptr(view_to_world));
        glUniform3fv(sky_program_.uniform("u_top"), 1, glm::value_ptr(glm::vec3(f.sky_top)));
        glUniform3fv(sky_program_.uniform("u_horizon"), 1, glm::value_ptr(glm::vec3(f.sky_horizon)));
        glUniform3fv(sky_program_.uniform("u_ground"), 1, glm::value_ptr(glm::vec3(f.sky_ground)));
        glUniform3fv(sky_program_.uniform("u_tint"), 1, glm::value_ptr(glm::vec3(f.sky_tint)));
        const GlTexture* picture = textures_.get(f.sky_picture, true);
        glUniform1i(sky_program_.uniform("u_has_picture"), picture != nullptr ? 1 : 0);
        (picture != nullptr ? *picture : textures_.white()).bind(0);
        glUniform1f(sky_program_.uniform("u_rotation"), glm::radians(f.sky_rotation));
        glUniform1i(sky_program_.uniform("u_sun"), f.lit ? 1 : 0);
        // Points from the ground to the sun, the reverse of the light's travel: light going (0,
        // -1, 0) has its sun at (0, 1, 0).
        glUniform3fv(sky_program_.uniform("u_sun_direction"), 1, glm::value_ptr(-f.light_direction));
        glUniform3fv(sky_program_.uniform("u_sun_colour"), 1, glm::value_ptr(f.light_colour));
        glBindVertexArray(empty_vao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++calls;
        glDepthFunc(GL_LESS);
    }

    // Blob shadows, darkening the ground.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended layers are tested against the depth but do not write it, so that one soft surface
    // cannot cut out another drawn after it.
    glDepthMask(GL_FALSE);
    if (!f.blobs.empty()) {
        std::vector<BlobInstance> blobs;
        blobs.reserve(f.blobs.size());
        for (const BlobShadow& b : f.blobs) blobs.push_back({glm::vec4(b.centre, b.opacity), b.radius});
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The discs lie exactly at ground height; pulling them a little towards the viewer keeps
        // them from flickering against it.
        glPolygonOffset(-1.0f, -4.0f);
        const GlProgram& blob = blob_program(fog);
        blob.use();
        glUniformMatrix4fv(blob.uniform("u_view_projection"), 1, GL_FALSE, glm::value_ptr(f.view_projection));
        set_fog(blob, f);
        glBindBuffer(GL_ARRAY_BUFFER, blob_buffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs.size() * sizeof(BlobInstance)), blobs.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(blob_vao_);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(blobs.size()));
        ++calls;
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // See-through surfaces, far to near.
    bool any_transparent = false;
    for (const DrawGroup& g : f.groups) any_transparent = any_transparent || g.transparent;
    if (any_transparent) {
        // The sky or the blobs may have changed the program and the culling. The uniforms set for
        // the opaque world are still held by this program and need no second upload.
        mesh_program.use();
        glEnable(GL_CULL_FACE);
        for (const DrawGroup& g : f.groups) {
            if (g.transparent) draw_group(g);
        }
        glFrontFace(GL_CCW);
    }

    // Billboards: the covering ones (already far to near), then the additive ones.
    if (!f.billboards.empty()) {
        std::vector<BillboardInstance> quads;
        quads.reserve(f.billboards.size());
        // Starts at the end, which means no additive billboards. Three covering ones followed by
        // two additive give 3, hence the ranges (0, 3) and (3, 2).
        std::size_t additive_from = f.billboards.size();
        for (std::size_t i = 0; i < f.billboards.size(); ++i) {
            const Billboard& b = f.billboards[i];
            if (b.additive && additive_from == f.billboards.size()) additive_from = i;
            quads.push_back({glm::vec4(b.position, b.size), b.colour, glm::radians(b.rotation)});
        }
        glDisable(GL_CULL_FACE);
        const GlProgram& billboard = billboard_program(fog);
        billboard.use();
        glUniformMatrix4fv(billboard.uniform("u_view_projection"), 1, GL_FALSE, glm::value_ptr(f.view_projection));
        glUniform3fv(billboard.uniform("u_camera_right"), 1, glm::value_ptr(f.camera_right));
        glUniform3fv(billboard.uniform("u_camera_up"), 1, glm::value_ptr(f.camera_up));
        set_fog(billboard, f);
        glBindBuffer(GL_ARRAY_BUFFER, billboard_buffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(BillboardInstance)), quads.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(billboard_vao_);
        // Neither OpenGL 3.3 nor ES 3.0 can start at a given instance, so the pointers are moved
        // instead. The vertex array keeps them from the last call, which is why they are set even
        // for first = 0. billboard_buffer_ must be bound.
        auto draw_range = [&](std::size_t first, std::size_t count) {
            if (count == 0) return;
            // The instance attributes start at `first`.
            const std::size_t base = first * sizeof(BillboardInstance);
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance),
                                  at(base + offsetof(BillboardInstance, position)));
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance),
                                  at(base + offsetof(BillboardInstance, colour)));
            glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(BillboardInstance),
                                  at(base + offsetof(BillboardInstance, rotation)));
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(count));
            ++calls;
        };
        const int additive_loc = billboard.uniform("u_additive");
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUniform1i(additive_loc, 0);
        draw_range(0, additive_from);
        // Adds the colour, weighted by its alpha, to what is there without dimming it, so
        // overlapping spots grow brighter in whatever order they come.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glUniform1i(additive_loc, 1);
        draw_range(additive_from, quads.size() - additive_from);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    // Puts depth writing back on, without which a later depth clear would do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);

    // GPU copies of batch parts that no batch holds any more go.
    if (frame_ % 60 == 0) {
        // Goes by last use: a copy is dropped at the first sweep more than 120 frames after it was
        // drawn, that is 121 to 180 frames later. A part that was only out of view goes too, and
        // mesh_for uploads it again when it returns.
        for (auto it = batches_.begin(); it != batches_.end();) {
            // erase returns the next entry, so the loop must not step on by itself after a
            // removal.
            it = frame_ - it->second.seen > 120 ? batches_.erase(it) : std::next(it);
        }
    }
    return calls;
}

}  // namespace ish
