#include "app/Soak.h"

#include "app/Autoplay.h"
#include "app/DesktopControls.h"
#include "app/Settings.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "game/mission/GlobalScripts.h"
#include "game/player/RoboTransformControler.h"
#include "game/startup/GameProcess.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <thread>

namespace ish {
namespace {

// The first level index of mission group 3, whose levels play in their own city.
constexpr int kFirstCity3Level = 10;
constexpr int kDefaultLevels = 15;  // groups 1 and 2: 0 .. 9; group 3: 10 .. 14
constexpr std::size_t kKeptLines = 50;
// Frames a result dialog may stay up before the bot's press has left it.
constexpr int kMaxResultFrames = 600;

// Where the bot's lines go during a session: nowhere (the report says it all).
class NullBuffer final : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

// A field of /proc/self/status in kB, as MB; 0 when it cannot be read.
double status_mb(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size(), field) != 0 || line.size() <= field.size() || line[field.size()] != ':') continue;
        return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
    }
    return 0.0;
}

// Sorts the error lines a frame wrote into the report, then forgets the frame's lines.
void collect_errors(LogCapture& capture, SoakReport& report) {
    for (const std::string& line : capture.lines()) {
        if (line.find("MissingReference") != std::string::npos) {
            if (report.missing_references.size() < kKeptLines) report.missing_references.push_back(line);
            ++report.missing_reference_count;
        } else if (line.find(" on '") != std::string::npos &&
                   (line.find("' failed: ") != std::string::npos || line.ends_with("' failed"))) {
            // Engine::report_error's form for any other exception that ended a callback.
            if (report.failures.size() < kKeptLines) report.failures.push_back(line);
            ++report.failure_count;
        }
    }
    capture.clear();
}

// Live objects not on their way out: a scene's own copy of an object kept
// from an earlier scene (the advert facade) removes itself as it wakes.
std::size_t lasting_objects(const Engine& engine) {
    std::size_t n = 0;
    for (const SceneObject* o : engine.all_objects()) n += o->destroy_pending() ? 0 : 1;
    return n;
}

std::string gameplay_scene(int level_index) {
    return level_index >= kFirstCity3Level ? "The City 3" : "The City 1";
}

}  // namespace

double Soak::resident_mb() { return status_mb("VmRSS"); }

double Soak::peak_resident_mb() { return status_mb("VmHWM"); }

