// A gameplay frame: "The City 1" at level index 6 with its content active and
// the autoplay bot playing, headless, 1,200 frames after the briefing. Reports
// microseconds per frame, split into physics, frame hooks, delayed calls and
// routines, and UI (app/Bench.h), and the peak resident memory. Budget: a
// gameplay frame under 1 ms for logic and physics, peak memory under 200 MB.
#include "app/Bench.h"
#include "engine/log/Log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void BM_LevelFrame(benchmark::State& state) {
    ish::log_set_quiet(true);
    const std::filesystem::path assets = std::filesystem::path(ISH_SOURCE_DIR) / "assets";
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("ish_level_bench_" + std::to_string(getpid()));
    constexpr int64_t kFrames = 1200;
    ish::FrameProfile sum;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        const ish::FrameProfile p = ish::Bench::play_level(assets, data, static_cast<int>(state.range(0)), kFrames, 1);
        state.SetIterationTime(p.total);
        sum.total += p.total;
        sum.physics += p.physics;
        sum.hooks += p.hooks;
        sum.calls += p.calls;
        sum.ui += p.ui;
        sum.frames += p.frames;
    }
    std::filesystem::remove_all(data);
    const double n = sum.frames > 0 ? static_cast<double>(sum.frames) : 1.0;
    state.counters["us_per_frame"] = sum.total * 1e6 / n;
    state.counters["physics_us"] = sum.physics * 1e6 / n;
    state.counters["hooks_us"] = sum.hooks * 1e6 / n;
    state.counters["calls_us"] = sum.calls * 1e6 / n;
    state.counters["ui_us"] = sum.ui * 1e6 / n;
    state.counters["peak_rss_mb"] = ish::Bench::peak_rss_mb();
}
BENCHMARK(BM_LevelFrame)->Arg(6)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
