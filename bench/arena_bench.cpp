// Per-frame cost of the enemies' game logic: "arena N" (game/enemies/Arena.h)
// for N enemies over 1,200 frames, reported as frames per second and
// microseconds per frame, with the run's check values as counters.
#include "engine/log/Log.h"
#include "game/enemies/Arena.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Arena(benchmark::State& state) {
    ish::log_set_quiet(true);
    const int enemies = static_cast<int>(state.range(0));
    enemies::ArenaResult last;
    double seconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        last = enemies::run_arena(enemies, 1200);
        state.SetIterationTime(last.seconds);
        seconds += last.seconds;
        frames += last.frames;
    }
    state.counters["fps"] = seconds > 0.0 ? static_cast<double>(frames) / seconds : 0.0;
    state.counters["us_per_frame"] = frames > 0 ? seconds * 1e6 / static_cast<double>(frames) : 0.0;
    state.counters["shots"] = static_cast<double>(last.shots);
    state.counters["alive"] = static_cast<double>(last.alive);
    state.counters["scheduled"] = static_cast<double>(last.scheduled);
    state.counters["shot_frame_sum"] = static_cast<double>(last.shot_frame_sum);
}
BENCHMARK(BM_Arena)->Arg(100)->Arg(1000)->Arg(5000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
