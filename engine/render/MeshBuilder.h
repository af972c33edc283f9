#pragma once
// Builds flat-shaded meshes in code from convex pieces: bevelled boxes,
// tapered blocks, cylinders and discs, prisms of a convex outline, rounded
// blobs, and any loft of rings. Each piece is closed and faces outward (the
// renderer's winding), and carries the colour and glow it was added with,
// baked into its vertices. The renderer draws vertex colour × material
// colour and adds the glow after lighting, so a piece built white takes the
// colour of the renderer's material (paint that a skin changes) and one
// built in a colour keeps it under a white material (steel, rubber, lamps).
//
// Placement is a stack of transforms (push/pop, translate, rotate, scale);
// a mirroring transform (negative scale) is fine: faces still turn outward.
// Lengths are the caller's (world units for the game's models).
#include "engine/render/Mesh.h"

#include <glm/glm.hpp>

#include <string_view>
#include <vector>

namespace ish {

class MeshBuilder {
public:
    // A closed outline of points around the loft's axis (local Y), at height
    // `y`; every ring of one loft has as many points, in the same order round.
    struct Ring {
        std::vector<glm::vec2> points;  // (x, z)
        float y = 0.0f;
    };

    MeshBuilder();

    // ---- Placement -------------------------------------------------------------------
    MeshBuilder& push();  // saves the placement
    MeshBuilder& pop();   // back to the last saved one
    MeshBuilder& translate(const glm::vec3& by);
    MeshBuilder& rotate(const glm::vec3& euler_degrees);  // the engine's Euler order
    MeshBuilder& scale(const glm::vec3& by);

    // ---- Look of what is added next ------------------------------------------------
    MeshBuilder& colour(const glm::vec4& rgba);  // 0..1
    MeshBuilder& colour(std::string_view hex);   // "#rrggbb" or "#rrggbbaa"
    MeshBuilder& glow(const glm::vec3& rgb);     // emitted, 0..1; (0,0,0) for none
    MeshBuilder& glow(std::string_view hex);

    // ---- Pieces ------------------------------------------------------------------------
    // A box of `size` around `centre`, its edges cut by `bevel`.
    MeshBuilder& box(const glm::vec3& centre, const glm::vec3& size, float bevel = 0.0f);
    // A block standing on its base: `base` (x, z) at the bottom, `top` (x, z)
    // at `height` above, the top shifted by `shift` (x, z); edges cut by `bevel`.
    MeshBuilder& block(const glm::vec3& base_centre, const glm::vec2& base, const glm::vec2& top, float height,
                       float bevel = 0.0f, const glm::vec2& shift = glm::vec2(0.0f));
    // A cylinder along local Y (`radius`, `length` end to end), its rims cut by `bevel`.
    MeshBuilder& cylinder(const glm::vec3& centre, float radius, float length, int segments, float bevel = 0.0f);
    // A cone or frustum along local Y: `bottom` radius at the base, `top` at `length` above.
    MeshBuilder& cone(const glm::vec3& base_centre, float bottom, float top, float length, int segments);
    // A convex `outline` in the local XY plane, `depth` deep along Z around
    // `centre`, its edges cut by `bevel`.
    MeshBuilder& prism(const glm::vec3& centre, const std::vector<glm::vec2>& outline, float depth,
                       float bevel = 0.0f);
    // A rounded blob: an ellipsoid of `radii` with `segments` round and `rings` pole to pole.
    MeshBuilder& blob(const glm::vec3& centre, const glm::vec3& radii, int segments = 10, int rings = 6);
    // A loft through `rings` (ascending y), closed at both ends; must be convex.
    MeshBuilder& loft(const std::vector<Ring>& rings);

    // ---- Outlines ----------------------------------------------------------------------
    // A rectangle of half sizes (hx, hz) with its corners cut by `cut`: eight points.
    [[nodiscard]] static std::vector<glm::vec2> rectangle(float hx, float hz, float cut = 0.0f);
    [[nodiscard]] static std::vector<glm::vec2> circle(float radius, int segments);
    // `outline` (convex) moved inward by `by` along every edge.
    [[nodiscard]] static std::vector<glm::vec2> inset(const std::vector<glm::vec2>& outline, float by);

    [[nodiscard]] std::size_t triangle_count() const { return mesh_.triangle_count(); }
    [[nodiscard]] Mesh build() const { return mesh_; }

private:
    void triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& inside);
    MeshVertex vertex(const glm::vec3& local) const;

    Mesh mesh_;
    std::vector<glm::mat4> stack_;
    glm::mat4 place_{1.0f};
    uint32_t colour_ = 0xffffffffu;
    uint32_t glow_ = 0x00000000u;
};

// "#rrggbb" or "#rrggbbaa" as 0..1; white for anything else.
[[nodiscard]] glm::vec4 colour_from_hex(std::string_view hex);

}  // namespace ish
