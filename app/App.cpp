#include "app/App.h"

#include "app/Autoplay.h"
#include "app/Bench.h"
#include "app/CommandLine.h"
#include "app/DesktopControls.h"
#include "app/FixedStepLoop.h"
#include "app/NumberText.h"
#include "app/RunReport.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/ServiceOptions.h"
#include "app/Settings.h"
#include "app/WindowedLoop.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/files/Printable.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/FrameClock.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "game/mission/GlobalScripts.h"
#include "game/startup/GameProcess.h"

#include <fmt/format.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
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

// A start step's verdict: empty to go on, else the exit code the program
// ends with now.
using Exit = std::optional<int>;

// What a script's "# args:" line may give: the options that shape the run.
// The others name files and folders to write or read (--log, --report,
// --screenshot, --data-dir, --assets), services to reach or other modes of
// the program; a script someone hands the player must not choose those.
constexpr const char* kScriptOptions =
    "--scene, --level, --seed, --dt, --frames, --seconds, --width, --height, --ads, --autoplay, --autoplay-levels";

std::vector<std::string> options_scripts_may_not_give(const ParsedCommandLine& given) {
    const AppOptions& o = given.options;
    std::vector<std::string> out;
    if (o.headless) out.emplace_back("--headless");
    if (o.data_dir) out.emplace_back("--data-dir");
    if (o.assets) out.emplace_back("--assets");
    if (o.report) out.emplace_back("--report");
    if (o.log) out.emplace_back("--log");
    if (o.fullscreen_given) out.emplace_back("--fullscreen");
    if (o.screenshot) out.emplace_back("--screenshot");
    if (o.bench) out.emplace_back("--bench");
    if (o.enemies) out.emplace_back("--enemies");
    if (o.analytics_url) out.emplace_back("--analytics-url");
    if (given.version) out.emplace_back("--version");
    return out;
}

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
    if (int index = -1; parse_integer(*asked, index)) {
        if (index >= 0 && index < static_cast<int>(build.size())) {
            name = build[static_cast<std::size_t>(index)];
            return true;
        }
        problem = fmt::format("--scene {}: no build index {} (the build has {} scenes, 0 to {})", printable(*asked), index,
                              build.size(), build.size() - 1);
        return false;
    }
    std::string names;
    for (const auto& n : build) names += (names.empty() ? "\"" : ", \"") + n + "\"";
    problem = fmt::format("--scene {}: no scene of that name in build.json (scenes: {})", printable(*asked),
                          printable(names, 400));
    return false;
}

// Restores logging to standard error (quiet again under ISH_QUIET_LOG) when a
// run that sent it to a file ends.
struct LogFileGuard {
    bool active = false;
    LogFileGuard() = default;
    LogFileGuard(const LogFileGuard&) = delete;
    LogFileGuard& operator=(const LogFileGuard&) = delete;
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

// One run of the program, in the order of its steps: each step prepares
// what the next one needs, or says the exit code the program ends with.
//
// A windowed run goes on the platform's frame clock (FrameClock.h): on the
// desktop it has ended when play() returns; in the browser play() returns
// at once and the page's frames go on, so the launch lives on the heap and
// keeps itself alive until its last frame, which finishes the run and ends
// the program with its exit code.
class Launch : public std::enable_shared_from_this<Launch> {
public:
    Launch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::atomic<bool>* interrupt)
        : args_(args), out_(out), err_(err), interrupt_(interrupt) {}

    // The exit code, or App::kStillRunning when the run goes on after this
    // returns (a browser's frames).
    int run() {
        if (Exit e = read_command_line()) return *e;
        if (Exit e = read_script()) return *e;
        if (Exit e = check_options()) return *e;
        if (Exit e = find_folders()) return *e;
        // Set for every run (tests run several in one process), cleared without the option.
        RenderSettings::override_shadows(o_.shadows ? RenderSettings::shadow_mode_named(*o_.shadows) : std::nullopt);
        if (o_.bench) return Bench::run(o_, assets_, data_dir_, out_, err_);
        read_settings();
        if (Exit e = open_log()) return *e;
        if (Exit e = start_engine()) return *e;
        load_first_scene();
        if (end_ == RunEnd::Running && !play()) return App::kStillRunning;
        return finish();
    }

private:
    // --help, --version, and the command line's own errors.
    Exit read_command_line() {
        parsed_ = CommandLine::parse(args_);
        if (parsed_.help) {
            out_ << parsed_.help_text;
            return kExitOk;
        }
        if (!parsed_.error.empty()) {
            // The error quotes the words as given: escaped for the terminal.
            err_ << "ironshift: " << printable(parsed_.error, 400) << "\n" << "Run with --help for the options.\n";
            return kExitUsage;
        }
        if (parsed_.version) {
            out_ << CommandLine::version_text();
            return kExitOk;
        }
        return {};
    }

