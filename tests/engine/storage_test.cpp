// Where scene objects and components live: the components of one type made
// one after another lie in a row (whatever else is made between them), the
// objects too, each on a cache line of its own; a freed block is reused; and
// components made outside the engine's pools (a plain new, or too large for
// a pool) are freed correctly.
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SlotPool.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class Walker : public Component {
public:
    float speed = 1.0f;
    void update() override { transform().set_position(transform().position() + glm::vec3(speed * kFrame, 0, 0)); }
};
// The same size as Walker: it must still not come between walkers.
class Twin : public Component {
public:
    float other = 2.0f;
};
class Big : public Component {
public:
    std::array<double, 1024> data{};  // more than any pool's block
};

// For look-ups by type: a base, a type derived from it, and one whose
// second base is not a component (its pointer differs from the component's).
class Shape : public Component {};
class Round : public Shape {};
struct Touchable {
    virtual ~Touchable() = default;
    int touches = 0;
};
class Pad : public Component, public Touchable {};

ISH_REGISTER_TYPE(Walker) {}
ISH_REGISTER_TYPE(Twin) {}
ISH_REGISTER_TYPE(Big) {}
ISH_REGISTER_TYPE(Shape) {}
ISH_REGISTER_TYPE(Round) { t.base<Shape>(); }
ISH_REGISTER_TYPE(Pad) {}

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

class Storage : public ::testing::Test {
protected:
    void SetUp() override { log_set_quiet(true); }
};

TEST_F(Storage, ComponentsOfOneTypeAndObjectsLieInARow) {
    static_assert(sizeof(Walker) == sizeof(Twin));
    Engine engine;
    constexpr int kCount = 300;  // spans several chunks
    std::vector<SceneObject*> objects;
    std::vector<Walker*> walkers;
    for (int i = 0; i < kCount; ++i) {
        SceneObject& o = engine.create_object("o");
        o.add_component<Twin>();
        walkers.push_back(&o.add_component<Walker>());
        objects.push_back(&o);
    }
    // Within a chunk each next one directly follows; a new chunk may start
    // anywhere, but few do.
    // Each starts a cache line, where a frame hook pass reads its flags.
    int jumps = 0;
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(address(walkers[i]) % 64, 0u) << i;
        if (i == 0) continue;
        const uintptr_t step = address(walkers[i]) - address(walkers[i - 1]);
        if (step >= sizeof(Walker) && step < sizeof(Walker) + 72) continue;
        ++jumps;
    }
    EXPECT_LE(jumps, 8);
    jumps = 0;
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(address(objects[i]) % 64, 0u) << i;
        if (i == 0) continue;
        const uintptr_t step = address(objects[i]) - address(objects[i - 1]);
        if (step >= sizeof(SceneObject) && step < sizeof(SceneObject) + 64) continue;
        ++jumps;
    }
    EXPECT_LE(jumps, 8);
    // They work as components and objects do.
    engine.step(kFrame);
    EXPECT_GT(objects.back()->transform().position().x, 0.0f);
}

TEST_F(Storage, FreedBlocksAreReusedAndHandlesGoEmpty) {
    Engine engine;
    SceneObject& o = engine.create_object("o");
    Walker& first = o.add_component<Walker>();
    const Ref<Walker> handle(&first);
    const void* place = &first;
    const std::size_t objects_before = engine.live_object_count();
    SceneObject& other = engine.create_object("other");
    const void* other_place = &other;
    const Ref<SceneObject> other_handle(&other);

    engine.destroy(first);
    engine.destroy(other);
    engine.step(kFrame);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(other_handle.get(), nullptr);
    EXPECT_EQ(engine.live_object_count(), objects_before);

    // The next of each kind takes the freed place; the old handles stay empty.
    Walker& second = o.add_component<Walker>();
    EXPECT_EQ(static_cast<const void*>(&second), place);
    EXPECT_EQ(second.speed, 1.0f);
    EXPECT_EQ(handle.get(), nullptr);
    SceneObject& again = engine.create_object("again");
    EXPECT_EQ(static_cast<const void*>(&again), other_place);
    EXPECT_EQ(other_handle.get(), nullptr);
    EXPECT_EQ(again.name, "again");
}

