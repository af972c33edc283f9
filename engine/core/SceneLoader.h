#pragma once
// Scene and prefab files (JSON) → object trees.
//
//   {"objects": [
//      {"name": "Main Camera", "tag": "MainCamera", "layer": 0, "active": true,
//       "position": [0, 2, -10], "rotation": [10, 0, 0], "scale": [1, 1, 1],
//       "components": [{"type": "Camera", "enabled": true, "fov": 60}],
//       "children": [ ... ]},
//      {"prefab": "EnemyCar", "name": "Enemy 1", "position": [5, 0, 3],
//       "overrides": {"Damage": {"health": 50}}}
//   ]}
//
// An object may carry an "id" that references use instead of its name (names
// need not be unique; a reference to a name held by two objects is an error).
// A reference to a component is "Name" (the first component of the field's
// type) or "Name:Type". {"prefab": "name"} as a field value is a template.
// A prefab file holds one object in "object" (or one element in "objects").
//
// Every problem stops the load with a SceneError whose text is
//   "<file>: <json path>: <problem>"
// e.g. "assets/scenes/Menu.json: /objects/2/components/0/type: unknown component type \"Buton\"".
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ish {

class Engine;
class SceneObject;

class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The result of parsing and building a file, not yet attached to the engine.
struct BuiltScene {
    BuiltScene();
    ~BuiltScene();
    BuiltScene(BuiltScene&&) noexcept;
    BuiltScene& operator=(BuiltScene&&) noexcept;
    std::vector<std::unique_ptr<SceneObject>> roots;
    nlohmann::json settings = nlohmann::json::object();  // the file's "settings" (render look, etc.)
};

// Resolves prefab names to their templates (the engine's cache).
using PrefabLookup = std::function<const SceneObject&(const std::string& name)>;

// Builds the objects of a scene file. Objects are made as templates (not
// live); the engine attaches them. Throws SceneError.
[[nodiscard]] std::unique_ptr<BuiltScene> load_scene_file(const std::filesystem::path& file, Engine& engine);
// Builds from JSON already in memory; `file` names it in messages.
[[nodiscard]] std::unique_ptr<BuiltScene> build_scene(const nlohmann::json& doc, const std::string& file, Engine& engine);
// Builds the single object tree of a prefab file, as a template.
[[nodiscard]] std::unique_ptr<SceneObject> load_prefab_file(const std::filesystem::path& file, Engine& engine);

// Reads and parses a JSON file of at most 64 MB (JsonFile.h); throws
// SceneError "<file>: ..." for a missing or unreadable file or any parse
// error (with line and column).
[[nodiscard]] nlohmann::json read_json_file(const std::filesystem::path& file);

}  // namespace ish
