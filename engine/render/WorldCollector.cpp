/*
 * Turns the running scene into one WorldFrame without touching the GPU. collect copies the look
 * and the main light, then the camera, and tests the static batches' cells and the loose renderers
 * against its frustum. A change in the static parts makes rebuild_ground refill the ground index,
 * which lives on between frames. Blob shadows come after the renderer loop because ground_height
 * needs the finished index and this frame's planes. Particles come last and are ordered for
 * blending.
 */
#include "engine/render/WorldCollector.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/LiveList.h"
#include "engine/render/MeshRenderer.h"
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ish {
namespace {

// Packs two cell numbers into one key, cx in the upper half and cz in the lower. Going through
// uint32_t keeps a negative cz from spreading its sign bits over cx: (1, -1) gives
// 0x00000001FFFFFFFF.
int64_t cell_key(int cx, int cz) { return (static_cast<int64_t>(cx) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(cz)); }

// Layers outside 0 to 31 have no bit in the mask and count as drawn; testing them first also
// avoids an undefined shift. With mask 5 (binary 101), layers 0 and 2 are drawn and layer 1 is
// not.
bool layer_drawn(int mask, int layer) { return layer < 0 || layer > 31 || ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0; }

}  // namespace

// Without a main camera this stops after the look and the light, so the ground index and planes_
// keep what the last frame with a camera gave them.
void WorldCollector::collect(WorldFrame& out, glm::ivec2 viewport) {
    // A window of zero height would make the aspect ratio divide by zero, so 0 × 0 becomes 1 × 1.
    const glm::ivec2 vp = glm::max(viewport, glm::ivec2(1));
    out = WorldFrame{};
    out.viewport = vp;

    // The look: sky, fog, shadows.
    const RenderSettings& settings = RenderSettings::current();
    out.sky_top = settings.sky_top;
    out.sky_horizon = settings.sky_horizon;
    out.sky_ground = settings.sky_ground;
    out.sky_tint = settings.skybox.colour;
    out.sky_picture = settings.skybox.picture;
    out.sky_rotation = settings.skybox.get_float("_Rotation", 0.0f);
    out.fog = settings.fog;
    out.fog_mode = settings.fog_mode_value();
    out.fog_colour = settings.fog_colour;
    out.fog_density = std::max(settings.fog_density, 0.0f);
    out.fog_start = settings.fog_start;
    // Keeps the linear fog range above zero, since the range is divided by later: a start of 50
    // with an end of 20 gives an end of 50.001.
    out.fog_end = std::max(settings.fog_end, settings.fog_start + 1e-3f);
    out.shadows = settings.shadow_mode_value();

    if (Light* light = Light::main()) {
        out.lit = true;
        out.light_direction = light->direction();
        out.light_colour = glm::vec3(light->colour) * std::max(light->intensity, 0.0f);
        out.ambient = glm::vec3(light->ambient);
        out.shadow_strength = std::clamp(light->shadow_strength, 0.0f, 1.0f);
    } else {
        // Without a light there is no direction or strength to cast with, whatever the settings
        // ask for.
        out.shadows = ShadowMode::None;
    }

    Camera* camera = Camera::main();
    if (camera == nullptr) return;
    out.has_camera = true;
    const float aspect = static_cast<float>(vp.x) / static_cast<float>(vp.y);
    out.view = camera->view_matrix();
    out.projection = camera->projection_matrix(aspect);
    out.view_projection = out.projection * out.view;
    const Transform& ct = camera->transform();
    out.camera_position = ct.position();
    out.camera_right = ct.right();
    out.camera_up = ct.up();
    out.near_clip = camera->near_clip;
    out.far_clip = camera->far_clip;
    out.clear_with_sky = camera->clear_with_sky;
    out.clear_colour = camera->clear_colour;
    const int mask = camera->culling_mask;
    const Frustum frustum(out.view_projection);

    // Static batches: whole cells in or out. Visible cells are drawn near to
    // far so that the depth test spares the software rasteriser most of the
    // hidden surfaces; broad cells (ground slabs) go last for the same reason.
    uint64_t signature = 1469598103934665603ull;
    visible_cells_.clear();
    LiveList<StaticBatch>::instance().for_each([&](StaticBatch& batch) {
        // Switching a batch off takes its parts out of the signature, which in turn makes the
        // ground index be rebuilt.
        if (!batch.is_active_and_enabled() || !batch.built()) return;
        // Runs before cells() is read, so the ids and versions hashed below are the ones after the
        // refresh.
        batch.refresh();
        const bool drawn_layer = layer_drawn(mask, batch.object().layer());
        for (const StaticBatch::Cell& cell : batch.cells()) {
            for (const StaticBatch::Part& part : cell.parts) {
                // Xor, then multiply, so the order of the parts counts as well as their ids and
                // versions. The hash takes in parts on layers the camera does not draw, so the
                // ground index does not depend on the culling mask.
                signature = (signature ^ part.id ^ (part.version << 20)) * 1099511628211ull;
                // Added before the frustum test: a building outside the view can still throw its
                // shadow into it. The frame keeps pointers into the batch, so the cells must stay
                // as they are until the frame is drawn.
                if (drawn_layer && out.shadows == ShadowMode::Map) out.shadow_parts.push_back(&part);
            }
            if (cell.parts.empty() || !drawn_layer) continue;
            if (!frustum.intersects(cell.bounds)) {
                ++out.stats.batch_cells_culled;
                continue;
            }
            ++out.stats.batch_cells_drawn;
            // The point of the box closest to the camera, or the camera's own position when it is
            // inside, which gives distance 0. With the camera at x = 0 and a box from 10 to 20,
            // the nearest x is 10.
            const glm::vec3 nearest = glm::clamp(out.camera_position, cell.bounds.min, cell.bounds.max);
            const float distance = glm::length(nearest - out.camera_position);
            visible_cells_.push_back({cell.broad ? 1e30f : distance, &cell});
        }
    });
    std::stable_sort(visible_cells_.begin(), visible_cells_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, cell] : visible_cells_) {
        for (const StaticBatch::Part& part : cell->parts) out.batch_parts.push_back(&part);
    }
    out.static_signature = signature;
    // Indexing every batch member is too much work for each frame, so it is done only when a part
    // came, went or changed.
    if (signature != ground_signature_) {
        ground_signature_ = signature;
        rebuild_ground();
    }

    // Renderers drawn on their own.
    opaque_.clear();
    transparent_.clear();
    planes_.clear();
    scratch_.clear();
    // With a shadow map only the static batches cast into it; what draws on
    // its own (it may move) casts a blob.
    const bool blobs = out.shadows == ShadowMode::Blob || out.shadows == ShadowMode::Map;
    LiveList<MeshRenderer>::instance().for_each([&](MeshRenderer& r) {
        // A renderer held by a batch is already drawn with the batch's cells; going on would draw
        // it twice.
        if (r.batch().get() != nullptr) return;
        if (!r.is_active_and_enabled() || !layer_drawn(mask, r.object().layer())) return;
        const Mesh* mesh = r.mesh_data();
        if (mesh == nullptr) return;
        const glm::mat4& world = r.transform().world_matrix();
        const Bounds box = mesh->bounds.transformed(world);
        const Material& mat = r.first_material();
        // The determinant is negative when an odd number of axes is flipped: scale (-1, 1, 1) is
        // mirrored, while (-1, -1, 1) amounts to a rotation and is not.
        Pending p{mesh, mat.picture, glm::determinant(glm::mat3(world)) < 0.0f, 0.0f, {}};
        p.instance.model = world;
        p.instance.colour = mat.colour;
        p.instance.emissive = glm::vec4(glm::vec3(mat.emissive), mat.glow_mask ? 1.0f : 0.0f);
        glm::vec2 tiling = mat.tiling;
        if (mat.world_tiling) {
            // Drawn alone the faces are not told apart: the horizontal size
            // scales u, the height scales v.
            const float across = std::max(glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[2])));
            // The length of a matrix column is the scale along that axis. Scale (4, 3, 2) with
            // tiling (1, 1) gives across = 4 and a tiling of (4, 3).
            tiling *= glm::vec2(across, glm::length(glm::vec3(world[1])));
        }
        p.instance.uv = glm::vec4(tiling, 0.0f, 0.0f);
        const bool is_plane = r.mesh == "plane";
        const bool broad = box.max.x - box.min.x >= kBroad && box.max.z - box.min.z >= kBroad;
        // Recorded before culling, because ground outside the view may still lie under a visible
        // object.
        if (is_plane || broad) planes_.push_back(box);
        if (!frustum.intersects(box)) {
            ++out.stats.renderers_culled;
            return;
        }
        ++out.stats.renderers_drawn;
        // Only the box is kept for now: planes_ is still being filled, and a shadow looked up here
        // could miss ground that comes later in the list. Flat and broad forms are ground
        // themselves and cast no blob.
        if (blobs && r.cast_shadows && !is_plane && !broad && r.mesh != "quad") scratch_.push_back(box);
        if (mat.transparent()) {
            p.distance = glm::length(box.centre() - out.camera_position);
            transparent_.push_back(p);
        } else {
            opaque_.push_back(p);
        }
    });

    // Merges an item only with the group just before it, so the input order decides how many draw
    // calls result: A, A, B, A makes three groups. Testing `transparent` keeps the first
    // see-through item out of the last opaque group even when mesh and picture match.
    auto group_up = [](std::vector<Pending>& items, std::vector<MeshInstance>& instances, std::vector<DrawGroup>& groups,
                       bool transparent) {
        for (const Pending& p : items) {
            // The size is read before the instance is pushed, so it is the index that instance
            // will get.
            DrawGroup key{p.mesh, p.picture, transparent, p.mirrored, instances.size(), 1};
            if (!groups.empty()) {
                DrawGroup& last = groups.back();
                if (last.mesh == key.mesh && last.picture == key.picture && last.mirrored == key.mirrored &&
                    last.transparent == transparent) {
                    ++last.count;
                    instances.push_back(p.instance);
                    continue;
                }
            }
            groups.push_back(key);
            instances.push_back(p.instance);
        }
    };
    // Orders meshes by address. That order means nothing in itself; it only brings equal ones
    // together, and the depth test settles what is visible.
    auto opaque_order = [](const Pending& a, const Pending& b) {
        return std::tie(a.mesh, a.picture, a.mirrored) < std::tie(b.mesh, b.picture, b.mirrored);
    };
    std::stable_sort(opaque_.begin(), opaque_.end(), opaque_order);
    // Blending needs far before near, so here only neighbours in depth that happen to match share
    // a draw call.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Pending& a, const Pending& b) { return a.distance > b.distance; });
    group_up(opaque_, out.instances, out.groups, false);
    group_up(transparent_, out.instances, out.groups, true);

    for (const Bounds& box : scratch_) collect_blob(out, box);
    out.stats.blobs = static_cast<int>(out.blobs.size());
    collect_particles(out, frustum, mask);
}

