// The engine's per-frame paths: the order frame hooks run in (type by type,
// creation order within a type, newcomers from the next frame), tag look-ups
// that keep their order while many tagged objects come and go, and a frame
// that spawns nothing allocating nothing.
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Scheduler.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
// Allocations made through operator new while counting is on.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// The replacements pair malloc with free (the sanitizers check the pairing);
// the compiler cannot see that they belong together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;
std::vector<std::string> g_order;

class First : public Component {
public:
    std::string label;
    bool spawn = false;  // adds a First and a Third to its object during its first update
    void update() override {
        g_order.push_back(label);
        if (spawn) {
            spawn = false;
            object().add_component<First>().label = label + "+";
            Engine::current().create_object("late").add_component<First>().label = "late";
        }
    }
};
class Second : public Component {
public:
    std::string label;
    Ref<Component> victim;  // destroyed from this hook (it then misses this frame)
    void update() override {
        g_order.push_back(label);
        if (Component* v = victim.get()) Engine::current().destroy(*v);
        victim.reset();
    }
};
ISH_REGISTER_TYPE(First) {}
ISH_REGISTER_TYPE(Second) {}

TEST(FramePaths, HooksRunTypeByTypeInCreationOrderAndNewcomersWaitForTheNextFrame) {
    log_set_quiet(true);
    Engine engine;
    g_order.clear();
    auto make = [&](const std::string& label, bool second) -> Component& {
        SceneObject& o = engine.create_object(label);
        if (second) {
            auto& c = o.add_component<Second>();
            c.label = label;
            return c;
        }
        auto& c = o.add_component<First>();
        c.label = label;
        return c;
    };
    make("s1", true);  // Second's type comes to life first: its hooks run first
    auto& f1 = static_cast<First&>(make("f1", false));
    auto& s2 = static_cast<Second&>(make("s2", true));
    make("f2", false);
    auto& f3 = static_cast<First&>(make("f3", false));
    f1.spawn = true;
    s2.victim = Ref<Component>(&f3);  // runs before f3 this frame: f3 is skipped

    engine.step(kFrame);
    EXPECT_EQ(g_order, (std::vector<std::string>{"s1", "s2", "f1", "f2"}));
    g_order.clear();
    engine.step(kFrame);
    EXPECT_EQ(g_order, (std::vector<std::string>{"s1", "s2", "f1", "f2", "f1+", "late"}));

    // Disabled and inactive ones are passed over; they keep their place.
    g_order.clear();
    f1.set_enabled(false);
    engine.find("s2")->set_active(false);
    engine.step(kFrame);
    EXPECT_EQ(g_order, (std::vector<std::string>{"s1", "f2", "f1+", "late"}));
    g_order.clear();
    f1.set_enabled(true);
    engine.find_any("s2")->set_active(true);
    engine.step(kFrame);
    EXPECT_EQ(g_order, (std::vector<std::string>{"s1", "s2", "f1", "f2", "f1+", "late"}));
}

// A type whose first component comes to life in the middle of another
// type's pass (the pass goes on over its own list).
class Newcomer : public Component {
public:
    void update() override { g_order.push_back("newcomer"); }
};
class Breeder : public Component {
public:
    void update() override {
        g_order.push_back("breeder");
        if (!bred) object().add_component<Newcomer>();
        bred = true;
    }
    bool bred = false;
};
ISH_REGISTER_TYPE(Newcomer) {}
ISH_REGISTER_TYPE(Breeder) {}

TEST(FramePaths, ATypeBornDuringAPassRunsFromTheNextFrameAndTypesAndNewcomersAreFoundWithoutASearch) {
    log_set_quiet(true);
    Engine engine;
    g_order.clear();
    for (int i = 0; i < 3; ++i) engine.create_object("b" + std::to_string(i)).add_component<Breeder>();
    engine.step(kFrame);
    EXPECT_EQ(g_order, (std::vector<std::string>{"breeder", "breeder", "breeder"}));
    g_order.clear();
    engine.step(kFrame);
    EXPECT_EQ(g_order, (std::vector<std::string>{"breeder", "breeder", "breeder", "newcomer", "newcomer", "newcomer"}));

    // Components by their exact type, in the order they came to life.
    const auto live = [&](const std::vector<Component*>& list) {
        std::vector<std::string> names;
        for (const Component* c : list) {
            if (c != nullptr) names.push_back(c->object().name);
        }
        return names;
    };
    EXPECT_EQ(live(engine.components_of<Newcomer>()), (std::vector<std::string>{"b0", "b1", "b2"}));
    EXPECT_TRUE(engine.components_of<First>().empty());
    engine.destroy(*engine.find("b1")->get_component<Newcomer>());
    engine.step(kFrame);
    EXPECT_EQ(live(engine.components_of<Newcomer>()), (std::vector<std::string>{"b0", "b2"}));

    // Objects that joined after a mark, oldest first, holes passed over.
    const uint64_t mark = engine.objects_joined();
    engine.create_object("n1");
    SceneObject& gone = engine.create_object("n2");
    engine.create_object("n3");
    engine.destroy(gone);
    engine.step(kFrame);
    std::vector<std::string> newcomers;
    engine.for_each_joined_since(mark, [&](SceneObject& o) { newcomers.push_back(o.name); });
    EXPECT_EQ(newcomers, (std::vector<std::string>{"n1", "n3"}));
}