    // The script, before anything runs: its "# args:" line may add to the
    // command line (which then wins over it), and a script with a bad line is
    // not started at all.
    Exit read_script() {
        if (parsed_.options.script) {
            script_ = Script::load(*parsed_.options.script);
            if (!script_.args.empty()) {
                for (const std::string& word : script_.args) {
                    if (is_option(word, "--script") || word == "--help" || word == "-h") {
                        script_.problems.insert(script_.problems.begin(),
                                                {script_.file, 1, fmt::format("# args: {} cannot be given here", word)});
                    }
                }
                const ParsedCommandLine own = CommandLine::parse(script_.args);
                if (!own.error.empty()) {
                    script_.problems.insert(script_.problems.begin(), {script_.file, 1, "# args: " + own.error});
                } else {
                    for (const std::string& option : options_scripts_may_not_give(own)) {
                        script_.problems.insert(script_.problems.begin(),
                                                {script_.file, 1, fmt::format("# args: {} cannot be given in a script "
                                                                              "(a script may give only {})",
                                                                              option, kScriptOptions)});
                    }
                }
            }
            if (!script_.ok()) {
                for (const ScriptProblem& p : script_.problems) err_ << p.text() << "\n";
                return kExitUsage;
            }
            if (!script_.args.empty()) {
                std::vector<std::string> merged = script_.args;
                merged.insert(merged.end(), args_.begin(), args_.end());
                parsed_ = CommandLine::parse(merged);
                if (!parsed_.error.empty()) {
                    err_ << "ironshift: " << printable(parsed_.error, 400) << "\n";
                    return kExitUsage;
                }
            }
        }
        // A copy: the settings file fills in the window options not given.
        o_ = parsed_.options;
        return {};
    }

    // Options that cannot go together.
    Exit check_options() {
        if (o_.bench && o_.script) {
            err_ << "ironshift: --bench runs on its own: leave out --script\n";
            return kExitUsage;
        }
        // Without --headless the game runs in a window (WindowedLoop.h); a
        // scripted run draws its fixed-step frames there too.
        if (o_.headless && o_.screenshot) {
            err_ << "ironshift: --screenshot needs a window: leave out --headless (SDL_VIDEODRIVER=offscreen draws "
                    "without a display)\n";
            return kExitUsage;
        }
        // The log and the report go into folders that exist: none is made on
        // the way, and a mistyped one stops the run before it starts. (A
        // screenshot's folder is checked when the picture is written.)
        const std::pair<const char*, std::optional<std::filesystem::path>> outputs[] = {
            {"--log", o_.log},
            {"--report", o_.report && *o_.report != "-" ? std::optional<std::filesystem::path>(*o_.report) : std::nullopt}};
        for (const auto& [option, file] : outputs) {
            if (!file) continue;
            const std::filesystem::path folder = file->has_parent_path() ? file->parent_path() : ".";
            std::error_code ec;
            if (!std::filesystem::is_directory(folder, ec)) {
                err_ << fmt::format("ironshift: {} {}: cannot write it: the folder {} does not exist\n", option,
                                    printable_path(file->string()), printable_path(folder.string()));
                return kExitUsage;
            }
        }
        return {};
    }

