#include "app/App.h"

#include "app/Autoplay.h"
#include "app/Bench.h"
#include "app/CommandLine.h"
#include "app/DesktopControls.h"
#include "app/HeadlessLoop.h"
#include "app/RunReport.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/ServiceOptions.h"
#include "app/Settings.h"
#include "app/WindowedLoop.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "game/mission/GlobalScripts.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <exception>
#include <memory>
#include <ostream>
#include <random>
#include <system_error>

namespace ish {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitBroken = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 3;
constexpr int kExitInterrupted = 130;

bool is_option(const std::string& word, std::string_view name) {
    return word == name || (word.starts_with(name) && word.size() > name.size() && word[name.size()] == '=');
}

// The first scene: a name of the build order, else a build index.
bool resolve_scene(const SceneManager& scenes, const std::optional<std::string>& asked, std::string& name,
                   std::string& problem) {
    const auto& build = scenes.build_order();
    if (build.empty()) {
        problem = "build.json lists no scenes";
        return false;
    }
    if (!asked) {
        name = build.front();
        return true;
    }
    if (scenes.index_of(*asked) >= 0) {
        name = *asked;
        return true;
    }
    int index = -1;
    const auto [end, ec] = std::from_chars(asked->data(), asked->data() + asked->size(), index, 10);
    if (ec == std::errc() && end == asked->data() + asked->size()) {
        if (index >= 0 && index < static_cast<int>(build.size())) {
            name = build[static_cast<std::size_t>(index)];
            return true;
        }
        problem = fmt::format("--scene {}: no build index {} (the build has {} scenes, 0 to {})", *asked, index,
                              build.size(), build.size() - 1);
        return false;
    }
    std::string names;
    for (const auto& n : build) names += (names.empty() ? "\"" : ", \"") + n + "\"";
    problem = fmt::format("--scene {}: no scene of that name in build.json (scenes: {})", *asked, names);
    return false;
}

// Restores logging to standard error (quiet again under ISH_QUIET_LOG) when a
// run that sent it to a file ends.
struct LogFileGuard {
    bool active = false;
    ~LogFileGuard() {
        if (!active) return;
        log_to_file("");
        log_set_quiet(std::getenv("ISH_QUIET_LOG") != nullptr);
    }
};

int exit_code_for(RunEnd end) {
    switch (end) {
        case RunEnd::ScriptError:
        case RunEnd::BadStart: return kExitUsage;
        case RunEnd::Failed: return kExitFailed;
        case RunEnd::Error: return kExitBroken;
        case RunEnd::Interrupted: return kExitInterrupted;
        default: return kExitOk;
    }
}

int run_checked(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::atomic<bool>* interrupt) {
    ParsedCommandLine parsed = CommandLine::parse(args);
    if (parsed.help) {
        out << parsed.help_text;
        return kExitOk;
    }
    if (!parsed.error.empty()) {
        err << "ironshift: " << parsed.error << "\n" << "Run with --help for the options.\n";
        return kExitUsage;
    }
    if (parsed.version) {
        out << CommandLine::version_text();
        return kExitOk;
    }

    // The script first: its "# args:" line may add to the command line, and
    // a script with a bad line is not started at all.
    Script script;
    if (parsed.options.script) {
        script = Script::load(*parsed.options.script);
        if (!script.args.empty()) {
            for (const std::string& word : script.args) {
                if (is_option(word, "--script") || word == "--help" || word == "-h") {
                    script.problems.insert(script.problems.begin(),
                                           {script.file, 1, fmt::format("# args: {} cannot be given here", word)});
                }
            }
            const ParsedCommandLine own = CommandLine::parse(script.args);
            if (!own.error.empty()) script.problems.insert(script.problems.begin(), {script.file, 1, "# args: " + own.error});
        }
        if (!script.ok()) {
            for (const ScriptProblem& p : script.problems) err << p.text() << "\n";
            return kExitUsage;
        }
        if (!script.args.empty()) {
            std::vector<std::string> merged = script.args;
            merged.insert(merged.end(), args.begin(), args.end());
            parsed = CommandLine::parse(merged);
            if (!parsed.error.empty()) {
                err << "ironshift: " << parsed.error << "\n";
                return kExitUsage;
            }
        }
    }
    // A copy: the settings file fills in the window options not given.
    AppOptions o = parsed.options;
    if (o.bench && o.script) {
        err << "ironshift: --bench runs on its own: leave out --script\n";
        return kExitUsage;
    }

    // Without --headless the game runs in a window (WindowedLoop.h); a
    // scripted run draws its fixed-step frames there too.
    if (o.headless && o.screenshot) {
        err << "ironshift: --screenshot needs a window: leave out --headless (SDL_VIDEODRIVER=offscreen draws "
               "without a display)\n";
        return kExitUsage;
    }

    std::error_code ec;
    const std::filesystem::path assets = o.assets ? *o.assets : App::default_asset_dir();
    if (!std::filesystem::is_regular_file(assets / "build.json", ec)) {
        err << fmt::format("ironshift: {}{}: no build.json in that folder\n", o.assets ? "--assets " : "asset folder ",
                           assets.string());
        return kExitUsage;
    }
    const std::filesystem::path data_dir = o.data_dir ? *o.data_dir : Platform::default_data_dir();
    if (data_dir.empty()) {
        err << "ironshift: no user data folder is known (no $XDG_DATA_HOME, no home folder): give --data-dir\n";
        return kExitUsage;
    }
    std::filesystem::create_directories(data_dir, ec);
    if (ec || !std::filesystem::is_directory(data_dir, ec)) {
        err << fmt::format("ironshift: {}{}: cannot use it as the data folder{}\n", o.data_dir ? "--data-dir " : "",
                           data_dir.string(), ec ? ": " + ec.message() : std::string());
        return kExitUsage;
    }
    if (o.bench) return Bench::run(o, assets, data_dir, out, err);

    // The player's settings; a damaged file is named and the defaults stand in.
    auto settings_file = std::make_unique<SettingsFile>(SettingsFile::in(data_dir));
    std::vector<std::string> settings_problems;
    const Settings settings = settings_file->load(settings_problems);
    for (const std::string& problem : settings_problems) err << "ironshift: " << problem << "\n";
    if (!o.headless) {
        if (!o.width_given) o.width = settings.window_width;
        if (!o.height_given) o.height = settings.window_height;
        if (!o.fullscreen_given) o.fullscreen = settings.fullscreen;
    }

    LogFileGuard log_guard;
    if (o.log) {
        try {
            log_to_file(o.log->string());
            log_guard.active = true;
        } catch (const std::exception& e) {
            err << fmt::format("ironshift: --log {}: cannot write it: {}\n", o.log->string(), e.what());
            return kExitUsage;
        }
    }

    // A fresh run: process-wide game state and the log history start over
    // (in the program they already are; tests run several in one process).
    LogHistory::instance().clear();
    GlobalScripts::reset();
    const uint64_t seed = o.seed ? *o.seed : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    std::srand(static_cast<unsigned>(seed ^ (seed >> 32)));

    std::unique_ptr<Engine> engine;
    try {
        engine = std::make_unique<Engine>(EngineConfig{assets, data_dir, o.headless, seed});
    } catch (const std::exception& e) {
        err << "ironshift: " << e.what() << "\n";
        return kExitUsage;
    }
    // ISH_QUIET_LOG quiets standard error only: a log file asked for gets every line.
    if (o.log) log_set_quiet(false);
    if (Input* input = engine->get<Input>()) {
        input->set_screen_size({static_cast<float>(o.width), static_cast<float>(o.height)});
    }
    if (o.level) GlobalScripts::CurrLevelIndex = *o.level;
    apply_service_options(*engine, o);
    DesktopControls::install(*engine, settings, std::move(settings_file), assets / "icons" / "ironshift.png");
    Autoplay* bot = o.autoplay ? &Autoplay::install(*engine, out, o.autoplay_levels) : nullptr;

    HeadlessLoop loop(*engine, o.dt, o.frames, o.seconds, interrupt);
    ScriptRunner runner(*engine, loop);
    std::string message;  // what ended the run, ready to print
    std::string first_scene;
    if (!resolve_scene(engine->scenes(), o.scene, first_scene, message)) {
        message = "ironshift: " + message;
        loop.end(RunEnd::BadStart);
    } else {
        try {
            engine->scenes().load_now(first_scene);
        } catch (const std::exception& e) {
            message = fmt::format("ironshift: cannot load the scene \"{}\": {}", first_scene, e.what());
            loop.end(RunEnd::BadStart);
        }
    }
    if (!loop.ended()) {
        try {
            if (o.script) {
                runner.run(script);
                message = runner.message();
            } else if (!o.headless) {
                loop.end(WindowedLoop(*engine, o, interrupt).run(message));
            } else {
                loop.run_to_end();
            }
        } catch (const std::exception& e) {
            message = fmt::format("ironshift: the run stopped: {}", e.what());
            loop.end(RunEnd::Error);
        }
    }
    int code = exit_code_for(loop.end_reason());
    if (bot != nullptr) {
        out << bot->summary(*engine) << "\n";
        out.flush();
        // A bot that could not win what it was asked to counts as a failed run.
        if (bot->gave_up() && code == kExitOk) code = kExitFailed;
    }
    if (o.screenshot && !WindowedLoop::write_screenshot(*engine, *o.screenshot, message) && code == kExitOk) {
        code = kExitUsage;
    }
    if (!message.empty()) err << message << "\n";

    RunReport::Json report;
    if (o.report) {
        report = RunReport::build(*engine, runner.probes());
        report["end"] = std::string(run_end_name(loop.end_reason()));
        report["exit_code"] = code;
        if (!message.empty()) report["error"] = message;
    }
    // The engine goes before the report is written: its scene is unloaded and
    // the store closed as at any quit.
    engine.reset();

    if (o.report) {
        if (*o.report == "-") {
            out << RunReport::text(report);
            out.flush();
        } else {
            std::string problem;
            if (!RunReport::write_file(report, *o.report, problem)) {
                err << fmt::format("ironshift: --report {}: {}\n", *o.report, problem);
                if (code == kExitOk) code = kExitUsage;
            }
        }
    }
    return code;
}

}  // namespace

