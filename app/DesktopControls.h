#pragma once
// A player's conveniences on a desktop, on an object the program keeps across
// scene loads ("Ironshift Desktop"):
//   - keys and controller buttons bound to on-screen buttons (Settings.h):
//     a bound key puts a finger on the first of the action's buttons that is
//     on screen while it is held, so the game sees an ordinary press;
//   - F1 (or the controller's Back) shows and hides the help overlay, which
//     lists every key and controller button;
//   - F5/F6 and F7/F8 turn the music and the effects down and up;
//   - the music and effects volumes are applied to what plays;
//   - the window's fullscreen state and size are remembered: settings.json is
//     written once a change has held for half a second;
//   - the window gets the game's icon.
// Nothing here calls a game operation or changes game state; sound volumes
// and the window are the program's own.
#include "app/Fingers.h"
#include "app/Settings.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ish {

class AudioSource;
class Engine;

class DesktopControls : public Component {
public:
    // How much one press of a volume key changes a volume.
    static constexpr float kVolumeStep = 0.1f;
    // A window change is written once it has held this long (real seconds).
    static constexpr double kSettleSeconds = 0.5;

    // Puts the controls on a new kept object of `engine`. `file` is where
    // changed settings go (nullptr: they are not written); `icon` the
    // window icon's picture (empty: none).
    static DesktopControls& install(Engine& engine, const Settings& settings, std::unique_ptr<SettingsFile> file,
                                    std::filesystem::path icon);

    [[nodiscard]] const Settings& settings() const { return settings_; }
    [[nodiscard]] bool help_shown() const;
    void show_help(bool on);
    // The help overlay's text (every binding), as shown.
    [[nodiscard]] static std::string help_text(const Settings& settings);

    // The last problem writing settings.json ("" when none).
    [[nodiscard]] const std::string& save_problem() const { return save_problem_; }

    void update() override;

private:
    void on_action(const KeyAction& action, bool down);
    void change_volume(float& volume, float by);
    void save();
    void apply_volumes();
    void watch_window();
    void build_help();

    Settings settings_;
    std::unique_ptr<SettingsFile> file_;
    std::filesystem::path icon_;
    bool icon_set_ = false;
    Fingers fingers_{2000};
    std::map<std::string, int64_t> held_;  // action -> finger
    Ref<SceneObject> help_;                // the overlay's root (built on first use)
    std::string scene_seen_;
    // Window state waiting to be written.
    std::optional<Settings> pending_;
    double pending_since_ = 0.0;
    std::string save_problem_;
};

}  // namespace ish