    // The asset folder (with its build.json) and the user data folder, made
    // when missing.
    Exit find_folders() {
        std::error_code ec;
        assets_ = o_.assets ? *o_.assets : App::default_asset_dir();
        if (!std::filesystem::is_regular_file(assets_ / "build.json", ec)) {
            err_ << fmt::format("ironshift: {}{}: no build.json in that folder\n",
                                o_.assets ? "--assets " : "asset folder ", printable_path(assets_.string()));
            return kExitUsage;
        }
        data_dir_ = o_.data_dir ? *o_.data_dir : Platform::default_data_dir();
        if (data_dir_.empty()) {
            err_ << "ironshift: no user data folder is known (no $XDG_DATA_HOME, no home folder): give --data-dir\n";
            return kExitUsage;
        }
        std::filesystem::create_directories(data_dir_, ec);
        if (ec || !std::filesystem::is_directory(data_dir_, ec)) {
            err_ << fmt::format("ironshift: {}{}: cannot use it as the data folder{}\n",
                                o_.data_dir ? "--data-dir " : "", printable_path(data_dir_.string()),
                                ec ? ": " + ec.message() : std::string());
            return kExitUsage;
        }
        return {};
    }

    // The player's settings; a damaged file is named and the defaults stand
    // in. A window takes the size and mode they hold unless the command line
    // gave its own.
    void read_settings() {
        settings_file_ = std::make_unique<SettingsFile>(SettingsFile::in(data_dir_));
        std::vector<std::string> problems;
        settings_ = settings_file_->load(problems);
        for (const std::string& problem : problems) err_ << "ironshift: " << problem << "\n";
        if (!o_.headless) {
            if (!o_.width_given) o_.width = settings_.window_width;
            if (!o_.height_given) o_.height = settings_.window_height;
            if (!o_.fullscreen_given) o_.fullscreen = settings_.fullscreen;
        }
    }

    Exit open_log() {
        if (!o_.log) return {};
        try {
            log_to_file(o_.log->string());
            log_guard_.active = true;
        } catch (const std::exception& e) {
            err_ << fmt::format("ironshift: --log {}: cannot write it: {}\n", printable(o_.log->string()), e.what());
            return kExitUsage;
        }
        return {};
    }

    // A fresh game (process-wide state and the log history start over: in the
    // program they already are, but tests run several in one process), the
    // seed, the engine on the folders, and what the command line adds to it:
    // the level, the outside services, the desktop controls, the bot.
    Exit start_engine() {
        LogHistory::instance().clear();
        GameProcess::reset();
        const uint64_t seed =
            o_.seed ? *o_.seed : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
        std::srand(static_cast<unsigned>(seed ^ (seed >> 32)));
        try {
            engine_ = std::make_unique<Engine>(EngineConfig{assets_, data_dir_, o_.headless, seed});
            if (Renderer* renderer = engine_->get<Renderer>()) renderer->auto_shadows = o_.auto_shadows();
        } catch (const std::exception& e) {
            err_ << "ironshift: " << e.what() << "\n";
            return kExitUsage;
        }
        // ISH_QUIET_LOG quiets standard error only: a log file asked for gets every line.
        if (o_.log) log_set_quiet(false);
        if (Input* input = engine_->get<Input>()) {
            input->set_screen_size({static_cast<float>(o_.width), static_cast<float>(o_.height)});
        }
        if (o_.level) GlobalScripts::CurrLevelIndex = *o_.level;
        apply_service_options(*engine_, o_);
        DesktopControls::install(*engine_, settings_, std::move(settings_file_), assets_ / "icons" / "ironshift.png");
        if (o_.autoplay) bot_ = &Autoplay::install(*engine_, out_, o_.autoplay_levels);
        return {};
    }

    void load_first_scene() {
        std::string first_scene;
        if (!resolve_scene(engine_->scenes(), o_.scene, first_scene, message_)) {
            message_ = "ironshift: " + message_;
            end_ = RunEnd::BadStart;
            return;
        }
        try {
            engine_->scenes().load_now(first_scene);
        } catch (const std::exception& e) {
            message_ = fmt::format("ironshift: cannot load the scene {}: {}", quote(first_scene), e.what());
            end_ = RunEnd::BadStart;
        }
    }

