#pragma once
// How a surface looks: a colour, an optional picture, an emitted colour, and
// named float properties that shaders read (the sky material's "_Rotation").
// Materials are plain values: a MeshRenderer holds a list of them, and game
// code replaces the list (a colour skin) or edits an entry.
//
// Scene-file form: a colour ("#rrggbb", "#rrggbbaa" or [r, g, b(, a)]) for a
// plain material, or an object
//   {"name": "Red", "colour": "#c83232", "picture": "textures/panel.png",
//    "emissive": "#000000", "tiling": [1, 1], "world_tiling": false,
//    "glow_mask": false, "floats": {"_Rotation": 0}}
// with every key optional. "picture" is a PNG or JPEG path under the asset
// folder, or the name of a picture made in code (PictureMakers.h). A colour
// alpha below 1 draws the surface see-through.
#include "engine/core/FieldTraits.h"

#include <glm/glm.hpp>

#include <map>
#include <string>
#include <string_view>

namespace ish {

struct Material {
    std::string name;
    glm::vec4 colour{1.0f};           // multiplied with the picture; alpha < 1 blends
    std::string picture;              // under the asset folder; empty: none
    glm::vec4 emissive{0, 0, 0, 1};   // rgb added after lighting (lamps, windows, muzzle flashes)
    glm::vec2 tiling{1.0f, 1.0f};     // picture repeats across the surface
    // Tiling counts repeats per world unit instead of per face, so one
    // picture keeps its size on walls of any size (a facade's window bays
    // and floors). Exact in a StaticBatch; a renderer drawn alone scales
    // the tiling by its object's horizontal and vertical size.
    bool world_tiling = false;
    // The emitted colour shows only where the picture is see-through, in
    // proportion (alpha 0: all of it); the picture's alpha does not make the
    // surface see-through. Lit windows in a facade picture.
    bool glow_mask = false;
    std::map<std::string, float, std::less<>> floats;

    void set_float(std::string_view property, float value);
    // The property's value, or `fallback` when it was never set.
    [[nodiscard]] float get_float(std::string_view property, float fallback = 0.0f) const;
    [[nodiscard]] bool has_float(std::string_view property) const;
    [[nodiscard]] bool transparent() const { return colour.a < 0.999f; }

    friend bool operator==(const Material&, const Material&) = default;
};

// Its scene-file form is in MaterialField.h.
template <>
struct FieldTraits<Material>;

}  // namespace ish
