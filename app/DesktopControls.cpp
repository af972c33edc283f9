/*
 * Turns key and controller presses into touches on on-screen buttons, and looks after the help
 * overlay, the volumes and the remembered window state. Each frame update() polls the bindings in
 * settings_ and passes presses and releases to on_action(), which holds or lifts a finger, toggles
 * the help or steps a volume. It then applies the volumes again and lets watch_window() compare
 * the window with settings_. Both volume changes and settled window changes end in save(), the one
 * place that writes the settings out.
 */
#include "app/DesktopControls.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ish {
namespace {

// The help overlay lies over every canvas of the game.
constexpr int kHelpSortingOrder = 10000;

// Names of up to three characters are upper-cased whole ("f5" gives "F5"), longer ones only in
// their first letter ("space" gives "Space"). The cast to unsigned char matters because toupper is
// undefined for negative char values.
std::string shown_key(const std::string& name) {
    if (name.empty()) return "-";
    std::string out = name;
    if (out.size() <= 3) {
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    }
    return out;
}

// A picture that fails to load or convert is logged and leaves the window's icon as it was.
void set_window_icon(Window& window, const std::filesystem::path& file) {
    std::string error;
    Bitmap icon = Bitmap::load(file, &error);
    if (icon.empty()) {
        logf("window icon {}: {}", file.string(), error);
        return;
    }
    // The surface borrows the bitmap's pixels instead of copying them, so `icon` must outlive it.
    // A row is width * 4 bytes, one byte each for R, G, B and A.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 32,
                                                              icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        logf("window icon {}: {}", file.string(), SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window.handle(), surface);  // SDL copies the pixels
    SDL_FreeSurface(surface);
}

}  // namespace

// The settings must be stored before apply_volumes() reads them. The returned reference belongs to
// the kept object, not to the caller.
DesktopControls& DesktopControls::install(Engine& engine, const Settings& settings, std::unique_ptr<SettingsFile> file,
                                          std::filesystem::path icon) {
    SceneObject& holder = engine.create_object("Ironshift Desktop");
    engine.keep_across_scenes(holder);
    auto& controls = holder.add_component<DesktopControls>();
    controls.settings_ = settings;
    controls.file_ = std::move(file);
    controls.icon_ = std::move(icon);
    controls.apply_volumes();
    return controls;
}

// Columns are padded to 34 and 14 characters, so they line up only in a fixed-width font. An
// action with a missing or empty binding shows "-", and a volume of 0.7 prints as "70%".
std::string DesktopControls::help_text(const Settings& settings) {
    std::string out = "Keys and controller\n\n";
    out += fmt::format("{:<34}{:<14}{}\n", "Move, turn, climb", "W A S D", "left stick");
    out += fmt::format("{:<34}{:<14}{}\n", "", "arrows", "");
    out += fmt::format("{:<34}{:<14}{}\n", "Back, pause", "Esc", "");
    for (const KeyAction& a : Settings::actions()) {
        const auto key = settings.keys.find(std::string(a.name));
        const auto pad = settings.controller.find(std::string(a.name));
        out += fmt::format("{:<34}{:<14}{}\n", a.description,
                           shown_key(key == settings.keys.end() ? std::string() : key->second),
                           pad == settings.controller.end() || pad->second.empty() ? std::string("-") : pad->second);
    }
    out += fmt::format("{:<34}{:<14}{}\n", "Fullscreen", "F11", "");
    out += fmt::format("{:<34}{:<14}{}\n", "Screenshot", "F12", "");
    out += fmt::format("\nMusic {:.0f}%   Effects {:.0f}%", settings.music_volume * 100.0f,
                       settings.effects_volume * 100.0f);
    return out;
}

bool DesktopControls::help_shown() const {
    const SceneObject* help = help_.get();
    return help != nullptr && help->active_self();
}

