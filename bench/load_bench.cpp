// Loading: a synchronous load of "The City 1" with its first frame, and of
// the main menu "MainMenu3", headless. Budget: "The City 1" under 100 ms.
// The whole-process figure (process start to the first menu frame, budget
// 300 ms) is `ironshift --bench load`, since it must include the start.
#include "app/Bench.h"
#include "engine/log/Log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void BM_LoadScene(benchmark::State& state, const std::string& scene) {
    ish::log_set_quiet(true);
    const std::filesystem::path assets = std::filesystem::path(ISH_SOURCE_DIR) / "assets";
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("ish_load_bench_" + std::to_string(getpid()));
    double load = 0.0;
    double first = 0.0;
    int64_t n = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        const ish::Bench::LoadTimes t = ish::Bench::load_scene(assets, data, scene);
        state.SetIterationTime((t.load_ms + t.first_frame_ms) / 1000.0);
        load += t.load_ms;
        first += t.first_frame_ms;
        ++n;
    }
    std::filesystem::remove_all(data);
    state.counters["load_ms"] = n > 0 ? load / static_cast<double>(n) : 0.0;
    state.counters["first_frame_ms"] = n > 0 ? first / static_cast<double>(n) : 0.0;
}
BENCHMARK_CAPTURE(BM_LoadScene, city1, std::string("The City 1"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, main_menu, std::string("MainMenu3"))->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