int App::run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::atomic<bool>* interrupt) {
    try {
        return run_checked(args, out, err, interrupt);
    } catch (const std::exception& e) {
        err << "ironshift: " << e.what() << "\n";
    } catch (...) {
        err << "ironshift: an unknown error stopped the run\n";
    }
    return kExitBroken;
}

std::vector<std::filesystem::path> App::asset_dir_candidates(const std::filesystem::path& program_dir) {
#ifndef ISH_INSTALL_ASSET_DIR
#define ISH_INSTALL_ASSET_DIR "/usr/local/share/ironshift"
#endif
    std::vector<std::filesystem::path> out;
    if (!program_dir.empty()) {
        out.push_back((program_dir / "assets").lexically_normal());
        out.push_back((program_dir / ".." / "share" / "ironshift").lexically_normal());
    }
#ifndef ISH_BUILD_DIR
#define ISH_BUILD_DIR ""
#endif
    // A program in its build tree plays the source tree's assets, even when
    // an older game is installed; an installed one moved elsewhere still
    // finds its install prefix.
    const std::filesystem::path source = (std::filesystem::path(ISH_SOURCE_DIR) / "assets").lexically_normal();
    const bool in_build_tree = !program_dir.empty() &&
                               program_dir.lexically_normal() == std::filesystem::path(ISH_BUILD_DIR).lexically_normal();
    if (in_build_tree) out.push_back(source);
    out.emplace_back(std::filesystem::path(ISH_INSTALL_ASSET_DIR));
    if (!in_build_tree) out.push_back(source);
    return out;
}

std::filesystem::path App::default_asset_dir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::vector<std::filesystem::path> candidates = asset_dir_candidates(ec ? std::filesystem::path() : exe.parent_path());
    for (const auto& candidate : candidates) {
        if (std::filesystem::is_regular_file(candidate / "build.json", ec)) return candidate;
    }
    return (std::filesystem::path(ISH_SOURCE_DIR) / "assets").lexically_normal();
}

}  // namespace ish
