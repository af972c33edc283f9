#pragma once
// Merges the mesh renderers below its object (city blocks: hundreds of boxes)
// into a few large meshes, so they cost a handful of draw calls instead of one
// each. The members are grouped into square cells of `cell_size` world units
// (by the centre of each member's box) so frustum culling still skips the
// parts of the city behind the camera, and inside a cell by picture.
//
// The merge happens when the batch starts, with the members' transforms and
// materials of that moment: members are static. Switching a member (or its
// object) off, or destroying it, takes it out of its cell's mesh on the next
// frame drawn; switching it on again merges it back, as it is then. See-through
// members (colour alpha < 1) are not merged and keep drawing on their own.
//
// The merged meshes are the only copy of the members' world-space corners:
// a cell rebuilt keeps its members' corners from its old meshes.
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ish {

class MeshRenderer;
template <typename T>
class LiveList;

class StaticBatch : public Component {
public:
    float cell_size = 64.0f;  // world units

    // One merged mesh: the members of one cell sharing one picture, in world space.
    struct Part {
        std::string picture;  // empty: none
        Mesh mesh;            // vertex colours carry each member's material
        uint64_t id = 0;      // unique in the process, for the GPU's cache
        uint64_t version = 0; // raised on each rebuild
    };
    struct Cell {
        Bounds bounds;            // of the members drawn
        std::vector<Part> parts;
        bool dirty = true;
        // A cell of its own for a member wider than a cell (a ground slab
        // under a district), so it does not stretch a cell's bounds over the
        // whole city; drawn after the other cells, when most of it is hidden.
        bool broad = false;
        std::vector<int> members;  // indices into the batch's member list
    };

    // Merges the members now (start() calls it; a scene built by code may call
    // it again after adding children, which re-merges everything).
    void build();
    // Takes members that went off, came back or died in or out of their cells.
    // The renderer calls it once per frame before drawing.
    void refresh();

    [[nodiscard]] const std::vector<Cell>& cells() const { return cells_; }
    [[nodiscard]] std::size_t member_count() const { return members_.size(); }
    // World boxes of the members drawn (the ground that blob shadows land on).
    void collect_member_bounds(std::vector<Bounds>& out) const;
    [[nodiscard]] bool built() const { return built_; }

    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    friend class LiveList<StaticBatch>;
    struct Member {
        Ref<MeshRenderer> renderer;
        Bounds bounds;       // world box at merge time
        int cell = 0;
        bool drawn = false;  // to be included in its cell's mesh
        // Where its corners and triangles are in its cell's parts (part < 0:
        // in none, merged from its renderer when next drawn).
        int part = -1;
        uint32_t first_vertex = 0, vertex_count = 0;
        uint32_t first_index = 0, index_count = 0;
    };
    // Appends the member's renderer's mesh, in world space and coloured, to
    // `into` (corners that end up the same stored once); false when the
    // renderer or its mesh is gone.
    static bool merge(Member& m, Mesh& into);
    void rebuild_cell(int cell);
    void release_members();

    std::vector<Member> members_;
    std::vector<Cell> cells_;
    bool built_ = false;
    int live_slot_ = -1;
};

}  // namespace ish