// Additive spots go straight into out.billboards while covering ones wait in covering_ with their
// distance; the two are joined at the end.
void WorldCollector::collect_particles(WorldFrame& out, const Frustum& frustum, int mask) {
    covering_.clear();
    std::size_t additive = 0;
    for (const ParticleSystem* system : ParticleSystem::active_systems()) {
        if (!layer_drawn(mask, system->object().layer())) continue;
        const auto views = system->particles();
        for (const ParticleBatch& batch : system->batches()) {
            const bool adds = batch.blend == ParticleBlend::Additive;
            // The range is also cut at the end of the views: first 10 and count 5 with 12 views
            // reads only 10 and 11.
            for (std::size_t i = batch.first; i < batch.first + batch.count && i < views.size(); ++i) {
                const ParticleView& p = views[i];
                if (p.colour.a <= 0.0f || p.size <= 0.0f) continue;
                Bounds box;
                // A cube of side `size` holds the round spot whichever way the square faces.
                box.add(p.position - glm::vec3(p.size * 0.5f));
                box.add(p.position + glm::vec3(p.size * 0.5f));
                if (!frustum.intersects(box)) continue;
                Billboard b;
                b.position = p.position;
                b.size = p.size;
                b.colour = p.colour;
                b.additive = adds;
                if (adds) {
                    out.billboards.push_back(b);
                    ++additive;
                } else {
                    covering_.emplace_back(glm::length(p.position - out.camera_position), b);
                }
            }
        }
    }
    // Covering spots blend over what is behind them: far ones first. Additive
    // ones add up the same in any order and go last.
    std::stable_sort(covering_.begin(), covering_.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Billboard> ordered;
    ordered.reserve(covering_.size() + additive);
    for (const auto& [distance, b] : covering_) ordered.push_back(b);
    // Copies the additive spots behind the sorted ones before the list is replaced.
    // WorldPass::draw relies on there being one boundary between the two kinds.
    ordered.insert(ordered.end(), out.billboards.begin(), out.billboards.end());
    out.billboards = std::move(ordered);
    out.stats.billboards = static_cast<int>(out.billboards.size());
}

// Puts a copy of each member's box into every cell it touches, so that a query has to look in one
// cell only.
void WorldCollector::rebuild_ground() {
    ground_cells_.clear();
    huge_.clear();
    std::vector<Bounds> members;
    LiveList<StaticBatch>::instance().for_each([&](StaticBatch& batch) {
        if (batch.is_active_and_enabled()) batch.collect_member_bounds(members);
    });
    for (const Bounds& b : members) {
        // floor, not a plain cast, keeps cells even across zero: a box from x = -3 to 20 covers
        // cells -1 to 1, where a cast would start at 0.
        const int x0 = static_cast<int>(std::floor(b.min.x / kGroundCell));
        const int x1 = static_cast<int>(std::floor(b.max.x / kGroundCell));
        const int z0 = static_cast<int>(std::floor(b.min.z / kGroundCell));
        const int z1 = static_cast<int>(std::floor(b.max.z / kGroundCell));
        // A huge member (a ground slab under a whole district) goes in at most
        // 64 × 64 cells; beyond that it is looked at for every query.
        if ((x1 - x0) > 64 || (z1 - z0) > 64) {
            huge_.push_back(b);
            continue;
        }
        for (int cx = x0; cx <= x1; ++cx) {
            for (int cz = z0; cz <= z1; ++cz) ground_cells_[cell_key(cx, cz)].push_back(b);
        }
    }
}

std::optional<float> WorldCollector::ground_height(float x, float z, float bottom) const {
    // Lets an object sunk slightly into its ground still find it: with bottom at 1.0 a surface at
    // 1.2 counts and one at 1.3 does not.
    const float tolerance = 0.25f;
    float best = -1e30f;
    auto consider = [&](const Bounds& b) {
        if (x < b.min.x || x > b.max.x || z < b.min.z || z > b.max.z) return;
        if (b.max.y > bottom + tolerance) return;
        best = std::max(best, b.max.y);
    };
    // The cell must be worked out exactly as in rebuild_ground, or boxes are looked for in the
    // wrong place.
    const auto it = ground_cells_.find(cell_key(static_cast<int>(std::floor(x / kGroundCell)),
                                                static_cast<int>(std::floor(z / kGroundCell))));
    if (it != ground_cells_.end()) {
        for (const Bounds& b : it->second) consider(b);
    }
    for (const Bounds& b : huge_) consider(b);
    for (const Bounds& b : planes_) consider(b);
    // Still at the starting value, so no surface qualified; the looser limit avoids comparing
    // floats for equality.
    if (best <= -1e29f) return std::nullopt;
    return best;
}

void WorldCollector::collect_blob(WorldFrame& out, const Bounds& box) {
    const glm::vec3 c = box.centre();
    const glm::vec3 e = box.extent();
    // Very large forms (a whole building) make no sense as a disc.
    if (e.x > 30.0f || e.z > 30.0f) return;
    // Only the point under the box's centre is looked up, so an object whose centre hangs over an
    // edge gets the lower ground or no blob.
    const std::optional<float> below = ground_height(c.x, c.z, box.min.y);
    if (!below) return;
    const float ground = *below;
    const float height = box.min.y - ground;
    // The same limit as the tolerance in ground_height; the two belong together.
    if (height < -0.25f) return;  // below the ground it would land on
    const float footprint = std::max(e.x, e.z);
    const float reach = 3.0f + 3.0f * footprint;  // heights beyond this cast nothing
    // With footprint 1 the reach is 6, so at height 3 the fade is 0.5. At shadow strength 0.5 the
    // opacity is 0.5 × 0.85 × 0.5, about 0.21.
    const float fade = std::clamp(1.0f - std::max(height, 0.0f) / reach, 0.0f, 1.0f);
    const float opacity = out.shadow_strength * 0.85f * fade;
    if (opacity < 0.02f) return;
    BlobShadow b;
    b.centre = {c.x, ground, c.z};
    // The disc widens as it fades, from 1.25 times the extent on the ground towards 1.75 at the
    // end of its reach.
    const float spread = 1.25f + 0.5f * (1.0f - fade);
    // The lower limit keeps a very thin form from shrinking its disc to a line.
    b.radius = glm::vec2(std::max(e.x, 0.05f), std::max(e.z, 0.05f)) * spread;
    b.opacity = opacity;
    out.blobs.push_back(b);
}

}  // namespace ish
