// The physics world under the game's heaviest load: wrecks blown apart over a
// city. 500 dynamic parts (boxes and balls, 20 wrecks of 25 parts, each
// thrown with an impulse of (±10, 20, ±10)) over a city of 2,000 static
// blocks, for 600 frames at 60 frames per second (500 physics steps).
//
// Counters: us_per_frame (mean), ms_per_step (mean physics step, sync and
// notifications included), first_second_us_per_frame (the first 60 frames,
// while every part is flying and landing), worst_frame_ms, asleep_at_end
// (parts asleep after the 600 frames). Arg 1 merges the city into one
// MergedCollider, arg 0 leaves 2,000 separate static colliders.
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

using namespace ish;

namespace {

constexpr int kBlocks = 2000;
constexpr int kWrecks = 20;
constexpr int kPartsPerWreck = 25;
constexpr int kFrames = 600;

void build_city(Engine& engine, bool merged, std::mt19937& rng) {
    SceneObject& city = engine.create_object("City");
    if (merged) city.add_component<MergedCollider>();
    SceneObject& ground = engine.create_object("Ground", &city);
    ground.transform().set_position({250, -0.5f, 200});
    ground.add_component<BoxCollider>().set_size({600, 1, 500});
    // 50 × 40 blocks on a 10-unit grid, streets between them.
    std::uniform_real_distribution<float> width(4.0f, 8.0f);
    std::uniform_real_distribution<float> height(3.0f, 30.0f);
    for (int i = 0; i < kBlocks; ++i) {
        const int gx = i % 50;
        const int gz = i / 50;
        SceneObject& block = engine.create_object("Block", &city);
        const float h = height(rng);
        block.transform().set_position({gx * 10.0f, h * 0.5f, gz * 10.0f});
        block.add_component<BoxCollider>().set_size({width(rng), h, width(rng)});
    }
}

void blow_up_wrecks(Engine& engine, std::mt19937& rng) {
    std::uniform_real_distribution<float> side(-10.0f, 10.0f);
    std::uniform_real_distribution<float> size(0.3f, 1.2f);
    std::uniform_real_distribution<float> scatter(-1.5f, 1.5f);
    for (int w = 0; w < kWrecks; ++w) {
        // Wrecks stand in the streets (between blocks) across the city.
        const glm::vec3 at{5.0f + static_cast<float>(w % 5) * 90.0f, 1.0f, 5.0f + static_cast<float>(w / 5) * 90.0f};
        for (int p = 0; p < kPartsPerWreck; ++p) {
            SceneObject& part = engine.create_object("Part");
            part.transform().set_position(at + glm::vec3(scatter(rng), scatter(rng) + 1.5f, scatter(rng)));
            if (p % 5 == 0) part.add_component<SphereCollider>().set_radius(size(rng) * 0.5f);
            else part.add_component<BoxCollider>().set_size({size(rng), size(rng), size(rng)});
            RigidBody& rb = part.add_component<RigidBody>();
            rb.add_force({side(rng), 20.0f, side(rng)}, ForceMode::Impulse);
        }
    }
}

void BM_WreckPartsOverCity(benchmark::State& state) {
    const bool merged = state.range(0) != 0;
    double total_frames_s = 0.0;
    double worst_frame_s = 0.0;
    double first_second_s = 0.0;
    uint64_t total_steps = 0;
    int asleep = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>(EngineConfig{"bench-no-assets", {}, true, 7});
        std::mt19937 rng(42);
        build_city(*engine, merged, rng);
        engine->step(1.0 / 60.0);  // the city settles into the world
        PhysicsWorld& physics = PhysicsWorld::current();
        blow_up_wrecks(*engine, rng);
        const uint64_t steps_before = physics.steps();
        state.ResumeTiming();

        for (int f = 0; f < kFrames; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            engine->step(1.0 / 60.0);
            const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            total_frames_s += dt;
            if (f < 60) first_second_s += dt;
            worst_frame_s = std::max(worst_frame_s, dt);
        }

        state.PauseTiming();
        total_steps += physics.steps() - steps_before;
        asleep = 0;
        for (RigidBody* rb : engine->find_objects_of_type<RigidBody>()) asleep += rb->is_sleeping() ? 1 : 0;
        engine.reset();
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["us_per_frame"] = total_frames_s / frames * 1e6;
    state.counters["ms_per_step"] = total_steps > 0 ? total_frames_s / static_cast<double>(total_steps) * 1e3 : 0.0;
    state.counters["first_second_us_per_frame"] = first_second_s / (static_cast<double>(state.iterations()) * 60) * 1e6;
    state.counters["worst_frame_ms"] = worst_frame_s * 1e3;
    state.counters["asleep_at_end"] = asleep;
}

BENCHMARK(BM_WreckPartsOverCity)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