TEST_F(Storage, ComponentsFromAPlainNewAndLargeOnesAreFreed) {
    Engine engine;
    SceneObject& o = engine.create_object("o");
    {
        auto loose = std::make_unique<Walker>();
        loose->speed = 3.0f;
        std::unique_ptr<Component> as_base = std::move(loose);
        EXPECT_EQ(static_cast<Walker&>(*as_base).speed, 3.0f);
    }
    Big& big = o.add_component<Big>();
    big.data.back() = 7.0;
    const Ref<Big> handle(&big);
    {
        std::unique_ptr<Component> loose_big = std::make_unique<Big>();
        static_cast<Big&>(*loose_big).data.front() = 1.0;
    }
    engine.destroy(o);
    engine.step(kFrame);
    EXPECT_EQ(handle.get(), nullptr);
}

TEST(SlotPool, HandsOutDistinctAlignedBlocksAndTakesThemBack) {
    struct Case {
        std::size_t size;
        std::size_t align;
    };
    for (const Case c : {Case{8, 8}, Case{40, 16}, Case{328, 64}, Case{4000, 16}}) {
        SlotPool pool(c.size, c.align);
        std::vector<void*> blocks;
        std::set<uintptr_t> seen;
        for (int i = 0; i < 500; ++i) {
            void* b = pool.allocate();
            EXPECT_EQ(address(b) % std::min<std::size_t>(c.align, 64), 0u) << c.size;
            std::memset(b, 0xab, c.size);
            EXPECT_TRUE(seen.insert(address(b)).second) << c.size;
            blocks.push_back(b);
        }
        // No two blocks overlap.
        uintptr_t last_end = 0;
        for (const uintptr_t b : seen) {
            EXPECT_GE(b, last_end) << c.size;
            last_end = b + c.size;
        }
        EXPECT_EQ(pool.in_use(), 500u);
        for (void* b : blocks) pool.release(b);
        EXPECT_EQ(pool.in_use(), 0u);
        // Given back blocks come out again before the pool takes more memory.
        std::set<uintptr_t> again;
        for (int i = 0; i < 500; ++i) again.insert(address(pool.allocate()));
        EXPECT_EQ(again, seen) << c.size;
    }
}

// get_component keeps its last answers: they must follow the component
// list through additions, removals and copies, with more types asked in
// turn than it keeps.
TEST_F(Storage, ComponentLookupsFollowTheListAsItChanges) {
    Engine engine;
    SceneObject& o = engine.create_object("o");
    EXPECT_EQ(o.get_component<Shape>(), nullptr);
    Round& round = o.add_component<Round>();
    EXPECT_EQ(o.get_component<Shape>(), &round) << "found after a miss";
    Shape& shape = o.add_component<Shape>();
    Pad& pad = o.add_component<Pad>();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(o.get_component<Shape>(), &round) << "the first in the list";
        EXPECT_EQ(o.get_component<Round>(), &round);
        EXPECT_EQ(o.get_component<Touchable>(), static_cast<Touchable*>(&pad));
        EXPECT_EQ(o.get_component<Walker>(), nullptr);
        EXPECT_EQ(o.get_component<Pad>(), &pad);
    }
    const SceneObject& copy = engine.instantiate(o);
    EXPECT_NE(copy.get_component<Shape>(), &round);
    EXPECT_EQ(dynamic_cast<Round*>(copy.get_component<Shape>()), copy.get_component<Round>());
    engine.destroy(round);
    engine.step(kFrame);
    EXPECT_EQ(o.get_component<Shape>(), &shape) << "the next once the first is gone";
    EXPECT_EQ(o.get_component<Round>(), nullptr);
    Walker& walker = o.add_component<Walker>();
    EXPECT_EQ(o.get_component<Walker>(), &walker) << "one added after a miss";
    EXPECT_EQ(o.get_component<Touchable>()->touches, 0);
}

}  // namespace
