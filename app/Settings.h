#pragma once
// The player's settings: settings.json in the user data folder, read when the
// program starts and written whenever a setting changes (volume keys, F11
// fullscreen, a resized window).
//
//   {
//     "music_volume": 0.8,            0..1
//     "effects_volume": 1.0,          0..1
//     "fullscreen": false,
//     "window": {"width": 1280, "height": 720},   pixels, 320..16384
//     "keys": {"fire": "e", ...},     action -> key name (KeyNames.h)
//     "controller": {"fire": "rightshoulder", ...}   action -> controller button
//   }
//
// Every field may be left out (its default holds). A file that is not JSON
// (a parse error of any kind, nesting past 64 levels, more than 256 KB), or a
// value of the wrong kind or out of range, is reported with the file name and
// the place (line and column, or the field) and loses nothing: the other
// values still apply, the default stands in for the bad one, and the file is
// left as it is until the player changes a setting; the damaged file is then
// kept beside it as settings.json.damaged before the new one is written. A
// folder, a device or a pipe in place of the file is named, never read, and
// left alone. Fields the game does not know are kept when the file is
// written. Writes replace the file in one step (ReplaceFile.h), so a crash
// never leaves half a file.
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ish {

// One thing a key or a controller button does. Most press an on-screen
// button (the first of `buttons` that is active in the scene), exactly as a
// finger would; the rest change a setting or show the help overlay.
struct KeyAction {
    std::string_view name;         // as in settings.json ("fire")
    std::string_view key;          // default key
    std::string_view pad;          // default controller button ("" for none)
    std::string_view description;  // for the help overlay
    std::vector<std::string_view> buttons;  // on-screen buttons it presses, in order of preference
};

struct Settings {
    static constexpr float kDefaultMusicVolume = 0.8f;
    static constexpr float kDefaultEffectsVolume = 1.0f;
    static constexpr int kMinWindow = 320;
    static constexpr int kMaxWindow = 16384;

    float music_volume = kDefaultMusicVolume;
    float effects_volume = kDefaultEffectsVolume;
    bool fullscreen = false;
    int window_width = 1280;
    int window_height = 720;
    std::map<std::string, std::string> keys;        // action -> key (canonical name)
    std::map<std::string, std::string> controller;  // action -> controller button

    // Every action, in the order the help overlay lists them.
    [[nodiscard]] static std::span<const KeyAction> actions();
    [[nodiscard]] static const KeyAction* find_action(std::string_view name);
    // Defaults for every action.
    Settings();

    bool operator==(const Settings&) const = default;
};

class SettingsFile {
public:
    static constexpr const char* kFileName = "settings.json";

    // The settings file of a data folder.
    explicit SettingsFile(std::filesystem::path file) : file_(std::move(file)) {}
    [[nodiscard]] static SettingsFile in(const std::filesystem::path& data_dir) { return SettingsFile(data_dir / kFileName); }

    // Reads the file (absent: the defaults, no problem). Each problem is one
    // line "<file>: ..." ready to print.
    [[nodiscard]] Settings load(std::vector<std::string>& problems);
    // Writes `settings` (fields the game does not know, read by load(), are
    // kept). False with `problem` set when the file cannot be written.
    bool save(const Settings& settings, std::string& problem);

    [[nodiscard]] const std::filesystem::path& path() const { return file_; }

private:
    std::filesystem::path file_;
    nlohmann::ordered_json kept_ = nlohmann::ordered_json::object();  // the file as read
    bool damaged_ = false;  // the file as read was not a JSON object
};

}  // namespace ish
