#pragma once
// The physics world's settings, read from assets/physics.json:
//
//   {"gravity": [0, -9.81, 0],                   world units per second squared
//    "friction": 0.5, "restitution": 0.0,         of every collider
//    "sleep": {"linear": 0.1, "angular": 0.1,     a body slower than these (units/s,
//              "seconds": 0.5},                   radians/s) for this long sleeps
//    "teleport_distance": 5.0,                    a kinematic body moved further than
//                                                 this in one step jumps instead of
//                                                 sweeping (and pushes nothing)
//    "collision_matrix": {"default": true,        whether two layers collide unless listed
//                         "off": [[2, 5]],        layer pairs that pass through each other
//                         "on": [[3, 3]]}}        layer pairs that collide (applied after "off")
//
// Every key is optional. A missing file gives the defaults above.
#include "engine/physics/LayerMatrix.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ish {

struct PhysicsSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    float friction = 0.5f;
    float restitution = 0.0f;
    float sleep_linear = 0.1f;
    float sleep_angular = 0.1f;
    float sleep_seconds = 0.5f;
    float teleport_distance = 5.0f;
    LayerMatrix layers;
};

// A settings file that cannot be used; the text is "<file>: <json path>: <problem>".
class PhysicsSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads settings from a parsed document; `file` names it in messages. Throws
// PhysicsSettingsError on an unknown key, a wrong type, a number a float cannot
// hold or a layer outside 0..31.
[[nodiscard]] PhysicsSettings parse_physics_settings(const nlohmann::json& doc, const std::string& file);
// Reads <asset_dir>/physics.json. A missing file gives the defaults; a damaged
// one throws PhysicsSettingsError.
[[nodiscard]] PhysicsSettings load_physics_settings(const std::filesystem::path& asset_dir);
// Parses and reads the text of a settings file; `file` names it in messages.
// Throws PhysicsSettingsError for a parse error too.
[[nodiscard]] PhysicsSettings parse_physics_text(std::string_view text, const std::string& file);

}  // namespace ish
