#include "app/Bench.h"

#include "app/Autoplay.h"
#include "app/CommandLine.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "game/enemies/Arena.h"
#include "game/mission/GlobalScripts.h"
#include "game/startup/GameProcess.h"

#include <fmt/format.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>

namespace ish {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The frame's parts are told apart by probes at their edges: systems just
// before and after the UI (order 10) and the physics (order 30), one that
// begins and one that ends the systems' phases, and two components: one
// whose frame and late-frame hooks run first of all (it is created before
// the scene), and one put back at the end of the frame-hook list every
// frame, so its frame hook runs last. Between the last frame hook and the
// first late-frame hook the engine runs the due delayed calls and routines.
struct Recorder {
    bool on = false;
    FrameProfile profile;
    Clock::time_point ui_start, mark, step_start, update_start, update_end, late_start;
    uint64_t update_end_frame = 0;
    uint64_t frame = 0;
};
Recorder g_recorder;

template <int Order>
class BenchProbe final : public EngineSystem {
public:
    explicit BenchProbe(Engine&) {}
    [[nodiscard]] int order() const override { return Order; }
    void begin_frame(Engine& engine) override {
        if (!g_recorder.on) return;
        const Clock::time_point now = Clock::now();
        if constexpr (Order == 9) g_recorder.ui_start = now;
        if constexpr (Order == 11) g_recorder.profile.ui += seconds_between(g_recorder.ui_start, now);
        if constexpr (Order == 1000) {
            g_recorder.mark = now;  // components' fixed-step hooks start here
            g_recorder.frame = engine.frame();
        }
    }
    void fixed_step(Engine&, double) override {
        if (!g_recorder.on) return;
        const Clock::time_point now = Clock::now();
        if constexpr (Order == 29) {
            g_recorder.profile.hooks += seconds_between(g_recorder.mark, now);
            g_recorder.step_start = now;
        }
        if constexpr (Order == 31) {
            g_recorder.profile.physics += seconds_between(g_recorder.step_start, now);
            g_recorder.mark = now;
        }
    }
    void end_frame(Engine&) override {
        if (!g_recorder.on) return;
        if constexpr (Order == -1000) g_recorder.profile.hooks += seconds_between(g_recorder.late_start, Clock::now());
    }
};
using ProbeBeforeUi = BenchProbe<9>;
using ProbeAfterUi = BenchProbe<11>;
using ProbeBeforePhysics = BenchProbe<29>;
using ProbeAfterPhysics = BenchProbe<31>;
using ProbeAfterInput = BenchProbe<1000>;
using ProbeBeforeOutput = BenchProbe<-1000>;
ISH_REGISTER_SYSTEM(ProbeBeforeUi);
ISH_REGISTER_SYSTEM(ProbeAfterUi);
ISH_REGISTER_SYSTEM(ProbeBeforePhysics);
ISH_REGISTER_SYSTEM(ProbeAfterPhysics);
ISH_REGISTER_SYSTEM(ProbeAfterInput);
ISH_REGISTER_SYSTEM(ProbeBeforeOutput);

class BenchLastProbe final : public Component {
public:
    void update() override {
        if (!g_recorder.on) return;
        g_recorder.update_end = Clock::now();
        g_recorder.update_end_frame = g_recorder.frame;
    }
};

class BenchFirstProbe final : public Component {
public:
    void update() override {
        if (!g_recorder.on) return;
        const Clock::time_point now = Clock::now();
        g_recorder.profile.hooks += seconds_between(g_recorder.mark, now);  // start hooks
        g_recorder.update_start = now;
    }
    void late_update() override {
        const Clock::time_point now = Clock::now();
        if (g_recorder.on) {
            // Without the last probe this frame (just put back), the frame
            // hooks ran up to here.
            const Clock::time_point end =
                g_recorder.update_end_frame == g_recorder.frame ? g_recorder.update_end : now;
            g_recorder.profile.hooks += seconds_between(g_recorder.update_start, end);
            g_recorder.profile.calls += seconds_between(end, now);
            g_recorder.late_start = now;
        }
        Engine& engine = Engine::current();
        if (BenchLastProbe* last = last_.get()) engine.destroy(*last);
        last_ = Ref<BenchLastProbe>(&object().add_component<BenchLastProbe>());
    }

private:
    Ref<BenchLastProbe> last_;
};

// An output that goes nowhere (the bot's lines while measuring).
class NullBuffer final : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

int64_t field_or(const std::optional<int64_t>& v, int64_t fallback) { return v ? *v : fallback; }

// Opens the window of a --bench run at the asked size, vsync off (a frame
// lasts what it costs). False, with the reason and `hint` on `err`, when no
// window opens.
bool open_window(Engine& engine, const AppOptions& o, const char* bench, const char* hint, std::ostream& err) {
    Renderer* renderer = engine.get<Renderer>();
    WindowOptions window;
    window.width = o.width;
    window.height = o.height;
    window.vsync = false;
    if (renderer != nullptr && renderer->open_window(window)) return true;
    err << "ironshift: --bench " << bench << ": cannot open a window"
        << (renderer != nullptr ? ": " + renderer->error() : std::string()) << "; " << hint << "\n";
    return false;
}

// The processor time used so far by all the process's threads (the
// software rasteriser's too), in seconds.
double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

double Bench::peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double Bench::ms_since_process_start() {
    // Field 22 of /proc/self/stat: the start, in clock ticks after boot.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');  // the program's name may hold blanks
    if (close == std::string::npos) return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long start_ticks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) start_ticks = std::stoull(field);
    }
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double now_ms = static_cast<double>(boot.tv_sec) * 1000.0 + static_cast<double>(boot.tv_nsec) / 1e6;
    const double start_ms = static_cast<double>(start_ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return now_ms - start_ms;
}

