// Latency of the saved settings store: one write (durable when the call
// returns) and one read, each timed on its own so the p50 and p99 of single
// calls are reported (counters p50_us / p99_us / max_us for writes, p50_ns /
// p99_ns for reads), in both sync modes. The budget for a write is a p99
// under 2 ms. The store lives in a fresh folder under $TMPDIR (else /tmp):
// point TMPDIR at the disk to measure.
#include "engine/store/SettingsStore.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ish::SettingsStore;

namespace {

using Clock = std::chrono::steady_clock;

using TempDir = ish::testing::TempDir;

// The game's own keys, plus a few dozen that packages keep in the same store.
std::vector<std::string> game_keys() {
    std::vector<std::string> keys = {"Tank1", "Tank2", "Tank3", "LevelOpen", "Robot", "PrivacyPolicy",
                                     "ConsentAd", "SelectedHorse", "Horse1"};
    for (int i = 0; i < 40; ++i) keys.push_back("package.setting." + std::to_string(i));
    return keys;
}

SettingsStore::Sync sync_of(const benchmark::State& state) {
    return state.range(0) == 0 ? SettingsStore::Sync::normal : SettingsStore::Sync::full;
}

const char* sync_name(SettingsStore::Sync sync) { return sync == SettingsStore::Sync::full ? "FULL" : "NORMAL"; }

double percentile(std::vector<double>& samples, double p) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const auto index = std::min(samples.size() - 1, static_cast<std::size_t>(p * static_cast<double>(samples.size())));
    return samples[index];
}

void BM_StoreWrite(benchmark::State& state) {
    const auto sync = sync_of(state);
    TempDir dir{"ish-store-bench"};
    SettingsStore store(dir.path() / "settings.db", sync);
    const auto keys = game_keys();
    for (const auto& key : keys) store.set_int(key, 1);

    std::vector<double> samples_us;
    samples_us.reserve(static_cast<std::size_t>(state.max_iterations));
    int n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        store.set_int(keys[static_cast<std::size_t>(n) % keys.size()], n);
        const auto end = Clock::now();
        samples_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        ++n;
    }
    if (!store.last_write_durable()) state.SkipWithError("a write did not reach the file");
    state.counters["p50_us"] = percentile(samples_us, 0.50);
    state.counters["p99_us"] = percentile(samples_us, 0.99);
    state.counters["max_us"] = percentile(samples_us, 1.0);
    state.SetLabel(sync_name(sync));
}

void BM_StoreRead(benchmark::State& state) {
    const auto sync = sync_of(state);
    TempDir dir{"ish-store-bench"};
    SettingsStore store(dir.path() / "settings.db", sync);
    const auto keys = game_keys();
    for (const auto& key : keys) store.set_int(key, 3);
    store.set_string("GameId", "Content/Robot/");

    std::vector<double> samples_ns;
    samples_ns.reserve(static_cast<std::size_t>(state.max_iterations));
    // Present int keys, an absent key and the string key, in turn.
    std::vector<std::string> reads(keys.begin(), keys.begin() + 9);
    reads.push_back("Cash");
    int n = 0;
    long sum = 0;
    for (auto _ : state) {
        const std::size_t i = static_cast<std::size_t>(n) % (reads.size() + 1);
        const auto start = Clock::now();
        if (i == reads.size()) {
            sum += static_cast<long>(store.get_string("GameId").size());
        } else {
            sum += store.get_int(reads[i]);
        }
        const auto end = Clock::now();
        samples_ns.push_back(std::chrono::duration<double, std::nano>(end - start).count());
        ++n;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["p50_ns"] = percentile(samples_ns, 0.50);
    state.counters["p99_ns"] = percentile(samples_ns, 0.99);
    state.SetLabel(sync_name(sync));
}

}  // namespace

// Fixed counts so that every run sees the same share of WAL checkpoints
// (one per ~1,000 writes).
BENCHMARK(BM_StoreWrite)->ArgName("full")->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreRead)->ArgName("full")->Arg(0)->Arg(1)->Iterations(200000);
