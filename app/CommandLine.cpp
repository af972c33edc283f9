/*
 * Turns the argument words into AppOptions, or into one error message. parse() first scans the raw
 * words for options left without a value, then lets CLI11 sort the words into strings and flags,
 * and last converts and range-checks those strings one option at a time. The first problem found
 * is kept in the result's error, and later checks still run and still store their values. A caller
 * must therefore look at the error before using the options.
 */
#include "app/CommandLine.h"

#include "app/NumberText.h"

#include "engine/analytics/CollectorAddress.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <string_view>

namespace ish {
namespace {

// Must name the same options as the add_option calls in parse(): one left out here is not covered
// by missing_value, neither when its own value is lacking nor when it follows another option that
// lacks one.
constexpr std::string_view kValueOptions[] = {"--scene", "--level", "--frames", "--seconds", "--dt",
                                              "--data-dir", "--assets", "--script", "--report", "--seed",
                                              "--log", "--width", "--height", "--screenshot",
                                              "--autoplay-levels", "--bench", "--enemies", "--ads",
                                              "--analytics-url", "--shadows"};
// --help and -h have no add_flag call below because CLI::App supplies them itself.
constexpr std::string_view kFlagOptions[] = {"--headless", "--fullscreen", "--help", "-h", "--autoplay", "--version"};

// The benchmarks --bench knows (Bench.h).
constexpr std::string_view kBenchNames[] = {"level", "load", "arena", "render"};

// A value option matches by the part before "=", so both "--frames" and "--frames=10" count; a
// flag must match as a whole word. A word such as "-5" or a lone "-" is in neither list and can
// stand as a value.
bool is_option_name(std::string_view word) {
    const std::string_view name = word.substr(0, word.find('='));
    for (std::string_view o : kValueOptions) {
        if (name == o) return true;
    }
    for (std::string_view o : kFlagOptions) {
        if (word == o) return true;
    }
    return false;
}

// "--frames --report x" would otherwise read as an unexpected "x": name the
// option whose value is missing instead.
std::string missing_value(const std::vector<std::string>& args) {
    // Goes through the words from left to right and names the first option at fault; an empty
    // result means none. An empty word after an option passes here and is left to the checks in
    // parse().
    for (std::size_t i = 0; i < args.size(); ++i) {
        for (std::string_view o : kValueOptions) {
            // The "--frames=" form: nine characters, one more than the eight of the name, with "="
            // as the last.
            if (args[i].size() == o.size() + 1 && args[i].starts_with(o) && args[i].back() == '=') {
                return fmt::format("{}: needs a value", o);
            }
            if (args[i] != o) continue;
            // Either nothing follows the option or the next word is itself an option. A value that
            // is spelled like an option is therefore taken as missing when it stands as a separate
            // word.
            if (i + 1 == args.size() || is_option_name(args[i + 1])) return fmt::format("{}: needs a value", o);
        }
    }
    return {};
}

}  // namespace

// The words are passed on as they are, so args must not begin with the program's name. Bad input
// comes back in the result's error, not as a CLI11 parse exception.
ParsedCommandLine CommandLine::parse(const std::vector<std::string>& args) {
    ParsedCommandLine result;
    AppOptions& o = result.options;
    CLI::App app{"Ironshift: a combat robot in a city that turns into vehicles.", "ironshift"};
    // Repeats: the last value wins (a script's "# args:" come first).
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    // Numbers are taken as text too, so that the checks below can quote what was typed and state
    // the allowed range. CLI11 keeps references to these strings and fills them during app.parse,
    // so they must live until then.
    std::string scene, level, frames, seconds, dt, data_dir, assets, script, report, seed, log, width, height,
        screenshot, autoplay_levels, bench, enemies;
    // Flags are bound straight to the result and need no later conversion. CLI11 hands its option
    // defaults to options created afterwards, so the repeat policy has to be set before this first
    // one.
    app.add_flag("--headless", o.headless, "Run with no window, GPU or sound device");
    auto* scene_opt = app.add_option("--scene", scene, "First scene, by name or build index (default: build index 0)")
                         ->type_name("NAME|INDEX");
    auto* level_opt = app.add_option("--level", level, "Level index (GlobalScripts.CurrLevelIndex) before the first scene")
                         ->type_name("N");
    auto* frames_opt = app.add_option("--frames", frames, "Stop after N frames")->type_name("N");
    auto* seconds_opt = app.add_option("--seconds", seconds, "Stop after S seconds of real time")->type_name("S");
    auto* dt_opt = app.add_option("--dt", dt, "Real seconds per headless frame (default 1/60)")->type_name("S");
    auto* data_opt = app.add_option("--data-dir", data_dir, "User data folder (saved settings)")->type_name("DIR");
    auto* assets_opt = app.add_option("--assets", assets, "Asset folder (build.json, scenes/, prefabs/)")
                         ->type_name("DIR");
    auto* script_opt = app.add_option("--script", script, "Input script to play")->type_name("FILE");
    auto* report_opt = app.add_option("--report", report, "At exit, write a JSON report to FILE (- for standard output)")
                         ->type_name("FILE|-");
    auto* seed_opt = app.add_option("--seed", seed, "Seed of every random draw")->type_name("N");
    auto* log_opt = app.add_option("--log", log, "Write the diagnostic log to FILE instead of standard error")
                         ->type_name("FILE");
    auto* width_opt = app.add_option("--width", width, "Window width in pixels (headless: the screen the UI lays out for)")
                         ->type_name("W");
    auto* height_opt = app.add_option("--height", height, "Window height in pixels")->type_name("H");
    auto* fullscreen_opt = app.add_flag("--fullscreen", o.fullscreen, "Fullscreen window");
    auto* shot_opt = app.add_option("--screenshot", screenshot, "Save the last frame drawn as a PNG file")
                         ->type_name("FILE");
    app.add_flag("--autoplay", o.autoplay,
                 "A bot plays: through the menus to the highest open level, then each level in turn");
    auto* levels_opt = app.add_option("--autoplay-levels", autoplay_levels,
                                      "With --autoplay: end the run once the bot has won N levels")
                           ->type_name("N");
    auto* bench_opt = app.add_option("--bench", bench,
                                     "Run a benchmark and print one line: level, load, render, or arena (with --enemies)")
                          ->type_name("NAME");
    auto* enemies_opt = app.add_option("--enemies", enemies, "--bench arena: the number of enemies (default 1000)")
                            ->type_name("N");
    // Unlike --help this does not interrupt the parse: the remaining options are still read and
    // checked, and a bad one still sets the error.
    app.add_flag("--version", result.version, "Print the version and exit");
    std::string shadows;
    auto* shadows_opt = app.add_option("--shadows", shadows,
                                       "Shadows: auto (default: the shadow map where the renderer keeps 60 fps with it, "
                                       "else blob), scene (each scene's own), or map, blob or none in every scene")
                            ->type_name("auto|scene|map|blob|none");
    // The outside services.
    std::string ads, analytics_url;
    auto* ads_opt = app.add_option("--ads", ads,
                                   "house: draw the house adverts, headless too; record: record them, never draw")
                        ->type_name("house|record");
    auto* analytics_url_opt = app.add_option("--analytics-url", analytics_url,
                                             "Upload analytics events to the collector at URL too")
                                  ->type_name("URL");

    if (std::string missing = missing_value(args); !missing.empty()) {
        if (std::find(args.begin(), args.end(), "--help") == args.end() &&
            std::find(args.begin(), args.end(), "-h") == args.end()) {
            // Returns before CLI11 has read anything, so the options still hold their defaults.
            result.error = std::move(missing);
            return result;
        }
    }
    // CLI11's vector overload expects the last argument first and consumes the vector from its
    // back, hence a reversed copy.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        result.help = true;
        result.help_text = app.help();
        return result;
    } catch (const CLI::ParseError& e) {
        result.error = e.what();
        return result;
    }