FrameProfile Bench::play_level(const std::filesystem::path& assets, const std::filesystem::path& data_dir, int level,
                               int64_t frames, uint64_t seed) {
    GameProcess::reset();
    GlobalScripts::CurrLevelIndex = level;
    std::srand(static_cast<unsigned>(seed));
    // The bot's lines go nowhere; the stream outlives the engine and its bot.
    NullBuffer nowhere;
    std::ostream quiet(&nowhere);
    Engine engine(EngineConfig{assets, data_dir, true, seed});
    SceneObject& probes = engine.create_object("Bench Probes");
    engine.keep_across_scenes(probes);
    probes.add_component<BenchFirstProbe>();
    Autoplay& bot = Autoplay::install(engine, quiet, std::nullopt);
    engine.scenes().load_now("The City 1");

    constexpr double kDt = 1.0 / 60.0;
    // The briefing and the start button, then a second of play to settle.
    for (int i = 0; i < 60 * 30 && bot.results().empty(); ++i) {
        engine.step(kDt);
        if (engine.find("StartButton") == nullptr && engine.find("BriefingPanel") == nullptr && i > 60 * 7) break;
    }
    for (int i = 0; i < 60; ++i) engine.step(kDt);

    g_recorder = Recorder{};
    g_recorder.on = true;
    for (int64_t i = 0; i < frames; ++i) {
        const Clock::time_point start = Clock::now();
        engine.step(kDt);
        g_recorder.profile.total += seconds_between(start, Clock::now());
        ++g_recorder.profile.frames;
    }
    g_recorder.on = false;
    return g_recorder.profile;
}

Bench::LoadTimes Bench::load_scene(const std::filesystem::path& assets, const std::filesystem::path& data_dir,
                                   const std::string& scene) {
    GameProcess::reset();
    Engine engine(EngineConfig{assets, data_dir, true, 1});
    LoadTimes t;
    const Clock::time_point start = Clock::now();
    engine.scenes().load_now(scene);
    const Clock::time_point loaded = Clock::now();
    engine.step(1.0 / 60.0);
    t.load_ms = seconds_between(start, loaded) * 1000.0;
    t.first_frame_ms = seconds_between(loaded, Clock::now()) * 1000.0;
    return t;
}