// Builds the overlay under this component's own object, which install() keeps across scenes. The
// text stays empty here; show_help() fills it in.
void DesktopControls::build_help() {
    Engine& engine = Engine::current();
    SceneObject& root = engine.create_object("HelpOverlay", &object());
    auto& canvas = root.add_component<Canvas>();
    canvas.sorting_order = kHelpSortingOrder;
    SceneObject& panel = engine.create_object("HelpPanel", &root);
    auto& panel_rect = panel.add_component<RectTransform>();
    panel_rect.size = {820.0f, 680.0f};
    auto& shade = panel.add_component<Image>();
    shade.colour = {0.05f, 0.06f, 0.09f, 0.97f};
    shade.raycast_target = true;  // the game behind it takes no presses while it is shown
    SceneObject& text_object = engine.create_object("HelpText", &panel);
    auto& text_rect = text_object.add_component<RectTransform>();
    text_rect.anchor_min = {0.0f, 0.0f};
    text_rect.anchor_max = {1.0f, 1.0f};
    // With the anchors stretched over the whole panel, a negative size is a margin: 820 x 680
    // leaves 760 x 640 for the text.
    text_rect.size = {-60.0f, -40.0f};
    auto& text = text_object.add_component<Text>();
    text.font_size = 19;
    text.font = "DejaVu Sans Mono";  // columns line up
    text.rich_text = false;
    text.wrap = false;
    text.colour = {0.92f, 0.94f, 0.97f, 1.0f};
    help_ = Ref<SceneObject>(&root);
}

// Calling this with true while the overlay is already up rewrites its text, which change_volume()
// relies on. Hiding an overlay that was never built does nothing.
void DesktopControls::show_help(bool on) {
    if (on && help_.get() == nullptr) build_help();
    SceneObject* help = help_.get();
    if (help == nullptr) return;
    if (on) {
        for (SceneObject* o : Engine::current().all_objects()) {
            // The name alone could match an object of the game, so only descendants of the overlay
            // count.
            if (o->name != "HelpText" || !o->transform().is_child_of(help->transform())) continue;
            if (Text* text = o->get_component<Text>()) text->text = help_text(settings_);
        }
    }
    help->set_active(on);
}

void DesktopControls::update() {
    Engine& engine = Engine::current();
    Input* input = engine.get<Input>();
    if (engine.scenes().current_name() != scene_seen_) {
        // A new scene: presses of the old one are gone with its objects.
        scene_seen_ = engine.scenes().current_name();
        // A key still down across the change has no entry any more, so its later release is
        // ignored in on_action().
        held_.clear();
        fingers_.forget_all();
    }
    if (input != nullptr) {
        for (const KeyAction& a : Settings::actions()) {
            // operator[] adds an empty string for an action without a binding, and the checks
            // below treat an empty string as unbound.
            const std::string& key = settings_.keys[std::string(a.name)];
            const std::string& pad = settings_.controller[std::string(a.name)];
            const bool down = (!key.empty() && input->key_down(key)) || (!pad.empty() && input->button_down(pad));
            const bool up = (!key.empty() && input->key_up(key)) || (!pad.empty() && input->button_up(pad));
            // The press is handled before the release, so a key that goes down and up within one
            // frame still has its finger lifted.
            if (down) on_action(a, true);
            if (up) on_action(a, false);
        }
    }
    // Repeated every frame, so an audio system that was not there at install() still gets the
    // volumes.
    apply_volumes();
    watch_window();
}

