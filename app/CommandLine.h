#pragma once
// The ironshift command line:
//   ironshift [--headless] [--scene NAME|INDEX] [--level N] [--frames N] [--seconds S] [--dt S]
//             [--data-dir DIR] [--assets DIR] [--script FILE] [--report FILE|-] [--seed N] [--log FILE]
//             [--width W] [--height H] [--fullscreen] [--screenshot FILE]
//             [--autoplay] [--autoplay-levels N] [--bench NAME] [--enemies N] [--version]
//             [--ads house|record] [--analytics-url URL] [--shadows auto|scene|map|blob|none]
// A value given twice counts once, the last one winning: a script's "# args:"
// line goes first and the real command line after it, so the command line
// overrides what the script asks for.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ish {

struct AppOptions {
    bool headless = false;
    std::optional<std::string> scene;  // a scene name or a build index, as written
    std::optional<int> level;          // GlobalScripts.CurrLevelIndex before the first scene
    std::optional<int64_t> frames;     // stop after this many frames
    std::optional<double> seconds;     // stop once this much real time has run
    double dt = 1.0 / 60.0;            // real seconds per headless frame
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> assets;
    std::optional<std::filesystem::path> script;
    std::optional<std::string> report;  // a file, or "-" for standard output
    std::optional<uint64_t> seed;
    std::optional<std::filesystem::path> log;
    int width = 1280;  // window (or headless screen) size, pixels
    int height = 720;
    bool fullscreen = false;
    std::optional<std::filesystem::path> screenshot;  // PNG of the last frame
    // Given on the command line (not defaults): the settings file fills in
    // what was not given.
    bool width_given = false;
    bool height_given = false;
    bool fullscreen_given = false;
    bool autoplay = false;                  // the bot plays (Autoplay.h)
    std::optional<int> autoplay_levels;     // the run ends once the bot has won this many levels
    std::optional<std::string> bench;       // a whole-process benchmark (Bench.h) instead of a run
    std::optional<int> enemies;             // --bench arena: enemy count
    // "map", "blob" or "none" over every scene's own choice; "scene": each
    // scene's own; "auto" (as when not given): each scene's own, but the
    // shadow map only where the renderer keeps the frame rate with it.
    std::optional<std::string> shadows;
    [[nodiscard]] bool auto_shadows() const { return !shadows || *shadows == "auto"; }
    // The outside services (ServiceOptions.h).
    std::optional<std::string> ads;            // "house" or "record"
    std::optional<std::string> analytics_url;  // an http:// or https:// collector address
};

struct ParsedCommandLine {
    AppOptions options;
    bool help = false;      // --help: print `help_text` and exit 0
    std::string help_text;
    bool version = false;   // --version: print version_text() and exit 0
    std::string error;      // not empty: the first problem, ready to print
    [[nodiscard]] bool ok() const { return error.empty() && !help && !version; }
};

class CommandLine {
public:
    // Parses `args` (without the program's name). Bad values give an error
    // naming the option and the value; nothing throws.
    [[nodiscard]] static ParsedCommandLine parse(const std::vector<std::string>& args);
    // "ironshift 0.1.0" and the build's type, one line each.
    [[nodiscard]] static std::string version_text();
};

}  // namespace ish
