/*
 * Turns the many spellings of a key or controller name into one canonical form and tells whether
 * that form is in a fixed table. Keys go through fold, then one lookup in aliases; is_known tests
 * the result against known_keys. Controls take a separate path, fold_control, which drops
 * separators instead of collapsing them and has its own aliases. The paths stay apart because a
 * word can differ: "back" becomes "escape" as a key but stays "back" as a button. The tables are
 * function-local statics, built on first use and not changed afterwards.
 */
#include "engine/input/KeyNames.h"

#include <array>
#include <cctype>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ish {
namespace {

// Lower case, blanks and underscores collapsed to single blanks, trimmed.
std::string fold(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    bool blank = false;
    for (char ch : name) {
        // A byte above 127 may be negative as a plain char, and isspace and tolower are undefined
        // for such values.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isspace(c) != 0 || c == '_') {
            // A blank is only remembered here and written before the next visible character, so a
            // trailing one is dropped, and a leading one does not count while out is empty: "
            // Left__Shift " gives "left shift".
            blank = !out.empty();
            continue;
        }
        if (blank) out.push_back(' ');
        blank = false;
        out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

// Left sides must be written as fold returns them, or the lookup cannot match. Right sides must be
// in known_keys, since normalise looks up once and does not follow a second alias.
const std::unordered_map<std::string, std::string>& aliases() {
    static const std::unordered_map<std::string, std::string> table = {
        {"esc", "escape"},          {"back", "escape"},          {"ac back", "escape"},
        {"enter", "return"},        {"spacebar", "space"},       {"del", "delete"},
        {"ins", "insert"},          {"pgup", "page up"},         {"pageup", "page up"},
        {"pgdn", "page down"},      {"pagedown", "page down"},   {"left arrow", "left"},
        {"leftarrow", "left"},      {"right arrow", "right"},    {"rightarrow", "right"},
        {"up arrow", "up"},         {"uparrow", "up"},           {"down arrow", "down"},
        {"downarrow", "down"},      {"lshift", "left shift"},    {"rshift", "right shift"},
        {"leftshift", "left shift"}, {"rightshift", "right shift"}, {"lctrl", "left ctrl"},
        {"rctrl", "right ctrl"},    {"left control", "left ctrl"}, {"right control", "right ctrl"},
        {"lalt", "left alt"},       {"ralt", "right alt"},       {"capslock", "caps lock"},
        {"-", "minus"},             {"=", "equals"},             {",", "comma"},
        {".", "period"},            {"/", "slash"},              {"\\", "backslash"},
        {";", "semicolon"},         {"'", "quote"},              {"[", "left bracket"},
        {"]", "right bracket"},     {"`", "backquote"},          {"keypad +", "keypad plus"},
        {"keypad -", "keypad minus"}, {"keypad *", "keypad multiply"}, {"keypad /", "keypad divide"},
        {"keypad .", "keypad period"}, {"printscreen", "print screen"}, {"scrolllock", "scroll lock"},
        {"application", "menu"},
    };
    return table;
}

// Holds canonical names only: is_known normalises first, so an alias needs no entry here.
const std::unordered_set<std::string>& known_keys() {
    static const std::unordered_set<std::string> table = [] {
        std::unordered_set<std::string> t;
        for (char c = 'a'; c <= 'z'; ++c) t.insert(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) {
            t.insert(std::string(1, c));
            t.insert(std::string("keypad ") + c);
        }
        for (int i = 1; i <= 24; ++i) t.insert("f" + std::to_string(i));
        for (const char* k : {"escape", "return", "space", "tab", "backspace", "delete", "insert", "home", "end",
                              "page up", "page down", "left", "right", "up", "down", "left shift", "right shift",
                              "left ctrl", "right ctrl", "left alt", "right alt", "left gui", "right gui",
                              "caps lock", "minus", "equals", "comma", "period", "slash", "backslash", "semicolon",
                              "quote", "left bracket", "right bracket", "backquote", "keypad enter", "keypad plus",
                              "keypad minus", "keypad multiply", "keypad divide", "keypad period", "print screen",
                              "scroll lock", "pause", "menu"}) {
            t.insert(k);
        }
        return t;
    }();
    return table;
}

// Removes separators altogether, so "Left-Stick X" and "left_stick_x" both become "leftstickx" and
// then "leftx". Hyphens go too, unlike in fold, where "-" by itself has to survive to become
// "minus".
std::string fold_control(std::string_view name) {
    std::string out;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isspace(c) != 0 || c == '_' || c == '-') continue;
        out.push_back(static_cast<char>(std::tolower(c)));
    }
    static const std::unordered_map<std::string, std::string> control_aliases = {
        {"dpadup", "dpup"},         {"dpaddown", "dpdown"},     {"dpadleft", "dpleft"},
        {"dpadright", "dpright"},   {"leftstickx", "leftx"},    {"leftsticky", "lefty"},
        {"rightstickx", "rightx"},  {"rightsticky", "righty"},  {"triggerleft", "lefttrigger"},
        {"triggerright", "righttrigger"}, {"lb", "leftshoulder"}, {"rb", "rightshoulder"},
    };
    if (auto it = control_aliases.find(out); it != control_aliases.end()) return it->second;
    return out;
}

}  // namespace

std::string KeyNames::normalise(std::string_view name) {
    std::string folded = fold(name);
    // A blank alone folds to nothing; SDL names the space bar "Space".
    if (folded.empty() && !name.empty() && name.find(' ') != std::string_view::npos) return "space";
    if (auto it = aliases().find(folded); it != aliases().end()) return it->second;
    return folded;
}

bool KeyNames::is_known(std::string_view name) { return known_keys().count(normalise(name)) != 0; }

std::string KeyNames::normalise_control(std::string_view name) { return fold_control(name); }

// Aliases pass as well: "LB" is looked up as "leftshoulder".
bool KeyNames::is_known_button(std::string_view name) {
    static const std::unordered_set<std::string> buttons = {
        "a",         "b",          "x",            "y",             "back", "guide",  "start",  "leftstick",
        "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright"};
    return buttons.count(normalise_control(name)) != 0;
}

// Triggers count as axes, not buttons: "Trigger Left" becomes "lefttrigger", which is found here
// but not in is_known_button.
bool KeyNames::is_known_axis(std::string_view name) {
    static const std::unordered_set<std::string> axes = {"leftx", "lefty", "rightx", "righty", "lefttrigger",
                                                         "righttrigger"};
    return axes.count(normalise_control(name)) != 0;
}

}  // namespace ish
