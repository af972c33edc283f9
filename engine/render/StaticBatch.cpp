/*
 * Bakes the meshes of the renderers below the object into world-space meshes, one for each picture
 * in a cell. build() picks the members and their cells, then rebuild_cell() fills each cell,
 * calling merge() for members that have no corners stored yet. refresh() later compares each
 * member's drawn state with its renderer's and rebuilds only the cells where one changed. Members,
 * cells and parts refer to each other by index, so the member and cell lists are filled and
 * emptied together.
 */
#include "engine/render/StaticBatch.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/render/LiveList.h"
#include "engine/render/MeshRenderer.h"

#include <atomic>
#include <cmath>
#include <map>
#include <utility>

namespace ish {
namespace {

// Starts at 1 because rebuild_cell() reads an id of 0 as "none given yet".
uint64_t next_part_id() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// Multiplies channel by channel, taking 0..255 as 0..1. Adding 127 rounds to nearest: 255 times x
// gives x back, and 128 times 128 gives 64.
uint32_t multiply_rgba8(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t x = (a >> shift) & 0xffu;
        const uint32_t y = (b >> shift) & 0xffu;
        out |= ((x * y + 127u) / 255u) << shift;
    }
    return out;
}

// How many world units one unit of picture coordinate spans along u and v on
// the triangle a, b, c (a flat triangle list, as every primitive is) once
// `world` has placed it: the lengths of the triangle's u and v directions.
glm::vec2 world_units_per_uv(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const glm::mat4& world) {
    const glm::mat3 m(world);
    const glm::vec3 e1 = m * (b.position - a.position);
    const glm::vec3 e2 = m * (c.position - a.position);
    const glm::vec2 d1 = b.uv - a.uv;
    const glm::vec2 d2 = c.uv - a.uv;
    // Solves the two edges for the world directions of u and v. Edges 4 and 3 units long with uv
    // steps (1, 0) and (0, 1) give a determinant of 1 and the result (4, 3). A determinant near
    // zero means the uvs span no area, and 1 is returned to avoid dividing by it.
    const float det = d1.x * d2.y - d2.x * d1.y;
    if (std::abs(det) < 1e-12f) return glm::vec2(1.0f);
    const glm::vec3 along_u = (e1 * d2.y - e2 * d1.y) / det;
    const glm::vec3 along_v = (e2 * d1.x - e1 * d2.x) / det;
    return {glm::length(along_u), glm::length(along_v)};
}

bool same_vertex(const MeshVertex& a, const MeshVertex& b) {
    return a.position == b.position && a.uv == b.uv && a.colour == b.colour && a.emissive == b.emissive;
}

}  // namespace

void StaticBatch::start() { build(); }

void StaticBatch::on_enable() {
    LiveList<StaticBatch>::instance().add(*this, live_slot_);
    // The first build is left to start(). This one serves a batch switched on again, whose members
    // on_disable() had released.
    if (built_ && members_.empty()) build();
}

void StaticBatch::on_disable() {
    LiveList<StaticBatch>::instance().remove(*this, live_slot_);
    // A switched-off batch hands its members back: they draw on their own.
    release_members();
}

void StaticBatch::on_destroy() { release_members(); }

// Clears a renderer's link only while it still points to this batch, and skips renderers that are
// gone. Cells go too, since they hold indices into the member list.
void StaticBatch::release_members() {
    for (Member& m : members_) {
        if (MeshRenderer* r = m.renderer.get(); r != nullptr && r->batch_.get() == this) r->batch_.reset();
    }
    members_.clear();
    cells_.clear();
}