bool Soak::reset_peak() {
    // "5" resets the peak resident size to the present one (Linux 4.0 on).
    std::ofstream clear("/proc/self/clear_refs");
    if (!clear) return false;
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

int SoakReport::won() const {
    return static_cast<int>(std::count_if(plays.begin(), plays.end(), [](const SoakPlay& p) { return p.won; }));
}

int SoakReport::targets_destroyed() const {
    int n = 0;
    for (const SoakPlay& p : plays) n += p.targets_destroyed;
    return n;
}

int SoakReport::unfinished() const {
    return static_cast<int>(std::count_if(plays.begin(), plays.end(), [](const SoakPlay& p) { return !p.finished; }));
}

double SoakReport::first_peak_mb(std::size_t n) const {
    double peak = 0.0;
    for (std::size_t i = 0; i < std::min(n, plays.size()); ++i) peak = std::max(peak, plays[i].peak_rss_mb);
    return peak;
}

double SoakReport::last_peak_mb(std::size_t n) const {
    double peak = 0.0;
    for (std::size_t i = plays.size() - std::min(n, plays.size()); i < plays.size(); ++i) {
        peak = std::max(peak, plays[i].peak_rss_mb);
    }
    return peak;
}

double SoakReport::growth_percent(std::size_t n) const {
    const double first = first_peak_mb(n);
    return first > 0.0 ? (last_peak_mb(n) - first) * 100.0 / first : 0.0;
}

std::vector<std::string> SoakReport::object_count_changes() const {
    std::map<std::string, const SoakPlay*> first;
    std::vector<std::string> out;
    for (const SoakPlay& p : plays) {
        auto [it, fresh] = first.emplace(p.scene, &p);
        if (!fresh && p.objects_after_load != it->second->objects_after_load) {
            out.push_back(fmt::format("play {} ({}): {} objects, first {}", p.number, p.scene, p.objects_after_load,
                                      it->second->objects_after_load));
        }
    }
    return out;
}

std::string SoakReport::summary(std::size_t n) const {
    const int failed = static_cast<int>(plays.size()) - won() - unfinished();
    const std::size_t window = std::min(n, plays.size());
    return fmt::format(
        "soak: {} levels played ({} won, {} failed, {} unfinished, {} targets destroyed) in {} frames, {:.1f} s; "
        "peak resident memory of the first {}: {:.1f} MB, of the last {}: {:.1f} MB ({:+.2f} %, {}); "
        "MissingReference lines: {}; failed callbacks: {}; object count changes: {}",
        plays.size(), won(), failed, unfinished(), targets_destroyed(), frames, seconds, window, first_peak_mb(n),
        window, last_peak_mb(n),
        growth_percent(n), exact_peaks ? "high water mark" : "sampled per frame", missing_reference_count,
        failure_count, object_count_changes().size());
}

SoakReport Soak::run(const std::filesystem::path& assets, const std::filesystem::path& data_dir,
                     const SoakOptions& options, const std::function<void(const SoakPlay&)>& on_play) {
    std::vector<int> cycle = options.cycle;
    if (cycle.empty()) {
        for (int i = 0; i < kDefaultLevels; ++i) cycle.push_back(i);
    }
    const auto started = std::chrono::steady_clock::now();
    SoakReport report;
    LogCapture capture;

    // Set up as the program sets up a headless run: a fresh process's game
    // state, the engine on the folders, the desktop conveniences and the bot.
    LogHistory::instance().clear();
    GameProcess::reset();
    std::srand(static_cast<unsigned>(options.seed ^ (options.seed >> 32)));
    Engine engine(EngineConfig{assets, data_dir, true, options.seed});
    if (Input* input = engine.get<Input>()) input->set_screen_size({1280.0f, 720.0f});
    {
        auto file = std::make_unique<SettingsFile>(SettingsFile::in(data_dir));
        std::vector<std::string> problems;
        const Settings settings = file->load(problems);
        DesktopControls::install(engine, settings, std::move(file), assets / "icons" / "ironshift.png");
    }
    NullBuffer nowhere;
    std::ostream quiet(&nowhere);
    Autoplay* bot = &Autoplay::install(engine, quiet, std::nullopt);

    if (options.prepare) options.prepare(engine);

    auto frame = [&](SoakPlay& play, double& sampled_peak) {
        const int loads = engine.scenes().loads();
        const auto start = std::chrono::steady_clock::now();
        engine.step(options.dt);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        double& longest = engine.scenes().loads() != loads ? play.longest_switch_frame_ms : play.longest_frame_ms;
        longest = std::max(longest, ms);
        if (options.min_frame_seconds > ms / 1000.0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(options.min_frame_seconds - ms / 1000.0));
        }
        ++play.frames;
        ++report.frames;
        collect_errors(capture, report);
        if (!report.exact_peaks) sampled_peak = std::max(sampled_peak, resident_mb());
    };

    for (int n = 1; n <= options.plays; ++n) {
        // A bot that gave up at a level (three failures running) stops
        // pressing; a new one takes its place, as a player tries again.
        if (bot->finished()) {
            engine.destroy(bot->object());
            engine.step(options.dt);
            bot = &Autoplay::install(engine, quiet, std::nullopt);
        }
        SoakPlay play;
        play.number = n;
        play.level_index = cycle[static_cast<std::size_t>(n - 1) % cycle.size()];
        play.scene = gameplay_scene(play.level_index);
        GlobalScripts::CurrLevelIndex = play.level_index;
        report.exact_peaks = reset_peak();
        double sampled_peak = resident_mb();
        try {
            engine.scenes().load_now(play.scene);
        } catch (const std::exception& e) {
            throw std::runtime_error(fmt::format("soak: play {}: cannot load \"{}\": {}", n, play.scene, e.what()));
        }
        collect_errors(capture, report);
        play.objects_after_load = lasting_objects(engine);

        const std::size_t results_before = bot->results().size();
        while (play.frames < options.max_frames_per_play && bot->results().size() == results_before) {
            frame(play, sampled_peak);
        }
        if (bot->results().size() > results_before) {
            const Autoplay::LevelResult& r = bot->results().back();
            play.finished = true;
            play.won = r.won;
            play.reason = r.reason;
            play.game_seconds = r.game_seconds;
            play.targets_destroyed = RoboTransformControler::carshitcount;
            // The result dialog as a player sees it, then the bot's press
            // (Next or Restart) and a few frames of where it leads.
            const int loads = engine.scenes().loads();
            for (int i = 0; i < kMaxResultFrames && engine.scenes().loads() == loads && !bot->finished(); ++i) {
                frame(play, sampled_peak);
            }
            for (int i = 0; i < options.frames_between; ++i) {
                frame(play, sampled_peak);
            }
        }
        play.peak_rss_mb = report.exact_peaks ? peak_resident_mb() : sampled_peak;
        report.plays.push_back(play);
        if (on_play) on_play(report.plays.back());
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

}  // namespace ish
