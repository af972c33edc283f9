/*
 * Keeps the ordered list of scene names and carries out scene changes. A requested scene is built
 * first and parked in pending_, either at once by load_scene or from the queue by advance_async;
 * end_of_frame then hands it to switch_to, so the running scene stays whole until the frame is
 * over. load_now skips the parking and switches immediately. Names are checked against the build
 * order, so read_build_order has to run before a scene can load.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Scheduler.h"
#include "engine/files/AssetName.h"
#include "engine/files/Printable.h"
#include "engine/log/Log.h"

#include <algorithm>

namespace ish {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

// The list and settings are emptied first, so a missing build.json leaves no scenes and no
// settings rather than old ones.
void SceneManager::read_build_order() {
    build_.clear();
    settings_ = nlohmann::json::object();
    const auto file = engine_.config().asset_dir / "build.json";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    const nlohmann::json doc = read_json_file(file);
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        throw SceneError(file.string() + ": /scenes: expected an array of scene names");
    }
    for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
        const auto& n = doc["scenes"][i];
        if (!n.is_string() || n.get<std::string>().empty()) {
            throw SceneError(file.string() + ": /scenes/" + std::to_string(i) + ": expected a scene name");
        }
        // A scene name becomes a path below the asset folder's scenes/.
        if (const std::string problem = asset_name_problem(n.get<std::string>()); !problem.empty()) {
            throw SceneError(file.string() + ": /scenes/" + std::to_string(i) + ": scene name " +
                             quote(n.get<std::string>()) + " refused: " + problem);
        }
        build_.push_back(n.get<std::string>());
    }
    if (doc.contains("settings")) {
        if (!doc["settings"].is_object()) throw SceneError(file.string() + ": /settings: expected an object");
        settings_ = doc["settings"];
    }
}

// Returns -1 for an unknown name, and the first position if a name is listed twice.
int SceneManager::index_of(std::string_view name) const {
    auto it = std::find(build_.begin(), build_.end(), name);
    return it == build_.end() ? -1 : static_cast<int>(it - build_.begin());
}

// "Menu" gives scenes/Menu.json below the asset folder. The name is not checked here; build_named
// does that first.
std::string SceneManager::scene_path(std::string_view name) const {
    return (engine_.config().asset_dir / "scenes" / (std::string(name) + ".json")).string();
}

std::string SceneManager::name_for(int build_index) const {
    if (build_index < 0 || build_index >= static_cast<int>(build_.size())) {
        throw SceneError("unknown scene: build index " + std::to_string(build_index) + " (the build has " +
                         std::to_string(build_.size()) + " scenes)");
    }
    return build_[static_cast<std::size_t>(build_index)];
}

namespace {
std::unique_ptr<BuiltScene> build_named(const SceneManager& m, Engine& engine, std::string_view name) {
    if (m.index_of(name) < 0) throw SceneError("unknown scene " + quote(name) + ": not in the build order");
    return load_scene_file(m.scene_path(name), engine);
}
}  // namespace

// The scene is built before pending_ is touched, so a failed load throws and leaves an earlier
// request standing. A second successful call before the frame ends replaces the first.
void SceneManager::load_scene(std::string_view name) {
    auto built = build_named(*this, engine_, name);
    pending_name_ = std::string(name);
    pending_ = std::move(built);
}

void SceneManager::load_scene(int build_index) { load_scene(name_for(build_index)); }

// Unlike load_scene, an unknown name does not throw: the error is logged and stored in the handle,
// which is not queued.
std::shared_ptr<AsyncLoad> SceneManager::load_scene_async(std::string_view name) {
    auto handle = std::make_shared<AsyncLoad>();
    handle->name_ = std::string(name);
    if (index_of(name) < 0) {
        handle->error_ = "unknown scene " + quote(name) + ": not in the build order";
        log(handle->error_);
        return handle;
    }
    async_.push_back(handle);
    return handle;
}

std::shared_ptr<AsyncLoad> SceneManager::load_scene_async(int build_index) {
    if (build_index < 0 || build_index >= static_cast<int>(build_.size())) {
        auto handle = std::make_shared<AsyncLoad>();
        handle->error_ = "unknown scene: build index " + std::to_string(build_index);
        log(handle->error_);
        return handle;
    }
    return load_scene_async(build_[static_cast<std::size_t>(build_index)]);
}

void SceneManager::load_now(std::string_view name) {
    auto built = build_named(*this, engine_, name);
    switch_to(std::string(name), std::move(built));
}

// The wait is by frames, not threads: reading and building run inside this call. The first call
// for a load only counts, the second builds it and, if activation is allowed and pending_ is free,
// parks it in the same pass.
void SceneManager::advance_async() {
    for (auto it = async_.begin(); it != async_.end();) {
        AsyncLoad& a = **it;
        // The frame it was asked for reports 0; the next one builds the scene.
        if (a.frames_waited_++ == 0) {
            ++it;
            continue;
        }
        if (!a.built_) {
            try {
                a.built_ = build_named(*this, engine_, a.name_);
                a.progress_ = 0.9f;
            } catch (const SceneError& e) {
                a.error_ = e.what();
                log(a.error_);
                a.done_ = true;
                // The queue may hold the last reference to the load, so `a` must not be used after
                // the erase.
                it = async_.erase(it);
                continue;
            }
        }
        // There is one pending slot. If two loads are ready, the first takes it and the second
        // stays built at 0.9 until end_of_frame has emptied the slot.
        if (a.allow_scene_activation && !pending_) {
            pending_name_ = a.name_;
            pending_ = std::move(a.built_);
            a.progress_ = 1.0f;
            a.done_ = true;
            it = async_.erase(it);
            continue;
        }
        ++it;
    }
}

void SceneManager::end_of_frame() {
    if (!pending_) return;
    // Moved out before the switch, so a load requested while switching lands in an empty slot and
    // waits for the next end of frame.
    std::unique_ptr<BuiltScene> built = std::move(pending_);
    std::string name = std::move(pending_name_);
    pending_name_.clear();
    switch_to(name, std::move(built));
}

void SceneManager::switch_to(const std::string& name, std::unique_ptr<BuiltScene> built) {
    // Systems are told while the old objects still exist. The name, index and settings are set
    // before attach_trees, so code run by attaching sees the new scene's values.
    for (const auto& s : engine_.systems()) s->scene_unloading(engine_);
    engine_.unload_scene_objects();
    // Pending asynchronous loads of the old scene go on; nothing else of it survives.
    current_name_ = name;
    current_index_ = index_of(name);
    settings_scene_ = built->settings;
    ++loads_;
    engine_.attach_trees(std::move(built->roots));
}

}  // namespace ish