TEST(FramePaths, TagLookupsKeepTheirOrderWhileManyTaggedObjectsGo) {
    log_set_quiet(true);
    Engine engine;
    std::vector<SceneObject*> enemies;
    for (int i = 0; i < 300; ++i) {
        SceneObject& o = engine.create_object("e" + std::to_string(i));
        o.set_tag("Enemy");
        enemies.push_back(&o);
    }
    // The first 250 go over five frames, the oldest last within each frame.
    for (int frame = 0; frame < 5; ++frame) {
        for (int i = frame * 50 + 49; i >= frame * 50; --i) engine.destroy(*enemies[static_cast<std::size_t>(i)]);
        engine.step(kFrame);
        const std::size_t first_left = static_cast<std::size_t>(frame * 50 + 50);
        EXPECT_EQ(engine.find_with_tag("Enemy"), enemies[first_left]) << "after frame " << frame;
        EXPECT_EQ(engine.find_all_with_tag("Enemy").size(), 300 - first_left);
    }
    // A retagged object leaves its old list and joins the end of the new one.
    enemies[250]->set_tag("Boss");
    EXPECT_EQ(engine.find_with_tag("Enemy"), enemies[251]);
    EXPECT_EQ(engine.find_with_tag("Boss"), enemies[250]);
    enemies[250]->set_tag("Enemy");
    const std::vector<SceneObject*> all = engine.find_all_with_tag("Enemy");
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(all.front(), enemies[251]);
    EXPECT_EQ(all.back(), enemies[250]);
    // Inactive ones are still passed over; spawned ones join the end.
    enemies[251]->set_active(false);
    EXPECT_EQ(engine.find_with_tag("Enemy"), enemies[252]);
    SceneObject& fresh = engine.create_object("fresh");
    fresh.set_tag("Enemy");
    EXPECT_EQ(engine.find_all_with_tag("Enemy").back(), &fresh);
    // A kept list is emptied before each search: nothing stale stays in it.
    std::vector<SceneObject*> kept;
    engine.find_all_with_tag("Enemy", kept);
    EXPECT_EQ(kept, engine.find_all_with_tag("Enemy"));
    engine.find_all_with_tag("Boss", kept);
    EXPECT_TRUE(kept.empty());
    enemies[260]->set_tag("Boss");
    engine.find_all_with_tag("Boss", kept);
    EXPECT_EQ(kept, (std::vector<SceneObject*>{enemies[260]}));
}

// What a frame of play does without spawning: hooks that move their object,
// delayed calls queued every frame (by number and by name), routines waiting
// a frame and waiting seconds, tag look-ups, handles resolved.
class Busy : public Component {
public:
    int ticks = 0;
    int op = -1;
    Ref<SceneObject> other;
    void start() override {
        op = type().op_index("Tick");
        start_routine(spin());
        start_routine(nap());
    }
    void update() override {
        transform().set_position(transform().position() + glm::vec3(0.1f, 0.0f, 0.0f));
        if (SceneObject* o = other.get()) o->transform().set_local_position(transform().position());
        Engine& engine = Engine::current();
        engine.scheduler().invoke(*this, op, 0.5, {});
        invoke("Tick", 0.25);
        if (engine.find_with_tag("Player") == nullptr) ++ticks;
    }
    void late_update() override { (void)transform().forward(); }
    void Tick() { ++ticks; }
    Routine spin() {
        for (;;) co_await next_frame();
    }
    Routine nap() {
        for (;;) co_await wait_seconds(0.1f);
    }
};
ISH_REGISTER_TYPE(Busy) { t.op("Tick", &Busy::Tick); }

TEST(FramePaths, AFrameThatSpawnsNothingAllocatesNothing) {
    log_set_quiet(true);
    Engine engine;
    engine.create_object("player").set_tag("Player");
    for (int i = 0; i < 200; ++i) {
        SceneObject& o = engine.create_object("busy");
        SceneObject& child = engine.create_object("part", &o);
        o.add_component<Busy>().other = Ref<SceneObject>(&child);
    }
    // Two seconds to reach a steady state (every kind of wait in flight).
    for (int i = 0; i < 120; ++i) engine.step(kFrame);
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 60; ++i) engine.step(kFrame);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(engine.find_any("busy")->get_component<Busy>()->ticks, 100);
}

}  // namespace