    // The run itself: frames in a window, or fixed steps (headless, or
    // driven by a script in a window or not). True when it has ended; false
    // when its frames go on by the platform's clock after this returns.
    bool play() {
        const RunLimits limits{o_.frames, o_.seconds, interrupt_};
        if (!o_.script && !o_.headless) {
            const WindowOptions window{.width = o_.width, .height = o_.height, .fullscreen = o_.fullscreen};
            auto loop = std::make_shared<WindowedLoop>(*engine_, window, limits);
            try {
                if (!loop->open(message_)) {
                    end_ = loop->end_reason();
                    return true;
                }
            } catch (const std::exception& e) {
                message_ = stopped(e);
                end_ = RunEnd::Error;
                return true;
            }
            auto self = shared_from_this();
            auto frame = [self, loop] {
                try {
                    return loop->step_frame();
                } catch (const std::exception& e) {
                    self->message_ = stopped(e);
                    self->end_ = RunEnd::Error;
                    return false;
                }
            };
            // Whether drive_frames is still under way: when its loop ends
            // later (the browser), the last frame finishes the run itself.
            auto in_call = std::make_shared<bool>(true);
            auto done = [self, loop, in_call] {
                if (self->end_ == RunEnd::Running) self->end_ = loop->end_reason();
                if (*in_call) return;
                int code = kExitBroken;
                try {
                    code = self->finish();
                } catch (const std::exception& e) {
                    self->err_ << "ironshift: " << e.what() << "\n";
                }
                end_program(code);
            };
            const bool ended = drive_frames(frame, done);
            *in_call = false;
            return ended;
        }
        FixedStepLoop loop(*engine_, o_.dt, limits);
        ScriptRunner runner(*engine_, loop);
        try {
            if (o_.script) {
                runner.run(script_);
                message_ = runner.message();
            } else {
                loop.run_to_end();
            }
        } catch (const std::exception& e) {
            message_ = stopped(e);
            loop.end(RunEnd::Error);
        }
        probes_ = runner.probes();
        end_ = loop.end_reason();
        return true;
    }

    [[nodiscard]] static std::string stopped(const std::exception& e) {
        return fmt::format("ironshift: the run stopped: {}", e.what());
    }

    // What the run ends with: the bot's summary, the screenshot, the
    // messages, the report (written once the engine is gone) and the exit code.
    int finish() {
        int code = exit_code_for(end_);
        if (bot_ != nullptr) {
            out_ << bot_->summary(*engine_) << "\n";
            out_.flush();
            // A bot that could not win what it was asked to counts as a failed run.
            if (bot_->gave_up() && code == kExitOk) code = kExitFailed;
        }
        if (o_.screenshot && !WindowedLoop::write_screenshot(*engine_, *o_.screenshot, message_) && code == kExitOk) {
            code = kExitUsage;
        }
        if (!message_.empty()) err_ << message_ << "\n";

        RunReport::Json report;
        if (o_.report) {
            report = RunReport::build(*engine_, probes_);
            report["end"] = std::string(run_end_name(end_));
            report["exit_code"] = code;
            if (!message_.empty()) report["error"] = message_;
        }
        // The engine goes before the report is written: its scene is unloaded
        // and the store closed as at any quit.
        bot_ = nullptr;
        engine_.reset();

        if (o_.report) {
            if (*o_.report == "-") {
                out_ << RunReport::text(report);
                out_.flush();
            } else if (std::string problem; !RunReport::write_file(report, *o_.report, problem)) {
                err_ << fmt::format("ironshift: --report {}: {}\n", printable(*o_.report), problem);
                if (code == kExitOk) code = kExitUsage;
            }
        }
        return code;
    }

    const std::vector<std::string> args_;  // a copy: the run may outlive the caller's
    std::ostream& out_;
    std::ostream& err_;
    const std::atomic<bool>* interrupt_;

    ParsedCommandLine parsed_;
    Script script_;
    AppOptions o_;  // the options of the run: the command line, the script's and the settings' additions
    std::filesystem::path assets_;
    std::filesystem::path data_dir_;
    std::unique_ptr<SettingsFile> settings_file_;  // handed to the desktop controls with the engine
    Settings settings_;
    LogFileGuard log_guard_;  // outlives the engine: the engine's last lines still go to the file
    std::unique_ptr<Engine> engine_;
    Autoplay* bot_ = nullptr;  // owned by the engine
    nlohmann::ordered_json probes_ = nlohmann::ordered_json::array();
    RunEnd end_ = RunEnd::Running;
    std::string message_;  // what ended the run, ready to print
};

}  // namespace

int App::run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::atomic<bool>* interrupt) {
    try {
        return std::make_shared<Launch>(args, out, err, interrupt)->run();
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