void StaticBatch::build() {
    release_members();
    built_ = true;
    // A zero or negative size would break the divisions below, so it falls back to 64.
    const float cell = cell_size > 0.0f ? cell_size : 64.0f;
    std::map<std::pair<int, int>, int> cell_of;
    for (MeshRenderer* r : object().get_components_in_children<MeshRenderer>(true)) {
        // With nested batches, a renderer belongs to whichever batch took it first.
        if (StaticBatch* owner = r->batch_.get(); owner != nullptr && owner != this) continue;
        const Mesh* mesh = r->mesh_data();
        const Material& mat = r->first_material();
        if (mesh == nullptr || mat.transparent()) continue;
        Member m;
        m.renderer = Ref<MeshRenderer>(r);
        m.bounds = mesh->bounds.transformed(r->transform().world_matrix());
        const glm::vec3 c = m.bounds.centre();
        const glm::vec3 span = m.bounds.max - m.bounds.min;
        // Only the ground extent counts: a tower taller than a cell still shares one, as cells
        // divide x and z alone.
        if (span.x > cell || span.z > cell) {
            m.cell = static_cast<int>(cells_.size());
            cells_.emplace_back().broad = true;
        } else {
            // floor, not truncation, keeps cells equal in size around the origin: with 64-unit
            // cells, x = -10 falls in cell -1 and x = 10 in cell 0.
            const std::pair<int, int> key{static_cast<int>(std::floor(c.x / cell)), static_cast<int>(std::floor(c.z / cell))};
            auto [it, fresh] = cell_of.try_emplace(key, static_cast<int>(cells_.size()));
            if (fresh) cells_.emplace_back();
            m.cell = it->second;
        }
        cells_[static_cast<std::size_t>(m.cell)].members.push_back(static_cast<int>(members_.size()));
        r->batch_ = Ref<StaticBatch>(this);
        members_.push_back(std::move(m));
    }
    // Must come before the rebuild below, which leaves out members not marked as drawn.
    for (Member& m : members_) {
        MeshRenderer* r = m.renderer.get();
        m.drawn = r != nullptr && r->is_active_and_enabled();
    }
    for (std::size_t i = 0; i < cells_.size(); ++i) rebuild_cell(static_cast<int>(i));
}

bool StaticBatch::merge(Member& m, Mesh& into) {
    const MeshRenderer* r = m.renderer.get();
    const Mesh* mesh = r != nullptr ? r->mesh_data() : nullptr;
    if (mesh == nullptr) return false;
    const Material& mat = r->first_material();
    const glm::mat4& world = r->transform().world_matrix();
    // Taken anew because the renderer may have moved while it was off. Its cell stays the one
    // chosen in build(), but rebuild_cell() adds these bounds to the cell's, so culling still
    // covers it.
    m.bounds = mesh->bounds.transformed(world);
    const uint32_t colour = pack_rgba8(mat.colour);
    // The emitted colour's alpha tells the shader to mask it with the picture.
    const uint32_t emissive = pack_rgba8(glm::vec4(glm::vec3(mat.emissive), mat.glow_mask ? 1.0f : 0.0f));
    // Corners that end up the same are stored once: without a picture
    // the picture coordinates do not matter, so a box keeps 8 corners.
    const bool pictured = !mat.picture.empty();
    const auto base = static_cast<uint32_t>(into.vertices.size());
    const auto first_index = static_cast<uint32_t>(into.indices.size());
    glm::vec2 face_size(1.0f);  // world units per picture coordinate, per triangle
    for (std::size_t vi = 0; vi < mesh->vertices.size(); ++vi) {
        const MeshVertex& v = mesh->vertices[vi];
        // Every third vertex starts a new triangle, and the size found there holds for all three
        // of its corners.
        if (pictured && mat.world_tiling && vi % 3 == 0 && vi + 2 < mesh->vertices.size()) {
            face_size = world_units_per_uv(mesh->vertices[vi], mesh->vertices[vi + 1], mesh->vertices[vi + 2], world);
        }
        MeshVertex w = v;
        w.position = glm::vec3(world * glm::vec4(v.position, 1.0f));
        // With world tiling the picture repeats by distance: a face 8 units wide with u from 0 to
        // 1 and a tiling of 0.5 gets u from 0 to 4.
        w.uv = pictured ? v.uv * mat.tiling * (mat.world_tiling ? face_size : glm::vec2(1.0f)) : glm::vec2(0.0f);
        w.colour = multiply_rgba8(v.colour, colour);
        w.emissive = emissive;
        auto index = static_cast<uint32_t>(into.vertices.size());
        // The search begins at this member's first corner, so members never share corners.
        // rebuild_cell() relies on that to copy a member as one contiguous range. The cost grows
        // with the square of the member's distinct corners.
        for (uint32_t k = base; k < into.vertices.size(); ++k) {
            if (same_vertex(into.vertices[k], w)) {
                index = k;
                break;
            }
        }
        if (index == into.vertices.size()) into.vertices.push_back(w);
        into.indices.push_back(index);
    }
    // A mirroring scale turns the winding inside out; put it back.
    if (glm::determinant(glm::mat3(world)) < 0.0f) {
        // Starts at this member's first index, so triangles merged earlier keep their order; (0,
        // 1, 2) becomes (0, 2, 1).
        for (std::size_t i = first_index; i + 2 < into.indices.size(); i += 3) {
            std::swap(into.indices[i + 1], into.indices[i + 2]);
        }
    }
    m.first_vertex = base;
    m.vertex_count = static_cast<uint32_t>(into.vertices.size()) - base;
    m.first_index = first_index;
    m.index_count = static_cast<uint32_t>(into.indices.size()) - first_index;
    return true;
}

