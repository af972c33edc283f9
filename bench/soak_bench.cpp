// The soak: 200 levels played back to back in one headless process by the
// autoplay bot, every level of both cities in turn (app/Soak.h). Budget: the
// peak resident memory of the last 20 levels stays within 5 % of the first
// 20's, no log line of a callback stopped by a missing reference or another
// exception, and every load of a gameplay scene comes up with the same object
// count. Opt-in (it takes minutes): ninja bench_soak && bench/bench_soak.
//
//   bench_soak [--plays=N] [--seed=N] [--verbose] [Google Benchmark flags]
//
// Prints one line per level with --verbose, the session's summary at the end,
// and exits 1 when the budget is broken.
#include "app/Soak.h"
#include "engine/log/Log.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kWindow = 20;
constexpr double kMaxGrowthPercent = 5.0;

int g_plays = 200;
uint64_t g_seed = 1;
bool g_verbose = false;
bool g_broken = false;

void BM_Soak(benchmark::State& state) {
    ish::log_set_quiet(true);
    const std::filesystem::path assets = std::filesystem::path(ISH_SOURCE_DIR) / "assets";
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("ish_soak_bench_" + std::to_string(getpid()));
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        ish::SoakOptions options;
        options.plays = g_plays;
        options.seed = g_seed;
        const ish::SoakReport report = ish::Soak::run(assets, data, options, [](const ish::SoakPlay& p) {
            if (!g_verbose) return;
            std::printf(
                "play %3d: level %2d %-6s %-10s %6.1f s game, %3d targets, %6lld frames, peak %.1f MB, %zu objects, longest frame "
                "%.1f ms (%.1f ms with a scene switch)\n",
                p.number, p.level_index + 1, !p.finished ? "cut" : p.won ? "won" : "failed", p.reason.c_str(),
                p.game_seconds, p.targets_destroyed, static_cast<long long>(p.frames), p.peak_rss_mb, p.objects_after_load,
                p.longest_frame_ms, p.longest_switch_frame_ms);
            std::fflush(stdout);
        });
        state.SetIterationTime(report.seconds);
        state.counters["levels"] = static_cast<double>(report.plays.size());
        state.counters["won"] = report.won();
        state.counters["targets"] = report.targets_destroyed();
        state.counters["frames"] = static_cast<double>(report.frames);
        state.counters["first20_peak_mb"] = report.first_peak_mb(kWindow);
        state.counters["last20_peak_mb"] = report.last_peak_mb(kWindow);
        state.counters["growth_pct"] = report.growth_percent(kWindow);
        state.counters["missing_refs"] = static_cast<double>(report.missing_reference_count);

        std::printf("%s\n", report.summary(kWindow).c_str());
        std::vector<std::string> problems;
        if (report.growth_percent(kWindow) >= kMaxGrowthPercent) {
            problems.push_back(fmt::format("memory grew {:.2f} % (budget under {:.0f} %)",
                                           report.growth_percent(kWindow), kMaxGrowthPercent));
        }
        for (const std::string& line : report.missing_references) problems.push_back(line);
        for (const std::string& line : report.failures) problems.push_back(line);
        for (const std::string& change : report.object_count_changes()) problems.push_back(change);
        for (const std::string& p : problems) std::printf("  %s\n", p.c_str());
        if (!problems.empty()) {
            g_broken = true;
            state.SkipWithError("the soak's budget is broken");
        }
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_Soak)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Our own flags first; the rest are Google Benchmark's.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--plays=", 8) == 0) {
            g_plays = std::max(1, std::atoi(argv[i] + 8));
        } else if (i > 0 && std::strncmp(argv[i], "--seed=", 7) == 0) {
            g_seed = std::strtoull(argv[i] + 7, nullptr, 10);
        } else if (i > 0 && std::strcmp(argv[i], "--verbose") == 0) {
            g_verbose = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_broken ? 1 : 0;
}