// Only actions that hold a finger care about the release; help and volume act on the press alone.
void DesktopControls::on_action(const KeyAction& action, bool down) {
    Engine& engine = Engine::current();
    const std::string name(action.name);
    if (!down) {
        if (auto it = held_.find(name); it != held_.end()) {
            fingers_.lift(engine, it->second);
            held_.erase(it);
        }
        return;
    }
    if (name == "help") {
        show_help(!help_shown());
    } else if (name == "music_down") {
        change_volume(settings_.music_volume, -kVolumeStep);
    } else if (name == "music_up") {
        change_volume(settings_.music_volume, kVolumeStep);
    } else if (name == "effects_down") {
        change_volume(settings_.effects_volume, -kVolumeStep);
    } else if (name == "effects_up") {
        // An action already holding a finger ignores a second press, for example from the
        // controller while the key is down. Otherwise the first finger's id would be overwritten
        // and never lifted.
        change_volume(settings_.effects_volume, kVolumeStep);
    } else if (!held_.contains(name)) {
        for (std::string_view button : action.buttons) {
            if (SceneObject* target = Fingers::find_ui(engine, button)) {
                const int64_t finger = fingers_.hold(engine, *target);
                // hold() gives -1 when no finger went down; that is not stored, so the release
                // finds nothing to lift.
                if (finger >= 0) held_[name] = finger;
                break;
            }
        }
    }
}

// `volume` refers into settings_, so the steps after the assignment see the new value. Rounding to
// tenths stops float error from building up and pulls odd values onto the grid: 0.74 + 0.1 becomes
// 0.8. The clamp keeps 1.0 + 0.1 at 1.0.
void DesktopControls::change_volume(float& volume, float by) {
    volume = std::clamp(std::round((volume + by) * 10.0f) / 10.0f, 0.0f, 1.0f);
    apply_volumes();
    if (help_shown()) show_help(true);  // the overlay shows the volumes
    save();
}

void DesktopControls::save() {
    // A volume change can land while a window change is still settling. Since settings_ does not
    // hold that change yet, watch_window() notices it again and restarts the wait.
    pending_.reset();
    if (!file_) return;
    std::string problem;
    if (!file_->save(settings_, problem)) {
        // The same problem is logged once, not at every attempt; a successful save clears it, so a
        // later recurrence is logged again.
        if (problem != save_problem_) logf("settings: {}", problem);
        save_problem_ = problem;
    } else {
        save_problem_.clear();
    }
}

// The audio system plays music sources at the music volume and everything
// else at the effects volume.
void DesktopControls::apply_volumes() {
    Engine* engine = Engine::current_or_null();
    if (engine == nullptr) return;
    Audio* audio = engine->get<Audio>();
    if (audio == nullptr) return;
    audio->master_volume = settings_.effects_volume;
    audio->music_volume = settings_.music_volume;
}

// Does nothing until the renderer has a window, which is why the icon is set here and not in
// install().
void DesktopControls::watch_window() {
    Engine& engine = Engine::current();
    Renderer* renderer = engine.get<Renderer>();
    Window* window = renderer != nullptr ? renderer->window() : nullptr;
    if (window == nullptr) return;
    if (!icon_set_) {
        // Set before the attempt, so a bad picture is tried and logged only once.
        icon_set_ = true;
        if (!icon_.empty()) set_window_icon(*window, icon_);
    }
    Settings now = settings_;
    now.fullscreen = window->fullscreen();
    // In fullscreen the stored width and height are left alone, so the windowed size is not
    // replaced by the screen's.
    if (!now.fullscreen) {
        const glm::ivec2 size = window->size();
        now.window_width = std::clamp(size.x, Settings::kMinWindow, Settings::kMaxWindow);
        now.window_height = std::clamp(size.y, Settings::kMinWindow, Settings::kMaxWindow);
    }
    // Also reached when the window returns to its saved state before the wait is over, and then
    // nothing is written.
    if (now == settings_) {
        pending_.reset();
        return;
    }
    // Each further change restarts the wait: with changes at 10.0 s and 10.3 s, the save comes no
    // earlier than 10.8 s.
    if (!pending_ || !(*pending_ == now)) {
        pending_ = now;
        pending_since_ = engine.clock.real_time;
        return;
    }
    if (engine.clock.real_time - pending_since_ >= kSettleSeconds) {
        settings_ = now;
        save();
    }
}

}  // namespace ish
