#pragma once
// Scenes by name or build index. The build order is assets/build.json:
//   {"scenes": ["StartUp", "Title", ...], "settings": {...}}
// and scene N's file is assets/scenes/<name>.json.
//
// load_scene() parses and builds the new scene at once (so a broken file is
// reported where it is asked for and the running scene stays), and switches at
// the end of the frame: the old scene's objects (except those kept across
// scenes) get on_disable/on_destroy, the new ones wake and start.
// load_scene_async() does the same over following frames: progress() goes
// 0 → 0.9 once the scene is built, stays there while activation is held, and
// reaches 1 with done() when the switch has happened.
#include "engine/core/SceneLoader.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

class Engine;

class AsyncLoad {
public:
    [[nodiscard]] float progress() const { return progress_; }
    [[nodiscard]] bool done() const { return done_; }
    [[nodiscard]] bool failed() const { return !error_.empty(); }
    [[nodiscard]] const std::string& error() const { return error_; }
    // While false, a built scene waits at progress 0.9.
    bool allow_scene_activation = true;

private:
    friend class SceneManager;
    std::string name_;
    int frames_waited_ = 0;
    std::unique_ptr<BuiltScene> built_;
    float progress_ = 0.0f;
    bool done_ = false;
    std::string error_;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);

    // Reads build.json from the asset folder; a missing file leaves an empty build list.
    void read_build_order();
    [[nodiscard]] const std::vector<std::string>& build_order() const { return build_; }
    // The "settings" object of build.json (store links and other build settings).
    [[nodiscard]] const nlohmann::json& build_settings() const { return settings_; }
    [[nodiscard]] int index_of(std::string_view name) const;  // -1 when not in the build
    [[nodiscard]] std::string scene_path(std::string_view name) const;

    // Synchronous loads: the switch happens at the end of this frame. A scene
    // that cannot be loaded throws SceneError and the running scene stays.
    void load_scene(std::string_view name);
    void load_scene(int build_index);
    // Asynchronous load; errors are in the handle (and logged).
    std::shared_ptr<AsyncLoad> load_scene_async(std::string_view name);
    std::shared_ptr<AsyncLoad> load_scene_async(int build_index);

    // Loads a scene immediately, outside the frame (start-up, tests).
    void load_now(std::string_view name);

    [[nodiscard]] const std::string& current_name() const { return current_name_; }
    [[nodiscard]] int current_index() const { return current_index_; }
    // The running scene file's "settings" object (render look and the like).
    [[nodiscard]] const nlohmann::json& scene_settings() const { return settings_scene_; }
    // Scenes switched to so far (the first load counts).
    [[nodiscard]] int loads() const { return loads_; }

    // Phase 9 of the frame: performs a requested switch.
    void end_of_frame();
    // Progresses asynchronous loads (called once per frame, before the switch).
    void advance_async();

private:
    void switch_to(const std::string& name, std::unique_ptr<BuiltScene> built);
    [[nodiscard]] std::string name_for(int build_index) const;

    Engine& engine_;
    std::vector<std::string> build_;
    nlohmann::json settings_ = nlohmann::json::object();
    nlohmann::json settings_scene_ = nlohmann::json::object();
    std::string current_name_;
    int current_index_ = -1;
    int loads_ = 0;
    std::string pending_name_;
    std::unique_ptr<BuiltScene> pending_;
    std::vector<std::shared_ptr<AsyncLoad>> async_;
};

}  // namespace ish
