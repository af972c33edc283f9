// Costs of the engine's per-frame paths, one by one: a frame hook per
// component (one type and several types mixed on each object), resolving a
// handle, reading and writing a transform's world values, and a delayed call
// from the moment it is made to the moment it runs. Each reports seconds per
// operation ("s_per_op"; 7n = 7 ns).
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Scheduler.h"
#include "engine/log/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

using namespace ish;

namespace {

void quiet() { log_set_quiet(true); }

benchmark::Counter per_op(double ops) {
    return benchmark::Counter(ops, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Frame hooks with a little real work: each adds its own step to a total.
int64_t g_sink = 0;
template <int K>
class Hook : public Component {
public:
    int64_t step = K + 1;
    void update() override { g_sink += step; }
};
using HookA = Hook<0>;
using HookB = Hook<1>;
using HookC = Hook<2>;
using HookD = Hook<3>;

// s per frame-hook call: `range(0)` objects, each with `range(1)` components
// of different types (1: all of one type; 4: four types side by side, as an
// enemy carries its gun, brain, walker and launcher).
void BM_FrameHookPerComponent(benchmark::State& state) {
    quiet();
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    const int kinds = static_cast<int>(state.range(1));
    for (int i = 0; i < n; ++i) {
        SceneObject& o = engine.create_object("o");
        o.add_component<HookA>();
        if (kinds > 1) o.add_component<HookB>();
        if (kinds > 2) o.add_component<HookC>();
        if (kinds > 3) o.add_component<HookD>();
    }
    engine.step(1.0 / 60);
    for (auto _ : state) engine.step(1.0 / 60);
    benchmark::DoNotOptimize(g_sink);
    state.counters["s_per_op"] = per_op(static_cast<double>(n) * kinds);
}
BENCHMARK(BM_FrameHookPerComponent)->Args({10000, 1})->Args({10000, 4})->Unit(benchmark::kMicrosecond);

// s per handle resolved: 10,000 object handles and 10,000 component handles,
// visited in a shuffled order (as components reach their targets).
void BM_HandleResolve(benchmark::State& state) {
    quiet();
    Engine engine;
    constexpr int kCount = 10000;
    std::vector<Ref<SceneObject>> objects;
    std::vector<Ref<Component>> components;
    for (int i = 0; i < kCount; ++i) {
        SceneObject& o = engine.create_object("o");
        objects.emplace_back(&o);
        components.emplace_back(&o.add_component<HookA>());
    }
    std::mt19937 rng(7);
    std::shuffle(objects.begin(), objects.end(), rng);
    std::shuffle(components.begin(), components.end(), rng);
    for (auto _ : state) {
        std::size_t found = 0;
        for (const auto& r : objects) found += r.get() != nullptr;
        for (const auto& r : components) found += r.get() != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.counters["s_per_op"] = per_op(2.0 * kCount);
}
BENCHMARK(BM_HandleResolve)->Unit(benchmark::kMicrosecond);

// s per world-position read of 10,000 objects: roots (0), children of a
// still parent (1), children of a parent moved before every pass (2).
void BM_TransformRead(benchmark::State& state) {
    quiet();
    Engine engine;
    constexpr int kCount = 10000;
    const int mode = static_cast<int>(state.range(0));
    std::vector<SceneObject*> parents;
    std::vector<Transform*> read;
    for (int i = 0; i < kCount; ++i) {
        SceneObject* parent = nullptr;
        if (mode > 0) {
            parent = &engine.create_object("p");
            parent->transform().set_position(glm::vec3(static_cast<float>(i), 0.0f, 1.0f));
            parents.push_back(parent);
        }
        SceneObject& o = engine.create_object("o", parent);
        o.transform().set_local_position(glm::vec3(1.0f, 2.0f, 3.0f));
        read.push_back(&o.transform());
    }
    float x = 0.0f;
    for (auto _ : state) {
        if (mode == 2) {
            x += 0.5f;
            for (SceneObject* p : parents) p->transform().set_local_position(glm::vec3(x, 0.0f, 1.0f));
        }
        glm::vec3 sum(0.0f);
        for (const Transform* t : read) sum += t->position();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["s_per_op"] = per_op(kCount);
}
BENCHMARK(BM_TransformRead)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// s per world-position write of 10,000 objects: roots (0), children of a
// turned and moved parent (1), roots with one child each (2).
void BM_TransformWrite(benchmark::State& state) {
    quiet();
    Engine engine;
    constexpr int kCount = 10000;
    const int mode = static_cast<int>(state.range(0));
    std::vector<Transform*> write;
    for (int i = 0; i < kCount; ++i) {
        SceneObject* parent = nullptr;
        if (mode == 1) {
            parent = &engine.create_object("p");
            parent->transform().set_position(glm::vec3(static_cast<float>(i), 0.0f, 1.0f));
            parent->transform().set_euler_angles(glm::vec3(0.0f, 30.0f, 0.0f));
        }
        SceneObject& o = engine.create_object("o", parent);
        if (mode == 2) engine.create_object("c", &o);
        write.push_back(&o.transform());
    }
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.25f;
        for (Transform* t : write) t->set_position(glm::vec3(x, 1.0f, 2.0f));
    }
    state.counters["s_per_op"] = per_op(kCount);
}
BENCHMARK(BM_TransformWrite)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

class Caller : public Component {
public:
    int64_t calls = 0;
    void Tick() { ++calls; }
};
ISH_REGISTER_TYPE(Caller) { t.op("Tick", &Caller::Tick); }

// s per delayed call in a steady stream, as guns queue them: 1,000
// components each invoke "Tick" one second ahead every frame, so about 60,000
// calls wait at any time; each pass is one frame (1,000 made, 1,000 run).
void BM_DelayedCallSteady(benchmark::State& state) {
    quiet();
    Engine engine;
    constexpr int kCount = 1000;
    std::vector<Caller*> callers;
    for (int i = 0; i < kCount; ++i) callers.push_back(&engine.create_object("c").add_component<Caller>());
    const int op = callers.front()->type().op_index("Tick");
    const bool by_name = state.range(0) == 0;
    auto frame = [&] {
        for (Caller* c : callers) {
            if (by_name) c->invoke("Tick", 1.0);
            else engine.scheduler().invoke(*c, op, 1.0, {});
        }
        engine.step(1.0 / 60);
    };
    for (int i = 0; i < 61; ++i) frame();
    for (auto _ : state) frame();
    if (callers.front()->calls == 0) state.SkipWithError("no call ran");
    state.counters["s_per_op"] = per_op(kCount);
}
BENCHMARK(BM_DelayedCallSteady)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
