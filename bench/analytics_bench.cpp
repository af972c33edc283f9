// What an analytics event costs the frame that sends it: the stamp and the
// durable write to the queue in the data folder (the delivery itself runs on
// the worker), with and without a collector that is down; and the queue's
// own append and read-and-move of a batch.
#include "engine/analytics/Analytics.h"
#include "engine/analytics/EventQueue.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

using namespace ish;

namespace {

std::filesystem::path fresh(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / (std::string("ish_bench_analytics_") + name + "_" +
                                                               std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_LogEventDurable(benchmark::State& state) {
    log_set_quiet(true);
    const auto dir = fresh("event");
    {
        Engine engine(EngineConfig{"assets", dir, true, 1});
        Analytics& analytics = Analytics::current();
        if (state.range(0) != 0) {
            std::string problem;
            // Nothing listens on port 9: every upload is refused and retried.
            (void)analytics.set_collector("http://127.0.0.1:9/events", problem);
        }
        int i = 0;
        for (auto _ : state) {
            analytics.log_event("GP_Pause_" + std::to_string(i++ % 15));
            if (i % 1000 == 0) engine.step(1.0 / 60.0);  // the worker's lines are written in frames
        }
        state.SetItemsProcessed(state.iterations());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LogEventDurable)->Arg(0)->Arg(1)->ArgName("collector_down")->Unit(benchmark::kMicrosecond);

void BM_QueueAppend(benchmark::State& state) {
    const auto dir = fresh("append");
    {
        EventQueue queue(dir / EventQueue::kFileName);
        AnalyticsEvent e{0, "", "Select_Level_3", "2026-01-01T00:00:00.000Z", "s"};
        int64_t n = 0;
        for (auto _ : state) {
            e.id = std::to_string(++n);
            benchmark::DoNotOptimize(queue.append(e));
        }
        state.SetItemsProcessed(state.iterations());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_QueueAppend)->Unit(benchmark::kMicrosecond);

void BM_QueueBatchReadAndMove(benchmark::State& state) {
    const auto dir = fresh("batch");
    {
        EventQueue queue(dir / EventQueue::kFileName);
        AnalyticsEvent e{0, "", "Select_Level_3", "2026-01-01T00:00:00.000Z", "s"};
        int64_t n = 0;
        for (auto _ : state) {
            state.PauseTiming();
            for (int i = 0; i < 100; ++i) {
                e.id = std::to_string(++n);
                queue.append(e);
            }
            state.ResumeTiming();
            const auto batch = queue.after_cursor("file", 100);
            queue.move_cursor("file", batch.back().seq);
            queue.prune({"file"});
        }
        state.SetItemsProcessed(state.iterations() * 100);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_QueueBatchReadAndMove)->Unit(benchmark::kMicrosecond);

}  // namespace
