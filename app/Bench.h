#pragma once
// Whole-process benchmarks: ironshift --bench NAME prints one line and exits.
//
//   level  "The City 1" at level index 6 (--level N for another) with its
//          content active and the autoplay bot playing, headless; after the
//          briefing, --frames frames (1,200 by default) are measured:
//            level us_per_frame=… physics_us=… hooks_us=… calls_us=… ui_us=…
//                  peak_rss_mb=… other_us=… frames=…
//          physics_us: the physics steps; hooks_us: components' fixed-step,
//          start, frame and late-frame hooks (and the frame's destroys);
//          calls_us: delayed calls and routine resumptions; ui_us: layout
//          and presses; other_us: input, sound and the rest of the frame.
//          All per frame, on average. peak_rss_mb: the process's peak
//          resident memory.
//   load   process start to the end of the first frame of "MainMenu3"
//          (windowed unless --headless), and a synchronous load of
//          "The City 1" with its first frame in a fresh engine (cold: every
//          sound built anew), and the same load with its first frame after
//          the menu in the menu's own engine (as a player reaches it):
//            load start_to_menu_ms=… city1_load_ms=… city1_first_frame_ms=…
//                 city1_from_menu_ms=…
//   arena  the enemies' logic workload (game/enemies/Arena.h) with
//          --enemies N (1,000 by default) over --frames F (1,200):
//            arena N frames_per_second us_per_frame shots alive scheduled shot_frame_sum
//
// Benchmarks run on a fresh temporary data folder unless --data-dir is given,
// so saved progress never changes what is measured.
#include <filesystem>
#include <iosfwd>
#include <string>

namespace ish {

struct AppOptions;
class Engine;

// Time spent in each part of the engine's frames while a FrameProfile is
// being recorded, in seconds, summed over the frames recorded.
struct FrameProfile {
    double total = 0.0;
    double physics = 0.0;
    double hooks = 0.0;
    double calls = 0.0;
    double ui = 0.0;
    int64_t frames = 0;

    [[nodiscard]] double other() const { return total - physics - hooks - calls - ui; }
};

class Bench {
public:
    // Runs the benchmark o.bench; returns the exit code (0, or 2 when it
    // cannot run, with the reason on `err`).
    static int run(const AppOptions& o, const std::filesystem::path& assets, const std::filesystem::path& data_dir,
                   std::ostream& out, std::ostream& err);

    // The level benchmark's measurement, for the Google Benchmark program:
    // plays level index `level` of "The City 1" with the bot past the
    // briefing, then records `frames` frames.
    [[nodiscard]] static FrameProfile play_level(const std::filesystem::path& assets,
                                                 const std::filesystem::path& data_dir, int level, int64_t frames,
                                                 uint64_t seed);
    // Milliseconds for a synchronous load of `scene` and for its first frame.
    struct LoadTimes {
        double load_ms = 0.0;
        double first_frame_ms = 0.0;
    };
    [[nodiscard]] static LoadTimes load_scene(const std::filesystem::path& assets,
                                              const std::filesystem::path& data_dir, const std::string& scene);

    // The process's peak resident memory so far, in megabytes.
    [[nodiscard]] static double peak_rss_mb();
    // Milliseconds since this process started (from the system's record of it).
    [[nodiscard]] static double ms_since_process_start();
};

}  // namespace ish
