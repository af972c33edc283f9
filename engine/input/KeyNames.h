#pragma once
// Key and controller names as the game, scripts and device backends write
// them. A key name is case-insensitive and blank-insensitive: "Escape",
// "escape" and " ESCAPE " are the same key; underscores count as blanks
// ("left_shift" is "left shift").
//
// Canonical key names (what normalise() returns):
//   letters "a".."z", digits "0".."9", "f1".."f24",
//   "escape" (also the device's back key: "back", "ac back", "esc"),
//   "return" ("enter"), "space", "tab", "backspace", "delete", "insert",
//   "home", "end", "page up", "page down", "left", "right", "up", "down",
//   "left shift", "right shift", "left ctrl", "right ctrl", "left alt",
//   "right alt", "left gui", "right gui", "caps lock", "minus", "equals",
//   "comma", "period", "slash", "backslash", "semicolon", "quote",
//   "left bracket", "right bracket", "backquote", "keypad 0".."keypad 9",
//   "keypad enter", "keypad plus", "keypad minus", "keypad multiply",
//   "keypad divide", "keypad period", "print screen", "scroll lock", "pause",
//   "menu".
// SDL's own key names (SDL_GetKeyName) normalise to these, so a device
// backend may pass them through unchanged. Names outside the table are kept
// as written (lower case) so that no key of a device is lost.
//
// Controller buttons and axes use SDL's game-controller names:
//   buttons "a", "b", "x", "y", "back", "guide", "start", "leftstick",
//   "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown",
//   "dpleft", "dpright"; axes "leftx", "lefty", "rightx", "righty",
//   "lefttrigger", "righttrigger". Case, blanks and underscores are ignored
//   ("left_x" is "leftx"; "dpad up" is "dpup").
#include <string>
#include <string_view>

namespace ish {

class KeyNames {
public:
    // The canonical name of a key ("Left Shift" → "left shift", "Esc" → "escape").
    [[nodiscard]] static std::string normalise(std::string_view name);
    // True when the name is one of the canonical keys above (or an alias of one).
    [[nodiscard]] static bool is_known(std::string_view name);
    // The canonical name of a controller button or axis ("Left_X" → "leftx").
    [[nodiscard]] static std::string normalise_control(std::string_view name);
    [[nodiscard]] static bool is_known_button(std::string_view name);
    [[nodiscard]] static bool is_known_axis(std::string_view name);
};

}  // namespace ish
