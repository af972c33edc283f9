#pragma once
// The meshes built in code, by the names scene files give a MeshRenderer:
//   "box"       a 1 × 1 × 1 cube centred on the origin
//   "sphere"    diameter 1 (16 segments × 10 rings: low-poly)
//   "cylinder"  diameter 1, height 2 along +Y, centred
//   "cone"      base diameter 1 at y = -0.5, apex at y = +0.5
//   "capsule"   diameter 1, height 2 along +Y (hemispherical ends), centred
//   "plane"     10 × 10 on the XZ plane, facing +Y
//   "quad"      1 × 1 on the XY plane, facing -Z (seen from a camera behind it)
// Every face is flat and wound counter-clockwise seen from outside.
#include "engine/render/Mesh.h"

#include <span>
#include <string>
#include <string_view>

namespace ish {

// The mesh of that name (built once, kept for the process), or nullptr.
[[nodiscard]] const Mesh* primitive_mesh(std::string_view name);
[[nodiscard]] bool is_primitive_mesh(std::string_view name);
[[nodiscard]] std::span<const std::string_view> primitive_mesh_names();
// "box, sphere, ..." for messages.
[[nodiscard]] std::string primitive_mesh_list();

}  // namespace ish
