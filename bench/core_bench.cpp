// Costs of the engine core's hot paths: frame hooks, delayed calls, routines,
// spawning templates and loading scene files.
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/log/Log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

using namespace ish;

namespace {

// The empty body leaves the engine's own dispatch as the cost being measured.
class EmptyHook : public Component {
public:
    void update() override {}
};

// Gives the delayed calls a method to reach by name, and in BM_Routines merely owns the routines.
class Callee : public Component {
public:
    int calls = 0;
    void Tick() { ++calls; }
};
ISH_REGISTER_TYPE(Callee) { t.op("Tick", &Callee::Tick); }

// Its target is written as a name in the JSON, so each loaded component brings a reference to
// resolve as well as a plain number.
class Holder : public Component {
public:
    Ref<SceneObject> target;
    float speed = 1.0f;
};
ISH_REGISTER_TYPE(Holder) {
    t.field("target", &Holder::target);
    t.field("speed", &Holder::speed);
}

void quiet() { log_set_quiet(true); }

// ns per frame-hook call, 10,000 objects with one empty hook each.
void BM_FrameHooks(benchmark::State& state) {
    quiet();
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) engine.create_object("o").add_component<EmptyHook>();
    // An untimed frame, so that first-frame work for the new objects stays out of the result.
    engine.step(1.0 / 60);
    for (auto _ : state) engine.step(1.0 / 60);
    // Seconds per hook call (shown with an SI prefix, e.g. "7n" = 7 ns).
    state.counters["s_per_hook"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameHooks)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 100,000 delayed calls scheduled and fired (one frame later).
void BM_DelayedCalls(benchmark::State& state) {
    quiet();
    Engine engine;
    auto& c = engine.create_object("c").add_component<Callee>();
    engine.step(1.0 / 60);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // i % 7 spreads the delays over 0.010 to 0.016 s. All are below the 1/60 s (about 0.0167
        // s) of the next step, so that one step fires the whole batch.
        for (int i = 0; i < n; ++i) c.invoke("Tick", 0.01 + (i % 7) * 0.001);
        engine.step(1.0 / 60);
    }
    // Leftover calls would mean the loop had timed scheduling without firing, so the result is
    // turned into an error.
    if (engine.scheduler().pending_calls() != 0) state.SkipWithError("calls left pending");
    // The rate is n times the iterations over the time, then inverted: 5 ms for an iteration of
    // 100,000 calls shows as 50 ns.
    state.counters["s_per_call"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayedCalls)->Arg(100000)->Unit(benchmark::kMillisecond);

// Never finishes, so the number of live routines stays at n for the whole measurement.
Routine spin(int* counter) {
    for (;;) {
        ++*counter;
        co_await next_frame();
    }
}

// A frame with 10,000 live routines, each resumed once.
void BM_Routines(benchmark::State& state) {
    quiet();
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    int counter = 0;
    for (int i = 0; i < n; ++i) {
        auto& c = engine.create_object("r").add_component<Callee>();
        c.start_routine(spin(&counter));
    }
    engine.step(1.0 / 60);
    for (auto _ : state) engine.step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Routines)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The folder is the same for each caller and the files are overwritten, so a benchmark must write
// its own assets before it makes its engine: "Big" has 10 objects for one and 5,000 for the other.
std::filesystem::path write_assets(int scene_objects) {
    const auto dir = std::filesystem::temp_directory_path() / "ish_core_bench";
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
    // A 50-object template: a root with 49 children, each holding a reference.
    nlohmann::json root = {{"name", "Block"}, {"children", nlohmann::json::array()}};
    for (int i = 0; i < 49; ++i) {
        // Each part's target names the template's root, so the references stay inside the template
        // being copied.
        root["children"].push_back({{"name", "part" + std::to_string(i)},
                                    {"position", {i, 0, 0}},
                                    {"components", {{{"type", "Holder"}, {"target", "Block"}, {"speed", 2.0}}}}});
    }
    std::ofstream(dir / "prefabs" / "Block.json") << nlohmann::json{{"object", root}}.dump();
    nlohmann::json scene = {{"objects", nlohmann::json::array()}};
    for (int i = 0; i < scene_objects; ++i) {
        scene["objects"].push_back({{"name", "obj" + std::to_string(i)},
                                    {"position", {i, 0, 0}},
                                    {"components", {{{"type", "Holder"}, {"target", "obj0"}}}}});
    }
    std::ofstream(dir / "scenes" / "Big.json") << scene.dump();
    std::ofstream(dir / "build.json") << R"({"scenes": ["Big"]})";
    return dir;
}

// Spawning a 50-object template 1,000 times (and destroying the copies).
void BM_SpawnTemplate(benchmark::State& state) {
    quiet();
    const auto dir = write_assets(10);
    EngineConfig config;
    config.asset_dir = dir;
    Engine engine(config);
    // Fetched once ahead of the loop, which keeps building the template out of the spawn time.
    const SceneObject& tpl = engine.prefab("Block");
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) engine.instantiate(tpl);
        // Clearing up is untimed, and the step lets the destroyed copies go so that they don't
        // pile up from one batch to the next.
        state.PauseTiming();
        for (SceneObject* r : engine.roots()) engine.destroy(*r);
        engine.step(1.0 / 60);
        state.ResumeTiming();
    }
    // An item is one copy of the template, not one object: 1,000 items stand for 50,000 objects.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SpawnTemplate)->Unit(benchmark::kMillisecond);

// Loading a 5,000-object scene file (parse, build, attach, wake).
void BM_LoadScene(benchmark::State& state) {
    quiet();
    const auto dir = write_assets(5000);
    EngineConfig config;
    config.asset_dir = dir;
    Engine engine(config);
    // From the second iteration on, the previous load of the scene is still there, so replacing it
    // is part of the measured time.
    for (auto _ : state) engine.scenes().load_now("Big");
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

}  // namespace
