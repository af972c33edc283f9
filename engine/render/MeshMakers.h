#pragma once
// Meshes made in code by name, beside the primitives: a maker registered
// under a name builds the mesh the first time a MeshRenderer (or anyone)
// asks for it, and the mesh is kept for the life of the process, like the
// primitives. Scene files name them as they name "box". Makers must be
// deterministic; register them at start-up (a static initialiser), before a
// scene that names them loads. Names are "family.part" by convention
// ("robot.torso").
#include "engine/render/Mesh.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

using MeshMaker = std::function<Mesh()>;

// Registers the maker of `name`. A name already registered, or one of a
// primitive, keeps its first maker (returns false).
bool register_mesh_maker(std::string name, MeshMaker maker);
// A primitive or a registered mesh (built now if this is the first ask), or nullptr.
[[nodiscard]] const Mesh* find_mesh(std::string_view name);
[[nodiscard]] bool is_known_mesh(std::string_view name);
// Every registered name (primitives left out), sorted.
[[nodiscard]] std::vector<std::string> mesh_maker_names();

}  // namespace ish

// Registers a maker from a static initialiser: ISH_REGISTER_MESH(robot_torso, "robot.torso") { ... return mesh; }
#define ISH_REGISTER_MESH(id, name)                                                            \
    static ::ish::Mesh ish_make_mesh_##id();                                                   \
    [[maybe_unused]] static const bool ish_mesh_##id = ::ish::register_mesh_maker(name, &ish_make_mesh_##id); \
    static ::ish::Mesh ish_make_mesh_##id()
