#pragma once
// A running game for the menu tests: the real menu scene files, build order,
// sounds and start-up files, a real saved settings store in a fresh temp
// folder, a headless engine, and presses that go through the UI's
// hit-testing the way a finger or the mouse does.
//
// The asset folder is assembled in the temp folder from links to the
// project's assets. The two gameplay scenes are replaced by small stand-ins
// (a canvas with one text), so a test sees the menus' part of a switch to a
// level without the mission machinery of the real levels; `without_scene`
// leaves one out of the folder altogether, to see what a missing scene does.
#include "engine/analytics/Analytics.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "game/mission/GlobalScripts.h"
#include "game/startup/GameProcess.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace menus_test {

namespace fs = std::filesystem;

inline constexpr double kFrame = 1.0 / 60.0;

inline fs::path project_assets() { return fs::path(ISH_SOURCE_DIR) / "assets"; }

inline const char* kStandIn = R"({"objects": [
  {"name": "StandInCanvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "StandInText", "components": [{"type": "Text", "text": "gameplay scene"}]}]}]})";

class MenuWorld {
public:
    explicit MenuWorld(const std::string& name, std::vector<std::string> without_scene = {}) {
        root_ = fs::temp_directory_path() / ("ish_menus_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        const fs::path assets = root_ / "assets";
        fs::create_directories(assets / "scenes");
        const fs::path real = project_assets();
        fs::copy_file(real / "build.json", assets / "build.json");
        fs::create_directory_symlink(real / "sounds", assets / "sounds");
        fs::create_directory_symlink(real / "startup", assets / "startup");
        fs::create_directory_symlink(real / "prefabs", assets / "prefabs");  // the robot model
        for (const char* scene : {"StartUp", "Title", "MainMenu3", "PlayerSelection", "LevelSelection",
                                  "MissionOneLevels", "MissionTwoLevels", "MissionThreeLevels", "HammerSelection"}) {
            if (std::find(without_scene.begin(), without_scene.end(), scene) != without_scene.end()) continue;
            const std::string file = std::string(scene) + ".json";
            fs::create_symlink(real / "scenes" / file, assets / "scenes" / file);
        }
        for (const char* scene : {"The City 1", "The City 3"}) {
            if (std::find(without_scene.begin(), without_scene.end(), scene) != without_scene.end()) continue;
            std::ofstream(assets / "scenes" / (std::string(scene) + ".json")) << kStandIn;
        }
        ish::GameProcess::reset();
        ish::EngineConfig config;
        config.asset_dir = assets;
        config.data_dir = root_ / "data";
        engine_ = std::make_unique<ish::Engine>(config);
    }
    ~MenuWorld() {
        engine_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    MenuWorld(const MenuWorld&) = delete;
    MenuWorld& operator=(const MenuWorld&) = delete;

    ish::Engine& engine() { return *engine_; }
    ish::SettingsStore& store() { return engine_->store(); }
    ish::Input& input() { return *engine_->get<ish::Input>(); }
    [[nodiscard]] const fs::path& data_dir() const { return engine_->config().data_dir; }

    // Starts the game on `scene` and runs its first frame.
    void open(std::string_view scene) {
        engine_->scenes().load_now(scene);
        step();
    }
    void step(int frames = 1, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) engine_->step(dt);
    }
    // Runs frames until `seconds` of game time have passed.
    void run_for(double seconds, double dt = kFrame) {
        const double until = engine_->clock.time + seconds - 1e-9;
        while (engine_->clock.time < until) engine_->step(dt);
    }
    [[nodiscard]] std::string scene() const { return engine_->scenes().current_name(); }

    [[nodiscard]] ish::SceneObject* find(std::string_view name) const { return engine_->find(name); }
    [[nodiscard]] ish::SceneObject& any(std::string_view name) const {
        ish::SceneObject* o = engine_->find_any(name);
        if (o == nullptr) throw std::runtime_error("no object \"" + std::string(name) + "\" in the scene");
        return *o;
    }
    [[nodiscard]] bool active(std::string_view name) const {
        ish::SceneObject* o = engine_->find_any(name);
        return o != nullptr && o->active_in_hierarchy();
    }

    // A press and release at the centre of `name`'s rectangle, one frame
    // each, through the UI's hit-testing. Fails the test when the object is
    // not on screen.
    void press(std::string_view name) {
        ish::SceneObject* o = engine_->find(name);
        ASSERT_NE(o, nullptr) << name << " is not active in " << scene();
        const auto centre = engine_->get<ish::UI>()->centre(*o);
        ASSERT_TRUE(centre.has_value()) << name << " is not under a canvas";
        input().push_pointer(*centre, true);
        step();
        input().push_pointer(*centre, false);
        step();
    }
    // The back key goes down and up (one frame each).
    void back_key() {
        input().push_key("escape", true);
        step();
        input().push_key("escape", false);
        step();
    }

    [[nodiscard]] const std::vector<std::string>& events() const { return engine_->get<ish::Analytics>()->sent(); }
    [[nodiscard]] bool sent(std::string_view event) const { return engine_->get<ish::Analytics>()->was_sent(event); }
    // Button sounds asked for so far (one-shots of `clip`).
    [[nodiscard]] std::size_t sounds(std::string_view clip = "click") {
        ish::RecordingAudioBackend* rec = engine_->get<ish::Audio>()->recording();
        return rec == nullptr ? 0 : rec->count(ish::AudioEvent::Kind::OneShot, clip);
    }

    // The level or group buttons unlocked: interactable, lock cover hidden.
    [[nodiscard]] int unlocked(const std::vector<std::string>& buttons) const {
        int n = 0;
        for (const std::string& name : buttons) {
            ish::SceneObject& o = any(name);
            const bool open = o.get_component<ish::Button>()->interactable;
            const bool cover = o.transform().child(0)->object().active_self();
            EXPECT_NE(open, cover) << name << ": interactable and lock cover disagree";
            n += open ? 1 : 0;
        }
        return n;
    }

private:
    fs::path root_;
    std::unique_ptr<ish::Engine> engine_;
};

// "Level1Button" .. "Level<n>Button".
inline std::vector<std::string> level_buttons(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back("Level" + std::to_string(i) + "Button");
    return out;
}

inline const std::vector<std::string> kGroupButtons = {"Group1Button", "Group2Button", "Group3Button"};

}  // namespace menus_test