    // Keeps the first message only. First means the order of the checks below, not of the command
    // line: "--dt 9 --level x" reports --level.
    auto fail = [&](std::string message) {
        if (result.error.empty()) result.error = std::move(message);
    };
    // True when the option was given, even with an empty value; the caller then stores the empty
    // text, and the error marks it as unusable.
    auto text_option = [&](CLI::Option* opt, const std::string& value, const char* name, const char* what) {
        if (!*opt) return false;
        if (value.empty()) fail(fmt::format("{}: needs {}", name, what));
        return true;
    };

    if (text_option(scene_opt, scene, "--scene", "a scene name or a build index")) o.scene = scene;
    // The value is stored whether or not it could be read, as with the other numbers below. No
    // range is checked for a level index here.
    if (*level_opt) {
        int v = 0;
        if (!parse_integer(level, v)) fail(fmt::format("--level {}: must be a whole number (a level index)", level));
        o.level = v;
    }
    if (*frames_opt) {
        int64_t v = 0;
        if (!parse_integer(frames, v) || v < 0) fail(fmt::format("--frames {}: must be a whole number, 0 or more", frames));
        o.frames = v;
    }
    if (*seconds_opt) {
        double v = 0;
        if (!parse_real(seconds, v) || v < 0.0) fail(fmt::format("--seconds {}: must be a number of seconds, 0 or more", seconds));
        o.seconds = v;
    }
    if (*dt_opt) {
        double v = 0;
        // Written as a negated range so that a NaN, for which both comparisons are false, would be
        // refused as well. 0 and 1.5 fail, 0.02 and 1 pass.
        if (!parse_real(dt, v) || !(v > 0.0 && v <= 1.0)) {
            fail(fmt::format("--dt {}: must be more than 0 and at most 1 (real seconds per frame)", dt));
        }
        o.dt = v;
    }
    if (text_option(data_opt, data_dir, "--data-dir", "a folder")) o.data_dir = data_dir;
    if (text_option(assets_opt, assets, "--assets", "a folder")) o.assets = assets;
    if (text_option(script_opt, script, "--script", "a script file")) o.script = script;
    if (text_option(report_opt, report, "--report", "a file name, or - for standard output")) o.report = report;
    if (*seed_opt) {
        uint64_t v = 0;
        // The upper limit in the message is the largest value a uint64_t holds, 2 to the power 64
        // less 1.
        if (!parse_integer(seed, v)) fail(fmt::format("--seed {}: must be a whole number from 0 to 18446744073709551615", seed));
        o.seed = v;
    }
    if (text_option(log_opt, log, "--log", "a file name")) o.log = log;
    // Leaves `out` alone when the option was not given, so the default size in AppOptions stands.
    // 1 and 16384 are accepted, 0 and 16385 are not.
    auto pixels = [&](const CLI::Option* opt, const std::string& text, const char* name, int& out) {
        if (!*opt) return;
        int v = 0;
        if (!parse_integer(text, v) || v < 1 || v > 16384) {
            fail(fmt::format("{} {}: must be a whole number of pixels from 1 to 16384", name, text));
        }
        out = v;
    };
    pixels(width_opt, width, "--width", o.width);
    pixels(height_opt, height, "--height", o.height);
    if (text_option(shot_opt, screenshot, "--screenshot", "a file name")) o.screenshot = screenshot;
    // The sizes and the fullscreen flag hold a value either way, so whether the user gave them has
    // to be recorded apart.
    o.width_given = static_cast<bool>(*width_opt);
    o.height_given = static_cast<bool>(*height_opt);
    o.fullscreen_given = static_cast<bool>(*fullscreen_opt);
    if (*levels_opt) {
        int v = 0;
        if (!parse_integer(autoplay_levels, v) || v < 1) {
            fail(fmt::format("--autoplay-levels {}: must be a whole number, 1 or more", autoplay_levels));
        }
        o.autoplay_levels = v;
        // The flag was set during app.parse, so --autoplay may come before or after this option on
        // the command line.
        if (!o.autoplay) fail("--autoplay-levels: needs --autoplay");
    }
    if (*bench_opt) {
        if (std::find(std::begin(kBenchNames), std::end(kBenchNames), bench) == std::end(kBenchNames)) {
            fail(fmt::format("--bench {}: no such benchmark (level, load, render or arena)", bench));
        }
        // Has to be stored before the --enemies check below, which reads it.
        o.bench = bench;
    }
    if (*enemies_opt) {
        int v = 0;
        if (!parse_integer(enemies, v) || v < 1 || v > 1000000) {
            fail(fmt::format("--enemies {}: must be a whole number from 1 to 1000000", enemies));
        }
        o.enemies = v;
        // With no --bench at all the comparison is unequal too, so --enemies alone is refused.
        if (o.bench != "arena") fail("--enemies: only --bench arena takes it");
    }
    if (*shadows_opt) {
        if (shadows != "auto" && shadows != "scene" && shadows != "map" && shadows != "blob" && shadows != "none") {
            fail(fmt::format("--shadows {}: must be auto, scene, map, blob or none", shadows));
        }
        o.shadows = shadows;
    }
    if (*ads_opt) {
        if (ads != "house" && ads != "record") fail(fmt::format("--ads {}: must be house or record", ads));
        o.ads = ads;
    }
    if (*analytics_url_opt) {
        std::string problem;
        if (!CollectorAddress::parse(analytics_url, problem)) {
            // An address with a password in it is not repeated back.
            const bool secret = problem.find("password") != std::string::npos;
            // The choice hangs on the word "password" in the problem text, so that wording and
            // this test must be changed together.
            fail(secret ? fmt::format("--analytics-url: {}", problem)
                        : fmt::format("--analytics-url {}: {}", analytics_url, problem));
        }
        o.analytics_url = analytics_url;
    }
    return result;
}

// The text ends with its own newline. The build kind follows NDEBUG alone, so an optimised build
// without that macro calls itself a debug build.
std::string CommandLine::version_text() {
#ifndef ISH_VERSION
// Used when the build does not define a version.
#define ISH_VERSION "0.0.0"
#endif
#ifdef NDEBUG
    constexpr const char* kBuild = "release build";
#else
    constexpr const char* kBuild = "debug build";
#endif
    return fmt::format("ironshift {} ({})\n", ISH_VERSION, kBuild);
}

}  // namespace ish
