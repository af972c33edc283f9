#pragma once
// What one frame of the 3D world consists of once the scene has been looked
// at: the camera, the look (sky, fog, light), and what survived culling,
// grouped for drawing. WorldCollector fills it from the scene without any
// GPU; WorldPass draws it. It only lives for the frame: the pointers in it
// point into the scene's components and batches.
#include "engine/render/GlMesh.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/StaticBatch.h"

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace ish {

// Instances of one mesh with one picture, drawn in one call.
struct DrawGroup {
    const Mesh* mesh = nullptr;
    std::string_view picture;  // empty: none
    bool transparent = false;
    bool mirrored = false;     // a negative scale: faces wound the other way
    std::size_t first = 0;     // into WorldFrame::instances
    int count = 0;
};

// A soft dark disc on the ground under an object.
struct BlobShadow {
    glm::vec3 centre{0.0f};
    glm::vec2 radius{0.5f};  // world units along x and z
    float opacity = 0.5f;
};

// A camera-facing square (a particle): a soft round spot of `colour`.
struct Billboard {
    glm::vec3 position{0.0f};
    float size = 1.0f;      // world units across
    glm::vec4 colour{1.0f};  // straight alpha
    float rotation = 0.0f;  // degrees, about the view axis
    bool additive = false;  // adds light (fire, sparks) instead of covering (smoke)
};

struct WorldStats {
    int renderers_drawn = 0;   // individual renderers that passed culling
    int renderers_culled = 0;
    int batch_cells_drawn = 0;
    int batch_cells_culled = 0;
    int blobs = 0;
    int billboards = 0;
};

struct WorldFrame {
    glm::ivec2 viewport{1280, 720};

    bool has_camera = false;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 view_projection{1.0f};
    glm::vec3 camera_position{0.0f};
    glm::vec3 camera_right{1, 0, 0};
    glm::vec3 camera_up{0, 1, 0};
    float near_clip = 0.3f;
    float far_clip = 1000.0f;
    bool clear_with_sky = true;
    glm::vec4 clear_colour{0.1f, 0.1f, 0.12f, 1.0f};

    // Sky.
    glm::vec4 sky_top{1.0f}, sky_horizon{1.0f}, sky_ground{1.0f};
    glm::vec4 sky_tint{1.0f};
    std::string sky_picture;
    float sky_rotation = 0.0f;  // degrees

    // Fog.
    bool fog = false;
    FogMode fog_mode = FogMode::Linear;
    glm::vec4 fog_colour{1.0f};
    float fog_density = 0.0f, fog_start = 0.0f, fog_end = 1.0f;

    // Sun.
    bool lit = false;
    glm::vec3 light_direction{0, -1, 0};  // the way the light travels
    glm::vec3 light_colour{1.0f};         // colour × intensity
    glm::vec3 ambient{1.0f};
    float shadow_strength = 0.5f;
    ShadowMode shadows = ShadowMode::Blob;

    // Opaque groups first (sorted by mesh and picture), then see-through ones
    // far to near.
    std::vector<MeshInstance> instances;
    std::vector<DrawGroup> groups;
    std::vector<const StaticBatch::Part*> batch_parts;  // visible cells' parts
    // What casts into the shadow map: the static batches' parts (visible or
    // not). The map is drawn again only when `static_signature` (a hash of
    // every part's id and version) changes, the light turns, or the camera
    // has moved far from where the map was centred; everything else (moving
    // forms, enemies, props drawn on their own) casts a blob shadow and
    // receives the map's shadows.
    std::vector<const StaticBatch::Part*> shadow_parts;
    uint64_t static_signature = 0;

    std::vector<BlobShadow> blobs;
    // Covering billboards far to near, then the additive ones.
    std::vector<Billboard> billboards;
    WorldStats stats;
};

}  // namespace ish
