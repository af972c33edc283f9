#pragma once
// Looks at the running scene and fills a WorldFrame: the main camera, the
// scene's RenderSettings and Light, the static batches' visible cells and the
// mesh renderers that survive frustum culling, grouped by mesh and picture
// for instanced drawing, plus the blob shadows and the billboards. Uses no
// GPU, so culling, batching and grouping are the same headless.
#include "engine/render/WorldFrame.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ish {

class Camera;
class Frustum;

class WorldCollector {
public:
    // Fills `out` (cleared first) for a drawable area of `viewport` pixels.
    void collect(WorldFrame& out, glm::ivec2 viewport);

    // The height of the ground under (x, z) for something whose lowest point
    // is at `bottom`: the top of the highest surface under that point that is
    // not above `bottom` + a small tolerance, or nullopt when nothing lies
    // there (no shadow falls into the void). Surfaces are the static batches'
    // members, planes, and broad loose renderers (ground slabs, roads: at
    // least kBroad units across in x and z). Valid after collect().
    [[nodiscard]] std::optional<float> ground_height(float x, float z, float bottom) const;
    static constexpr float kBroad = 6.0f;

private:
    void collect_blob(WorldFrame& out, const Bounds& box);
    void collect_particles(WorldFrame& out, const Frustum& frustum, int mask);
    void rebuild_ground();

    // Static surfaces in square cells of kGroundCell units, by cell key.
    static constexpr float kGroundCell = 16.0f;
    std::unordered_map<int64_t, std::vector<Bounds>> ground_cells_;
    std::vector<Bounds> huge_;          // members too large for the cells
    std::vector<Bounds> planes_;        // planes and broad loose renderers this frame
    uint64_t ground_signature_ = ~0ull;
    std::vector<Bounds> scratch_;
    struct Pending {
        const Mesh* mesh;
        std::string_view picture;
        bool mirrored;
        float distance;  // from the camera (see-through sorting)
        MeshInstance instance;
    };
    std::vector<Pending> opaque_, transparent_;
    std::vector<std::pair<float, Billboard>> covering_;  // distance, billboard
    std::vector<std::pair<float, const StaticBatch::Cell*>> visible_cells_;  // distance, cell
};

}  // namespace ish
