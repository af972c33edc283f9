/*
 * Turns the settings file into a complete set of values and writes it back without losing fields
 * it does not know. A new Settings holds the defaults of the action table, and load() replaces
 * only those for which the file has an acceptable value, adding a line to the problems for what it
 * rejects. It also remembers the JSON as read and whether the file was damaged. save() builds on
 * both, so load() must come first on the same SettingsFile, or the unknown fields of an existing
 * file are lost.
 */
#include "app/Settings.h"

#include "engine/files/JsonFile.h"
#include "engine/files/Printable.h"
#include "engine/files/ReplaceFile.h"
#include "engine/input/KeyNames.h"

#include <fmt/format.h>

#include <cmath>
#include <system_error>

namespace ish {
namespace {

// The player's settings are a few hundred bytes; the cap stops a link to a
// device or a runaway file from being read into memory.
const JsonLimits kFileLimits = JsonLimits::player_file();

// Keys a player reaches without looking; the joystick kit already takes
// W/A/S/D and the arrows for the stick, the vehicle panels space for the
// brake, Escape is the back key, F11 and F12 belong to the window.
const std::vector<KeyAction>& action_table() {
    // Built once, on the first call, so the pointers and spans handed out by find_action() and
    // actions() stay valid while the program runs.
    static const std::vector<KeyAction> table = {
        {"fire", "e", "rightshoulder", "Fire a rocket", {"FireButton"}},
        {"guns", "f", "x", "Fire the guns", {"GunButton"}},
        {"take_off", "t", "y", "Take off", {"TakeOffButton"}},
        {"land", "g", "b", "Land", {"LandButton"}},
        {"robot", "1", "dpup", "Turn into the robot", {"RobotButton"}},
        {"ground_form", "2", "dpright", "Turn into the ground vehicle", {"GroundButton"}},
        {"bike", "3", "dpdown", "Turn into the bike", {"BikeButton"}},
        {"helicopter", "4", "dpleft", "Turn into the helicopter", {"HelicopterButton"}},
        {"plane", "5", "", "Turn into the plane", {"PlaneButton"}},
        {"confirm", "return", "a", "Start the mission, go on, resume",
         {"DirectionNextButton", "StartButton", "SuccessNextButton", "ResumeButton", "ContinueButton"}},
        {"pause", "p", "start", "Pause, resume", {"PauseButton", "ResumeButton"}},
        {"help", "f1", "back", "Show or hide this help", {}},
        {"music_down", "f5", "", "Music quieter", {}},
        {"music_up", "f6", "", "Music louder", {}},
        {"effects_down", "f7", "", "Effects quieter", {}},
        {"effects_up", "f8", "", "Effects louder", {}},
    };
    return table;
}

}  // namespace

std::span<const KeyAction> Settings::actions() { return action_table(); }

// The match is exact, case included: "fire" is found, "Fire" gives null.
const KeyAction* Settings::find_action(std::string_view name) {
    for (const KeyAction& a : action_table()) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

Settings::Settings() {
    for (const KeyAction& a : action_table()) {
        // Each action gets an entry in both maps, even without a default: "plane" has "" as its
        // controller button, which means unbound.
        keys[std::string(a.name)] = std::string(a.key);
        controller[std::string(a.name)] = std::string(a.pad);
    }
}

Settings SettingsFile::load(std::vector<std::string>& problems) {
    Settings s;
    // Both are reset so that a second load() carries nothing over from the first.
    kept_ = nlohmann::ordered_json::object();
    damaged_ = false;
    const std::string name = printable_path(file_.string());
    nlohmann::ordered_json json;
    try {
        json = JsonFile::read_ordered(file_, kFileLimits);
    } catch (const JsonFileError& e) {
        // A missing file is the normal first start: nothing is reported, and save() will begin
        // from an empty object.
        if (e.missing()) return s;
        // A file that is there but not settings is kept aside before a new
        // one is written; a folder or a device in its place is left alone.
        damaged_ = e.kind() == JsonFileError::Kind::damaged;
        problems.push_back(fmt::format("{}; the default settings apply", e.what()));
        return s;
    }
    if (!json.is_object()) {
        // Valid JSON of another kind, such as [1, 2], counts as damaged too, so save() sets it
        // aside instead of overwriting it.
        damaged_ = true;
        problems.push_back(fmt::format("{}: must hold one JSON object {{...}}; the default settings apply", name));
        return s;
    }
    // Taken before the checks, so even an entry ignored below, such as an unknown action, is still
    // in the file after a save. A bad value of a known field is replaced there by the one in use.
    kept_ = json;

    // `out` holds the default on entry and changes only when the value passes, so the message can
    // print it as the value used.
    auto volume = [&](const char* field, float& out) {
        if (!json.contains(field)) return;
        const auto& v = json[field];
        // The type is tested first because get<double>() throws on a string. Both 1.5 and "0.8" in
        // quotes are rejected.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0 || v.get<double>() > 1.0) {
            problems.push_back(fmt::format("{}: \"{}\": {} is not a volume from 0 to 1; {} is used", name, field,
                                           printable(v.dump(), 40), out));
            return;
        }
        out = v.get<float>();
    };
    volume("music_volume", s.music_volume);
    volume("effects_volume", s.effects_volume);

    if (json.contains("fullscreen")) {
        if (json["fullscreen"].is_boolean()) {
            s.fullscreen = json["fullscreen"].get<bool>();
        } else {
            problems.push_back(fmt::format("{}: \"fullscreen\": {} is not true or false; false is used", name,
                                           printable(json["fullscreen"].dump(), 40)));
        }
    }

    if (json.contains("window")) {
        const auto& w = json["window"];
        if (!w.is_object()) {
            problems.push_back(fmt::format("{}: \"window\": must be {{\"width\": W, \"height\": H}}", name));
        } else {
            // Width and height are judged separately: 1920 by 100 gives a width of 1920 and keeps
            // the default height of 720.
            for (auto [field, out] : {std::pair{"width", &s.window_width}, std::pair{"height", &s.window_height}}) {
                if (!w.contains(field)) continue;
                const auto& v = w[field];
                // A number written as 1280.0 is not an integer here and is rejected. The range is
                // tested in 64 bits, before the value is narrowed: 4294968576 would otherwise be
                // cut to 1280 and pass.
                if (!v.is_number_integer() || v.get<int64_t>() < Settings::kMinWindow ||
                    v.get<int64_t>() > Settings::kMaxWindow) {
                    problems.push_back(fmt::format("{}: \"window\".\"{}\": {} is not a whole number of pixels from {} "
                                                   "to {}; {} is used",
                                                   name, field, printable(v.dump(), 40), Settings::kMinWindow,
                                                   Settings::kMaxWindow,
                                                   *out));
                    continue;
                }
                *out = static_cast<int>(v.get<int64_t>());
            }
        }
    }

    // Reads one table of bindings. An entry that is skipped leaves the constructor's default in
    // `out`, so one bad name does not affect the others.
    auto bindings = [&](const char* field, std::map<std::string, std::string>& out, bool controller) {
        if (!json.contains(field)) return;
        const auto& table = json[field];
        if (!table.is_object()) {
            problems.push_back(fmt::format("{}: \"{}\": must map actions to {}", name, field,
                                           controller ? "controller buttons" : "key names"));
            return;
        }
        for (const auto& [action, value] : table.items()) {
            // Without this test an unknown name would add an entry to the map that no action uses.
            if (Settings::find_action(action) == nullptr) {
                problems.push_back(fmt::format("{}: \"{}\".{}: no such action; it is ignored", name, field, quote(action, 60)));
                continue;
            }
            if (!value.is_string()) {
                problems.push_back(fmt::format("{}: \"{}\".\"{}\": {} is not a name; the default is used", name, field,
                                               action, printable(value.dump(), 40)));
                continue;
            }
            const std::string raw = value.get<std::string>();
            if (raw.empty()) {  // "" unbinds the action
                out[action] = "";
                continue;
            }
            const bool known = controller ? KeyNames::is_known_button(raw) : KeyNames::is_known(raw);
            if (!known) {
                problems.push_back(fmt::format("{}: \"{}\".\"{}\": {} is not a {}; the default is used", name,
                                               field, action, quote(raw, 60), controller ? "controller button" : "key"));
                continue;
            }
            // Stored in normalised form, the same canonical naming the rest of the program works
            // with, whatever accepted spelling the player used.
            out[action] = controller ? KeyNames::normalise_control(raw) : KeyNames::normalise(raw);
        }
    };
    bindings("keys", s.keys, false);
    bindings("controller", s.controller, true);
    return s;
}

bool SettingsFile::save(const Settings& s, std::string& problem) {
    std::error_code ec;
    // If the damaged file has been removed since load(), there is nothing to set aside.
    if (damaged_ && std::filesystem::exists(file_, ec)) {
        // Keep what the player wrote before putting a new file in its place.
        std::filesystem::path aside = file_;
        // Appends to the whole name, giving settings.json.damaged, where replace_extension() would
        // drop ".json".
        aside += ".damaged";
        std::filesystem::rename(file_, aside, ec);
        // Stops before anything is written, so the player's damaged text is not overwritten.
        if (ec) {
            problem = fmt::format("{}: cannot set the damaged file aside as {}: {}", file_.string(), aside.string(),
                                  ec.message());
            return false;
        }
        // Cleared so that the next save does not move the new, good file over the damaged copy.
        damaged_ = false;
    }
    // Works on a copy: if the write fails, kept_ still holds what was last read or written.
    nlohmann::ordered_json json = kept_;
    // Rounded so the file reads as the player set it (0.7, not 0.699999988).
    auto rounded = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
    // 0.8f widens to about 0.800000012; times 1000 it rounds to 800, and 800 / 1000 is written as
    // 0.8. Digits past the third are dropped, so 0.1234 becomes 0.123.
    json["music_volume"] = rounded(s.music_volume);
    json["effects_volume"] = rounded(s.effects_volume);
    json["fullscreen"] = s.fullscreen;
    // A "window" of another kind, which load() reported, is replaced here, because indexing a
    // number or string by a field name throws. An existing object keeps its other fields.
    if (!json.contains("window") || !json["window"].is_object()) json["window"] = nlohmann::ordered_json::object();
    json["window"]["width"] = s.window_width;
    json["window"]["height"] = s.window_height;
    for (auto [field, table] : {std::pair{"keys", &s.keys}, std::pair{"controller", &s.controller}}) {
        if (!json.contains(field) || !json[field].is_object()) json[field] = nlohmann::ordered_json::object();
        // Only the actions in the map are written; other entries of the table stay as they were.
        for (const auto& [action, name] : *table) json[field][action] = name;
    }

    if (!replace_file(file_, json.dump(2) + "\n", problem)) {
        problem = fmt::format("{}: {}", printable_path(file_.string()), problem);
        return false;
    }
    // Done only after a successful write, so the next save starts from what the file now holds.
    kept_ = std::move(json);
    return true;
}

}  // namespace ish