int Bench::run(const AppOptions& o, const std::filesystem::path& assets, const std::filesystem::path& data_dir,
               std::ostream& out, std::ostream& err) {
    // A fresh data folder of its own unless one was named.
    std::filesystem::path data = data_dir;
    std::filesystem::path temp;
    if (!o.data_dir) {
        std::error_code ec;
        temp = std::filesystem::temp_directory_path(ec) /
               fmt::format("ironshift-bench-{}-{}", getpid(), std::random_device{}());
        std::filesystem::create_directories(temp, ec);
        if (ec) {
            err << fmt::format("ironshift: --bench: cannot make a data folder {}: {}\n", temp.string(), ec.message());
            return 2;
        }
        data = temp;
    }
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } cleanup{temp};
    const uint64_t seed = o.seed ? *o.seed : 1;
    const bool quiet_before = std::getenv("ISH_QUIET_LOG") != nullptr;
    log_set_quiet(true);  // the figures are the output
    int code = 0;
    try {
        if (*o.bench == "level") {
            const FrameProfile p = play_level(assets, data, o.level ? *o.level : 6, field_or(o.frames, 1200), seed);
            const double n = p.frames > 0 ? static_cast<double>(p.frames) : 1.0;
            out << fmt::format(
                "level us_per_frame={:.1f} physics_us={:.1f} hooks_us={:.1f} calls_us={:.1f} ui_us={:.1f} "
                "peak_rss_mb={:.1f} other_us={:.1f} frames={}\n",
                p.total * 1e6 / n, p.physics * 1e6 / n, p.hooks * 1e6 / n, p.calls * 1e6 / n, p.ui * 1e6 / n,
                peak_rss_mb(), p.other() * 1e6 / n, p.frames);
        } else if (*o.bench == "load") {
            // The menu as a player starts the game: its first frame drawn.
            GameProcess::reset();
            double to_menu = 0.0;
            double from_menu = 0.0;
            {
                Engine engine(EngineConfig{assets, data, o.headless, seed});
                engine.scenes().load_now("MainMenu3");
                std::string message;
                if (!o.headless &&
                    !open_window(engine, o, "load", "give --headless or set SDL_VIDEODRIVER=offscreen", err)) {
                    log_set_quiet(quiet_before);
                    return 2;
                }
                engine.step(1.0 / 60.0);
                to_menu = ms_since_process_start();
                // The way a player gets there: from the menus, in the same
                // process (sounds the menus built are built already).
                const Clock::time_point start = Clock::now();
                engine.scenes().load_now("The City 1");
                engine.step(1.0 / 60.0);
                from_menu = seconds_between(start, Clock::now()) * 1000.0;
            }
            const LoadTimes city = load_scene(assets, data, "The City 1");
            out << fmt::format(
                "load start_to_menu_ms={:.1f} city1_load_ms={:.1f} city1_first_frame_ms={:.1f} "
                "city1_from_menu_ms={:.1f}\n",
                to_menu, city.load_ms, city.first_frame_ms, from_menu);
        } else if (*o.bench == "render") {
            // The gameplay scene as a player sees it at the start of a level
            // (briefing over, HUD up), drawn offscreen or in the window as
            // fast as the GPU allows: vsync off, no frame cap.
            GameProcess::reset();
            // Level indices from 10 on are played in "The City 3".
            const int level = o.level ? *o.level : 6;
            const std::string scene = level >= 10 ? "The City 3" : "The City 1";
            GlobalScripts::CurrLevelIndex = level;
            Engine engine(EngineConfig{assets, data, /*headless=*/false, seed});
            if (Renderer* r = engine.get<Renderer>()) r->auto_shadows = o.auto_shadows();
            engine.scenes().load_now(scene);
            if (!open_window(engine, o, "render", "set SDL_VIDEODRIVER=offscreen on a machine without a display", err)) {
                log_set_quiet(quiet_before);
                return 2;
            }
            const Renderer* renderer = engine.get<Renderer>();
            // Past the briefing hold (5 real seconds) so the city is drawn
            // with the level running, then the measured frames.
            for (int i = 0; i < 330; ++i) engine.step(1.0 / 60.0);
            const int frames = static_cast<int>(std::clamp<int64_t>(field_or(o.frames, 600), 1, 1000000));
            const double cpu_start = process_cpu_seconds();
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < frames; ++i) engine.step(1.0 / 60.0);
            const double seconds = seconds_between(start, Clock::now());
            const double cpu = process_cpu_seconds() - cpu_start;
            const auto& stats = renderer->stats();
            // cpu_ms_per_frame: the processor time of every thread per frame;
            // on a busy machine it moves far less than the wall-clock figures.
            // shadows: what the last frame was drawn with (the automatic
            // choice made during the warm-up, unless --shadows forced one).
            constexpr const char* kShadowNames[] = {"none", "blob", "map"};
            out << fmt::format("render fps={:.1f} ms_per_frame={:.2f} cpu_ms_per_frame={:.2f} draw_calls={} "
                               "world_draw_calls={} ui_draw_calls={} shadows={} city={} width={} height={} frames={}\n",
                               frames / seconds, seconds * 1000.0 / frames, cpu * 1000.0 / frames, stats.draw_calls,
                               stats.world_draw_calls, stats.ui_draw_calls,
                               kShadowNames[static_cast<int>(renderer->last_world().shadows)], level >= 10 ? 3 : 1,
                               o.width, o.height, frames);
        } else {
            const int enemies = o.enemies ? *o.enemies : 1000;
            const int frames = static_cast<int>(std::clamp<int64_t>(field_or(o.frames, 1200), 1, 1000000));
            out << enemies::run_arena(enemies, frames).line() << "\n";
        }
    } catch (const std::exception& e) {
        err << fmt::format("ironshift: --bench {}: {}\n", *o.bench, e.what());
        code = 2;
    }
    log_set_quiet(quiet_before);
    out.flush();
    return code;
}

}  // namespace ish