// A destroyed renderer counts as not drawn. Changes are marked first and rebuilt afterwards, so a
// cell where many members changed is rebuilt once.
void StaticBatch::refresh() {
    for (Member& m : members_) {
        MeshRenderer* r = m.renderer.get();
        const bool drawn = r != nullptr && r->is_active_and_enabled();
        if (drawn != m.drawn) {
            m.drawn = drawn;
            cells_[static_cast<std::size_t>(m.cell)].dirty = true;
        }
    }
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i].dirty) rebuild_cell(static_cast<int>(i));
    }
}

// Fills a new list of parts while the old one is still read, and swaps it in at the end. A
// member's `part`, first_vertex and first_index refer to the old list until its turn in the loop,
// and to the new one after it.
void StaticBatch::rebuild_cell(int index) {
    Cell& cell = cells_[static_cast<std::size_t>(index)];
    std::vector<Part> parts;
    cell.bounds = {};
    for (int mi : cell.members) {
        Member& m = members_[static_cast<std::size_t>(mi)];
        const int old_part = m.part;
        // A member left out here loses its stored corners with the old parts; -1 makes its return
        // go through merge().
        m.part = -1;
        if (!m.drawn) continue;
        // A member merged before brings its corners from its old part; one
        // coming back is merged again from its renderer, with its picture now.
        const MeshRenderer* r = m.renderer.get();
        // This check also means that merge() below finds its renderer and mesh.
        if (old_part < 0 && (r == nullptr || r->mesh_data() == nullptr)) continue;
        const std::string& picture =
            old_part >= 0 ? cell.parts[static_cast<std::size_t>(old_part)].picture : r->first_material().picture;
        // Looked up afresh for each member, since growing `parts` may move its elements and leave
        // an older pointer dangling.
        Part* part = nullptr;
        for (Part& p : parts) {
            if (p.picture == picture) part = &p;
        }
        if (part == nullptr) {
            parts.emplace_back();
            part = &parts.back();
            part->picture = picture;
            // Keep the id of the part that held this picture before, so the
            // GPU side replaces its buffer instead of growing a new one.
            for (const Part& old : cell.parts) {
                // A picture whose last drawn member went off has no old part to find here, so it
                // gets a new id when it returns.
                if (old.picture == picture) {
                    part->id = old.id;
                    part->version = old.version + 1;
                }
            }
            if (part->id == 0) part->id = next_part_id();
        }
        Mesh& into = part->mesh;
        if (old_part >= 0) {
            const Mesh& from = cell.parts[static_cast<std::size_t>(old_part)].mesh;
            const auto base = static_cast<uint32_t>(into.vertices.size());
            const auto first_index = static_cast<uint32_t>(into.indices.size());
            into.vertices.insert(into.vertices.end(), from.vertices.begin() + m.first_vertex,
                                 from.vertices.begin() + m.first_vertex + m.vertex_count);
            for (uint32_t i = m.first_index; i < m.first_index + m.index_count; ++i) {
                // Indices count from the start of the whole mesh, so they shift with the member's
                // corners: with first_vertex 100 in the old mesh and base 40 in the new one, 103
                // becomes 43.
                into.indices.push_back(from.indices[i] - m.first_vertex + base);
            }
            m.first_vertex = base;
            m.first_index = first_index;
        } else {
            merge(m, into);
        }
        m.part = static_cast<int>(part - parts.data());
        into.bounds.add(m.bounds);
        cell.bounds.add(m.bounds);
    }
    // The parts are kept as long as the batch: no room to spare.
    for (Part& p : parts) {
        p.mesh.vertices.shrink_to_fit();
        p.mesh.indices.shrink_to_fit();
    }
    cell.parts = std::move(parts);
    cell.dirty = false;
}

void StaticBatch::collect_member_bounds(std::vector<Bounds>& out) const {
    for (const Member& m : members_) {
        if (m.drawn) out.push_back(m.bounds);
    }
}

}  // namespace ish

using ish::StaticBatch;
// cell_size is read only in build(), so a change takes effect at the next build.
ISH_REGISTER_TYPE(StaticBatch) { t.field("cell_size", &StaticBatch::cell_size); }
