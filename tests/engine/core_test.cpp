// The engine core's rules that game components rely on: lifecycle order,
// delayed calls and routines on the game clock, handles, missing references,
// spawning, scene loading and scene file errors.
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/log/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace ish;

namespace {

// One log shared by every Recorder, so the order of entries also shows the order between
// components. It outlives each test's fixture, which is why SetUp clears it.
std::vector<std::string> g_events;

// Records every lifecycle call as "label:hook".
class Recorder : public Component {
public:
    std::string label;
    int pings = 0;
    int last_count = 0;

    void awake() override { g_events.push_back(label + ":awake"); }
    void on_enable() override { g_events.push_back(label + ":enable"); }
    void start() override { g_events.push_back(label + ":start"); }
    void update() override { g_events.push_back(label + ":update"); }
    void late_update() override { g_events.push_back(label + ":late"); }
    void on_disable() override { g_events.push_back(label + ":disable"); }
    void on_destroy() override { g_events.push_back(label + ":destroy"); }

    // Stamps the ping with the current frame number, so the log shows when a delayed call ran as
    // well as that it ran.
    void Ping() {
        ++pings;
        g_events.push_back(label + ":ping@" + std::to_string(Engine::current().frame()));
    }
    void Count(int n) { last_count = n; }
    // Logs once before, between and after its two waits. The first wait follows game time and the
    // second real time, so stopping the clock holds up the first and leaves the second running.
    // With 0.5 s and 1/60 s frames, each wait takes 30 frames.
    Routine Blink(float seconds) {
        g_events.push_back(label + ":blink-begin");
        co_await wait_seconds(seconds);
        g_events.push_back(label + ":blink-scaled@" + std::to_string(Engine::current().frame()));
        co_await wait_real_seconds(seconds);
        g_events.push_back(label + ":blink-real@" + std::to_string(Engine::current().frame()));
    }
};

// Counts fixed steps.
class Stepper : public Component {
public:
    int steps = 0;
    void fixed_update() override { ++steps; }
};
// The empty body registers the type name with no fields or operations.
ISH_REGISTER_TYPE(Stepper) {}

// The quoted names are what scene files and `invoke` or `call` use; the C++ names are not
// consulted. `pings` and `last_count` are left out, so a scene file that names one of them is
// refused as an unknown field.
ISH_REGISTER_TYPE(Recorder) {
    t.field("label", &Recorder::label);
    t.op("Ping", &Recorder::Ping);
    t.op("Count", &Recorder::Count);
    t.op("Blink", &Recorder::Blink);
}

// Holds references; `UseTarget` and its frame hook need the target.
class Linker : public Component {
public:
    Ref<SceneObject> target;
    Ref<SceneObject> spawn;
    Ref<Recorder> recorder;
    bool use_every_frame = false;
    // Counts successful uses: `require` throws on an empty target before the increment is reached.
    int used = 0;

    void update() override {
        if (use_every_frame) UseTarget();
    }
    // The string given to `require` ends up in parentheses in the logged message, as in
    // "MissingReference: Linker.UseTarget on 'C' (target)".
    void UseTarget() {
        target.require("target");
        ++used;
    }
};

// All three references are written as names in a scene file. `recorder` differs in that it names
// an object but must resolve to a component on it, so an object without a Recorder is an error
// there.
ISH_REGISTER_TYPE(Linker) {
    t.field("target", &Linker::target);
    t.field("spawn", &Linker::spawn);
    t.field("recorder", &Linker::recorder);
    t.field("use_every_frame", &Linker::use_every_frame);
    t.op("UseTarget", &Linker::UseTarget);
}

// Tries to run a frame from inside its own frame hook.
class Restepper : public Component {
public:
    // The nested call throws, the engine logs it against this hook, and the outer frame carries on
    // to its end.
    void update() override { Engine::current().step(1.0 / 60.0); }
};
ISH_REGISTER_TYPE(Restepper) {}

// A component no registration names.
class Unlisted : public Component {};

constexpr double kFrame = 1.0 / 60.0;

EngineConfig test_config() {
    EngineConfig c;
    c.asset_dir = std::string(ISH_TEST_DATA) + "/engine/data/assets";
    return c;
}

// Every test gets a new fixture and so its own Engine, with clock, scenes and prefab cache
// starting afresh. The engine is built before SetUp runs, so the log is emptied after that
// construction.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    Engine engine{test_config()};

    // Hands over the log and leaves it empty, so each expectation covers just what happened since
    // the previous call. Tests also call it bare to discard setup events.
    std::vector<std::string> take_events() {
        std::vector<std::string> out;
        out.swap(g_events);
        return out;
    }
    Recorder& recorder_on(const std::string& name) {
        SceneObject* o = engine.find_any(name);
        EXPECT_NE(o, nullptr) << name;
        return *o->get_component<Recorder>();
    }
};

using Events = std::vector<std::string>;

TEST_F(CoreTest, LoadWakesInFileOrderThenStartsOnceBeforeTheFirstFrame) {
    engine.scenes().load_now("First");
    // Wake and enable per object in file order; B is inactive, c is disabled
    // (woken, never enabled).
    EXPECT_EQ(take_events(), (Events{"a:awake", "a:enable", "a1:awake", "a1:enable", "c:awake"}));
    // Each phase goes through all components before the next one begins: both starts, then both
    // updates, then both late updates. c has not been enabled, so it takes part in none of them.
    engine.step(kFrame);
    EXPECT_EQ(take_events(), (Events{"a:start", "a1:start", "a:update", "a1:update", "a:late", "a1:late"}));
    engine.step(kFrame);
    EXPECT_EQ(take_events(), (Events{"a:update", "a1:update", "a:late", "a1:late"}));

    // Activating B wakes and enables it at once; it starts in the next frame.
    engine.find_any("B")->set_active(true);
    EXPECT_EQ(take_events(), (Events{"b:awake", "b:enable"}));
    // c was already woken at load, so enabling it logs no second awake. Its start waits for the
    // next frame, together with b's.
    recorder_on("C").set_enabled(true);
    EXPECT_EQ(take_events(), (Events{"c:enable"}));
    engine.step(kFrame);
    EXPECT_EQ(take_events(), (Events{"b:start", "c:start", "a:update", "a1:update", "b:update", "c:update", "a:late",
                                     "a1:late", "b:late", "c:late"}));

    // Disable and re-enable: no second start.
    recorder_on("C").set_enabled(false);
    recorder_on("C").set_enabled(true);
    engine.step(kFrame);
    // Nothing was taken since the toggle, so this holds the disable and enable as well as the
    // frame's own events; that is why the disable comes first.
    const Events after = take_events();
    EXPECT_EQ(after.front(), "c:disable");
    EXPECT_EQ(std::count(after.begin(), after.end(), "c:start"), 0);
}

TEST_F(CoreTest, DestroyRunsDisableAndDestroyAtTheEndOfTheFrameAndEmptiesHandles) {
    engine.scenes().load_now("First");
    engine.step(kFrame);
    take_events();
    SceneObject* a = engine.find("A");
    Ref<SceneObject> a_ref(a);
    Ref<SceneObject> child_ref(engine.find("A1"));
    // Only requests the destroy. The handles stay valid until the end of the next frame run, and
    // the child A1 goes with its parent.
    engine.destroy(*a);
    EXPECT_TRUE(a_ref) << "an object lives until the end of the frame";
    engine.step(kFrame);
    const Events events = take_events();
    // Updates of this frame still ran before the destroy pass.
    EXPECT_NE(std::find(events.begin(), events.end(), "a:late"), events.end());
    // The last four events are the destroy pass. Disables run over the whole tree before the first
    // destroy, so on_destroy of a parent comes after on_disable of its child.
    const Events tail(events.end() - 4, events.end());
    EXPECT_EQ(tail, (Events{"a:disable", "a1:disable", "a:destroy", "a1:destroy"}));
    EXPECT_FALSE(a_ref);
    EXPECT_FALSE(child_ref);
    EXPECT_EQ(engine.find_with_tag("Boss"), nullptr);
}

TEST_F(CoreTest, DestroyAfterADelayCountsGameTime) {
    SceneObject& o = engine.create_object("Doomed");
    Ref<SceneObject> ref(&o);
    engine.destroy(o, 1.0);
    engine.clock.time_scale = 0.0;
    // 120 frames are two seconds of real time, twice the delay, yet game time has not moved.
    for (int i = 0; i < 120; ++i) engine.step(kFrame);
    EXPECT_TRUE(ref) << "time scale 0 holds the destroy";
    engine.clock.time_scale = 1.0;
    // 59 frames bring game time to 59/60 s, one frame short of the delay; the next one reaches it.
    for (int i = 0; i < 59; ++i) engine.step(kFrame);
    EXPECT_TRUE(ref);
    engine.step(kFrame);
    EXPECT_FALSE(ref) << "gone in the frame whose game time reaches 1 s";
}

TEST_F(CoreTest, DelayedCallRunsInTheFrameItIsDueAndStandsStillAtTimeScaleZero) {
    SceneObject& o = engine.create_object("Caller");
    auto& r = o.add_component<Recorder>();
    r.label = "r";
    engine.step(kFrame);  // frame 0: starts
    take_events();
    // Due at frame time 0.5 s after now: the 30th frame from here, although
    // thirty 1/60 s durations do not sum to exactly 0.5.
    r.invoke("Ping", 0.5);
    r.invoke("Ping", 0.5);  // not merged
    // 29 frames make about 0.483 s, so neither call is due yet. The 30th frame runs both, which
    // gives two pings.
    for (int i = 0; i < 29; ++i) engine.step(kFrame);
    EXPECT_EQ(r.pings, 0);
    engine.step(kFrame);
    EXPECT_EQ(r.pings, 2);

    // Game time stopped: nothing fires, however long real time runs.
    engine.clock.time_scale = 0.0;
    r.invoke("Ping", 0.1);
    // The 0.1 s call needs six frames of moving game time. A hundred stopped frames add nothing to
    // it, and the six that follow the restart are enough.
    for (int i = 0; i < 100; ++i) engine.step(kFrame);
    EXPECT_EQ(r.pings, 2);
    engine.clock.time_scale = 1.0;
    for (int i = 0; i < 6; ++i) engine.step(kFrame);
    EXPECT_EQ(r.pings, 3);

    // A call survives disabling the component, and dies with it.
    r.invoke("Count", 0.0, 7);
    // Disabled while the call is still pending; the argument 7 was stored with the call and
    // arrives unchanged.
    r.set_enabled(false);
    engine.step(kFrame);
    EXPECT_EQ(r.last_count, 7);
    r.invoke("Ping", 0.1);
    engine.destroy(o);
    engine.step(kFrame);
    for (int i = 0; i < 20; ++i) engine.step(kFrame);
    // The component is gone by now, so the check asks the scheduler and must not touch `r`. The
    // extra 20 frames go well past the 0.1 s at which the ping would have been due.
    EXPECT_EQ(engine.scheduler().pending_calls(), 0u);
}

TEST_F(CoreTest, UnknownOperationIsLoggedNotRun) {
    // Must exist before the call under test, since it is what collects the log lines to search.
    LogCapture capture;
    auto& r = engine.create_object("X").add_component<Recorder>();
    // The name is looked up when the call is made: the message is there without any frame having
    // run.
    r.invoke("Pong", 0.0);
    EXPECT_TRUE(capture.contains_substring("no operation \"Pong\""));
    // `call` returns false both for an unknown name and, as with a missing reference, for an
    // operation that threw.
    EXPECT_FALSE(engine.call(r, "Pong"));
}

TEST_F(CoreTest, RoutinesWaitOnScaledThenRealTimeAndStopOnDeactivationNotOnDisable) {
    SceneObject& o = engine.create_object("Owner");
    auto& r = o.add_component<Recorder>();
    r.label = "r";
    engine.step(kFrame);
    take_events();
    // Picks the routine's entries out of the updates logged around them. It reads the log without
    // emptying it, so the indexes keep counting through the test: 0 is the begin, 1 the scaled
    // wait, 2 the real one. `rfind(..., 0) == 0` is a starts-with test.
    auto blinks = [] {
        Events out;
        for (const auto& e : g_events) {
            if (e.rfind("r:blink", 0) == 0) out.push_back(e);
        }
        return out;
    };
    r.start_routine("Blink", 0.5f);
    EXPECT_EQ(blinks(), (Events{"r:blink-begin"})) << "runs at once up to its first wait";
    engine.clock.time_scale = 0.0;
    for (int i = 0; i < 60; ++i) engine.step(kFrame);
    EXPECT_EQ(blinks().size(), 1u) << "a scaled wait stands still while the clock is stopped";
    engine.clock.time_scale = 1.0;
    // Between steps, `frame()` is the number of the frame that will run next. The first of the 30
    // frames therefore has that number and the last, where the 0.5 s wait ends, has it plus 29.
    const uint64_t resumed = engine.frame() + 29;
    for (int i = 0; i < 30; ++i) engine.step(kFrame);
    ASSERT_EQ(blinks().size(), 2u);
    EXPECT_EQ(blinks()[1], "r:blink-scaled@" + std::to_string(resumed));
    // The real wait runs even with the clock stopped.
    engine.clock.time_scale = 0.0;
    // The real wait began in the frame that ended the scaled one, which was the last frame run, so
    // it too ends 30 frames on, at `begin + 29`.
    const uint64_t begin = engine.frame();
    for (int i = 0; i < 30; ++i) engine.step(kFrame);
    ASSERT_EQ(blinks().size(), 3u);
    EXPECT_EQ(blinks()[2], "r:blink-real@" + std::to_string(begin + 29));
    EXPECT_EQ(r.routine_count(), 0u);

    // Disable keeps routines; deactivating the object stops them.
    engine.clock.time_scale = 1.0;
    r.start_routine("Blink", 0.1f);
    r.set_enabled(false);
    // A 0.1 s Blink needs about 12 frames, six for each wait. After 10 it cannot have finished, so
    // a count of one means that disabling did not drop it.
    for (int i = 0; i < 10; ++i) engine.step(kFrame);
    EXPECT_EQ(r.routine_count(), 1u);
    // The routines go within this call; the count is zero before another frame runs.
    o.set_active(false);
    EXPECT_EQ(r.routine_count(), 0u);
    o.set_active(true);
    r.start_routine("Blink", 0.1f);
    r.stop_all_routines();
    EXPECT_EQ(r.routine_count(), 0u);
}

TEST_F(CoreTest, NextFrameWaitResumesInTheFollowingFrameOnly) {
    auto& r = engine.create_object("Owner").add_component<Recorder>();
    engine.step(kFrame);
    int steps = 0;
    // A lambda coroutine keeps its captures in the closure object, not in the coroutine frame.
    // `body` must therefore stay alive for as long as the routine may be resumed, so it is a named
    // local and not a temporary.
    auto body = [&]() -> Routine {
        // The loop has no exit, so the routine is still waiting when the test ends. Each resume
        // adds exactly one to `steps`, which makes the count equal to the number of times it ran.
        for (;;) {
            ++steps;
            co_await next_frame();
        }
    };
    r.start_routine(body());
    EXPECT_EQ(steps, 1);
    engine.step(kFrame);
    EXPECT_EQ(steps, 2);
    engine.step(kFrame);
    EXPECT_EQ(steps, 3);
}

TEST_F(CoreTest, MissingReferenceStopsOneCallbackAndTheNextRuns) {
    engine.scenes().load_now("First");
    Linker* linker = engine.find("C")->get_component<Linker>();
    ASSERT_NE(linker, nullptr);
    ASSERT_TRUE(linker->target);
    // Makes `update` use the target in each frame, so a missing one fails in the hook itself.
    linker->use_every_frame = true;
    engine.step(kFrame);
    EXPECT_EQ(linker->used, 1);
    engine.destroy(*engine.find("A1"));
    // A1 lives until the end of this frame, so the linker's update still succeeds and `used`
    // becomes 2. The first failing update is in the step after it.
    engine.step(kFrame);
    take_events();
    LogCapture capture;
    engine.find_any("B")->set_active(true);  // its recorder runs after the failing linker
    engine.step(kFrame);
    EXPECT_EQ(linker->used, 2) << "one more use before A1 went";
    EXPECT_TRUE(capture.contains("MissingReference: Linker.update on 'C' (target)")) << capture.lines().size();
    // One frame gives one log line: the hook that threw is not retried within the frame.
    EXPECT_EQ(capture.count("MissingReference: Linker.update on 'C' (target)"), 1u);
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "b:update"), g_events.end());

    // Also through a delayed call and a direct call.
    linker->invoke("UseTarget", 0.0);
    // The linker's own update fails again in this frame, but under the name `Linker.update`; the
    // delayed call is reported under its operation name, so the two can be told apart.
    engine.step(kFrame);
    EXPECT_TRUE(capture.contains("MissingReference: Linker.UseTarget on 'C' (target)"));
    EXPECT_FALSE(engine.call(*linker, "UseTarget"));
}

TEST_F(CoreTest, RequireComponentNamesTheTypeTheObjectAndTheField) {
    SceneObject& o = engine.create_object("Panel");
    Stepper& stepper = o.add_component<Stepper>();
    EXPECT_EQ(&o.require_component<Stepper>(), &stepper);
    // Asked through a component, the lookup covers the object that component sits on.
    EXPECT_EQ(&stepper.require_component<Stepper>(), &stepper);
    // Pairs a request with the end of its message. Wrapping the request in a function puts off the
    // throw until the loop runs it inside its try block.
    struct Case {
        std::function<void()> ask;
        const char* message;
    };
    const Case cases[] = {
        {[&] { (void)o.require_component<Recorder>(); }, "Recorder on \"Panel\""},
        {[&] { (void)stepper.require_component<Linker>("door"); }, "Linker on \"Panel\" (door)"},
        // A type never registered goes by its C++ name (with its namespaces).
        {[&] { (void)o.require_component<Unlisted>(); }, "Unlisted on \"Panel\""},
    };
    for (const Case& c : cases) {
        try {
            c.ask();
            ADD_FAILURE() << "found: " << c.message;
        } catch (const MissingReference& e) {
            // Compares the end of the text only, as the type name may be preceded by namespaces.
            EXPECT_TRUE(e.what().ends_with(c.message)) << e.what();
        }
    }
}

TEST_F(CoreTest, AFrameCannotBeRunFromInsideAFrame) {
    engine.create_object("R").add_component<Restepper>();
    LogCapture capture;
    engine.step(kFrame);
    engine.step(kFrame);
    // Had the nested steps counted, the number would be higher than the two steps made here.
    EXPECT_EQ(engine.frame(), 2u) << "only the outer steps ran frames";
    EXPECT_EQ(capture.count("Restepper.update on 'R' failed: Engine::step called during a frame"), 2u);
}

TEST_F(CoreTest, SpawnCopiesTheTreeNamesTheCloneAndRemapsReferences) {
    const SceneObject& tpl = engine.prefab("Turret");
    EXPECT_EQ(engine.find_any("Turret"), nullptr) << "templates are not in the scene";
    SceneObject& copy = engine.instantiate(tpl, glm::vec3(5, 0, 0));
    EXPECT_EQ(copy.name, "Turret(Clone)");
    EXPECT_EQ(copy.transform().position(), glm::vec3(5, 0, 0));
    Linker* l = copy.get_component<Linker>();
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(l->target);
    // Only the root's name gets the "(Clone)" suffix; children keep theirs.
    EXPECT_EQ(l->target.get()->name, "Barrel");
    EXPECT_TRUE(l->target.get()->live()) << "points into the copy, not the template";
    EXPECT_EQ(l->target.get()->transform().parent(), &copy.transform());
    // The copy was placed at (5, 0, 0) and its barrel sits one unit up, so the child moved along
    // with the root.
    EXPECT_EQ(l->target.get()->transform().position(), glm::vec3(5, 1, 0));

    // A reference to a template from a scene file, spawned from code.
    engine.scenes().load_now("First");
    Linker* scene_linker = engine.find("C")->get_component<Linker>();
    ASSERT_TRUE(scene_linker->spawn);
    EXPECT_TRUE(scene_linker->spawn->is_template());
    // Spawning from a reference held by a scene component goes the same way as spawning from
    // `prefab`, down to the clone's name.
    SceneObject& second = engine.instantiate(*scene_linker->spawn);
    EXPECT_EQ(second.name, "Turret(Clone)");
    EXPECT_EQ(engine.find_all_with_tag("Untagged").size() >= 2, true);
}

// A prefab that a scene file places once, and that nothing names as a
// template, is not kept next to its one copy; every other use keeps the
// template, and each instance is a tree of its own whose references point
// into itself.
TEST_F(CoreTest, APrefabPlacedOnceIsNotKeptAsATemplateBesideItsInstance) {
    // Returns the object a turret's Linker points to and, on the way, checks that it is a child of
    // that same turret. Callers thus test for references leaking between copies each time they use
    // it. The null checks are needed because a failed EXPECT does not end the lambda.
    auto barrel_of = [](const SceneObject& turret) {
        const Linker* l = turret.get_component<Linker>();
        EXPECT_NE(l, nullptr);
        const SceneObject* target = l != nullptr ? l->target.get() : nullptr;
        EXPECT_NE(target, nullptr);
        if (target != nullptr) {
            EXPECT_EQ(target->transform().parent(), &turret.transform()) << "its own barrel";
        }
        return target;
    };
    {
        // The blocks depend on their order, since the engine's prefab cache carries over. This one
        // needs a cache without Turret, or the last check could not hold. The override is looked
        // up by component type, then by field name.
        auto built = build_scene(nlohmann::json::parse(R"({"objects": [
            {"prefab": "Turret", "name": "T1", "overrides": {"Linker": {"use_every_frame": true}}}]})"),
                                 "t.json", engine);
        ASSERT_EQ(built->roots.size(), 1u);
        const SceneObject& t1 = *built->roots[0];
        EXPECT_EQ(t1.name, "T1");
        EXPECT_TRUE(t1.get_component<Linker>()->use_every_frame);
        EXPECT_EQ(barrel_of(t1)->name, "Barrel");
        EXPECT_FALSE(engine.prefab_cached("Turret"));
    }
    {
        auto built = build_scene(
            nlohmann::json::parse(R"({"objects": [{"prefab": "Turret", "name": "T1"}, {"prefab": "Turret", "name": "T2"}]})"),
            "t.json", engine);
        ASSERT_EQ(built->roots.size(), 2u);
        EXPECT_TRUE(engine.prefab_cached("Turret")) << "placed twice: copied from the template";
        // Different barrels mean that neither instance refers into the other.
        EXPECT_NE(barrel_of(*built->roots[0]), barrel_of(*built->roots[1]));
        EXPECT_NE(built->roots[0].get(), &engine.prefab("Turret"));
    }
    // Already a template (something may hold it) or named as one: kept.
    {
        const SceneObject& tpl = engine.prefab("Turret");
        auto built = build_scene(nlohmann::json::parse(R"({"objects": [{"prefab": "Turret"}]})"), "t.json", engine);
        // The same address as before: building the scene neither replaced the template nor handed
        // it out as the instance.
        EXPECT_EQ(&engine.prefab("Turret"), &tpl);
        EXPECT_NE(built->roots[0].get(), &tpl);
        EXPECT_EQ(barrel_of(tpl)->name, "Barrel");
    }
    // Drops the template the earlier blocks left behind, so that in the next block it is the
    // `spawn` reference that brings one into being. References to the old template must not be
    // used after this.
    engine.clear_prefab_cache();
    {
        auto built = build_scene(nlohmann::json::parse(R"({"objects": [{"prefab": "Turret"},
            {"name": "C", "components": [{"type": "Linker", "spawn": {"prefab": "Turret"}}]}]})"),
                                 "t.json", engine);
        ASSERT_EQ(built->roots.size(), 2u);
        const Linker* spawner = built->roots[1]->get_component<Linker>();
        ASSERT_NE(spawner->spawn.get(), nullptr);
        EXPECT_EQ(spawner->spawn.get(), &engine.prefab("Turret"));
        EXPECT_NE(spawner->spawn.get(), built->roots[0].get()) << "the spawner's template is not the placed turret";
    }
}

TEST_F(CoreTest, CopyOfALiveObjectIsNotUpdatedUntilTheNextFrame) {
    auto& r = engine.create_object("Src").add_component<Recorder>();
    r.label = "src";
    engine.step(kFrame);
    take_events();
    class Spawner : public Component {};
    // The recorder is already enabled, so this logs nothing; a second `src:enable` would show up
    // in the next check.
    r.set_enabled(true);
    SceneObject& c = engine.instantiate(r.object());
    // Renamed after the copy was woken, so its first two events still carry the original's label
    // and later ones can be told apart.
    c.get_component<Recorder>()->label = "copy";
    EXPECT_EQ(take_events(), (Events{"src:awake", "src:enable"})) << "woken at once (label copied from the original)";
    engine.step(kFrame);
    EXPECT_EQ(take_events(), (Events{"copy:start", "src:update", "copy:update", "src:late", "copy:late"}));
}

TEST_F(CoreTest, TagLookupsSeeOnlyActiveObjects) {
    SceneObject& a = engine.create_object("a");
    SceneObject& b = engine.create_object("b");
    a.set_tag("Enemy");
    b.set_tag("Enemy");
    EXPECT_EQ(engine.find_all_with_tag("Enemy").size(), 2u);
    a.set_active(false);
    // `a` keeps its tag but is skipped while inactive.
    EXPECT_EQ(engine.find_with_tag("Enemy"), &b);
    // A new tag takes effect at once for both the old name and the new one, with no frame in
    // between.
    b.set_tag("Player");
    EXPECT_EQ(engine.find_with_tag("Enemy"), nullptr);
    EXPECT_EQ(engine.find_with_tag("Player"), &b);
}

TEST_F(CoreTest, SynchronousLoadSwitchesAtTheEndOfTheFrame) {
    engine.scenes().load_now("First");
    engine.step(kFrame);
    take_events();
    engine.scenes().load_scene(1);
    EXPECT_EQ(engine.scenes().current_name(), "First");
    engine.step(kFrame);
    EXPECT_EQ(engine.scenes().current_name(), "Second");
    EXPECT_EQ(engine.scenes().current_index(), 1);
    const Events e = take_events();
    EXPECT_NE(std::find(e.begin(), e.end(), "a:destroy"), e.end());
    // The new scene is woken after the old one is torn down, and it gets no start in this frame:
    // that comes with the next.
    EXPECT_EQ(e.back(), "only:enable");
    SceneObject* only = engine.find("Only");
    ASSERT_NE(only, nullptr);
    EXPECT_NEAR(only->transform().euler_angles().y, 90.0f, 1e-3);
    EXPECT_EQ(engine.find_any("A"), nullptr);
}

TEST_F(CoreTest, KeptObjectsSurviveSceneLoads) {
    engine.scenes().load_now("First");
    SceneObject& keeper = engine.create_object("Keeper");
    engine.keep_across_scenes(keeper);
    engine.scenes().load_scene("Second");
    engine.step(kFrame);
    // Compares addresses, so an object rebuilt under the same name would not pass.
    EXPECT_EQ(engine.find("Keeper"), &keeper);
}

TEST_F(CoreTest, AsynchronousLoadReportsProgressAndWaitsForActivation) {
    engine.scenes().load_now("First");
    auto load = engine.scenes().load_scene_async("Second");
    // Set before the first step, so the load cannot switch scenes before the hold is in place.
    load->allow_scene_activation = false;
    EXPECT_FLOAT_EQ(load->progress(), 0.0f);
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(load->progress(), 0.0f);
    // The second frame finishes the loading part. Progress then stays at 0.9 for as long as
    // activation is withheld; the last tenth stands for the switch itself.
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    for (int i = 0; i < 10; ++i) engine.step(kFrame);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->done());
    EXPECT_EQ(engine.scenes().current_name(), "First");
    load->allow_scene_activation = true;
    // With activation allowed, a single frame is enough to switch and to complete the operation.
    engine.step(kFrame);
    EXPECT_TRUE(load->done());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(engine.scenes().current_name(), "Second");
}

TEST_F(CoreTest, AFailedLoadKeepsTheRunningScene) {
    engine.scenes().load_now("First");
    // Synchronous loads report a faulty file, an unknown name and an index out of range by
    // throwing from the call itself, so no switch is left pending.
    EXPECT_THROW(engine.scenes().load_scene("Broken"), SceneError);
    EXPECT_THROW(engine.scenes().load_scene("Nowhere"), SceneError);
    EXPECT_THROW(engine.scenes().load_scene(99), SceneError);
    engine.step(kFrame);
    EXPECT_EQ(engine.scenes().current_name(), "First");
    EXPECT_NE(engine.find("A"), nullptr);
    // An asynchronous load does not throw for a faulty file. The error is kept on the operation
    // and read through `failed()` and `error()` once the frames have run.
    auto load = engine.scenes().load_scene_async("Broken");
    engine.step(kFrame);
    engine.step(kFrame);
    EXPECT_TRUE(load->failed());
    EXPECT_NE(load->error().find("unknown component type \"NoSuchType\""), std::string::npos);
    EXPECT_EQ(engine.scenes().current_name(), "First");
}

struct BrokenCase {
    const char* json;
    const char* message;
};

TEST_F(CoreTest, BrokenSceneFilesNameTheFileThePlaceAndTheProblem) {
    // Messages read as file, place, problem. The place is a path of keys and zero-based indexes:
    // `/objects/2/components/0/target` is the target field of the first component of the third
    // object. Two objects may share a name; it becomes an error where a reference has to choose
    // between them, so that case points at the Linker and not at the second X.
    const BrokenCase cases[] = {
        {R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
         "t.json: /objects/0/components/0/type: unknown component type \"Nope\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Recorder", "lable": "x"}]}]})",
         "t.json: /objects/0/components/0/lable: unknown field \"lable\" of \"Recorder\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Recorder", "label": 3}]}]})",
         "t.json: /objects/0/components/0/label: expected a string, got an integer 3"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Linker", "target": "Ghost"}]}]})",
         "t.json: /objects/0/components/0/target: dangling reference \"Ghost\""},
        {R"({"objects": [{"name": "X"}, {"name": "X"}, {"name": "L", "components": [{"type": "Linker", "target": "X"}]}]})",
         "t.json: /objects/2/components/0/target: ambiguous reference \"X\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Linker", "recorder": "X"}]}]})",
         "t.json: /objects/0/components/0/recorder: object \"X\" has no component of the field's type"},
        {R"({"objects": [{"name": "X", "layer": 40}]})", "t.json: /objects/0/layer: layer 40 is not in 0..31"},
        {R"({"objects": [{"name": "X", "position": [1, 2]}]})",
         "t.json: /objects/0/position: expected an array of 3 numbers"},
        {R"({"objects": [{"name": "X", "colour": 1}]})", "t.json: /objects/0/colour: unknown key \"colour\""},
        {R"({"objects": [{"prefab": "LoopA"}]})", "refers to itself: LoopA -> LoopB -> LoopA"},
        {R"({"objects": [{"prefab": "../build"}]})", "bad prefab name"},
        {R"({"objects": [{"prefab": "Missing"}]})", "prefabs/Missing.json: no such file"},
        {R"({"objs": []})", "t.json: /: missing \"objects\""},
        {R"([1, 2])", "t.json: /: expected an object at the top of the file"},
    };
    for (const auto& c : cases) {
        try {
            (void)build_scene(nlohmann::json::parse(c.json), "t.json", engine);
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const SceneError& e) {
            // Searches for a part of the text, because the prefab cases list only the end or the
            // middle of their message.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what() << "\n  for " << c.json;
        }
    }
}

TEST_F(CoreTest, DeepNestingAndSyntaxErrorsAreRefused) {
    std::string deep = R"({"objects": [)";
    for (int i = 0; i < 200; ++i) deep += R"({"name": "n", "children": [)";
    // Each "]}" closes one children list and its object, and the one after the loop closes the
    // outer list and the file. The text is valid JSON, so the refusal comes from the depth of 200
    // and not from a syntax error.
    for (int i = 0; i < 200; ++i) deep += "]}";
    deep += "]}";
    try {
        (void)build_scene(nlohmann::json::parse(deep), "deep.json", engine);
        ADD_FAILURE();
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper than"), std::string::npos) << e.what();
    }
    const ish::testing::TempDir temp("ish-core");
    const auto file = temp.path() / "truncated.json";
    {
        // The inner block closes the stream, so the text is on disk before the file is read.
        std::ofstream out(file);
        out << R"({"objects": [{"name": )";
    }
    try {
        (void)read_json_file(file);
        ADD_FAILURE();
    } catch (const SceneError& e) {
        // The text written is 22 characters long, so column 23 is the place just past its end,
        // where a value was still expected.
        EXPECT_NE(std::string(e.what()).find(file.string() + ": parse error at line 1, column 23"), std::string::npos) << e.what();
    }
}

}  // namespace

TEST_F(CoreTest, FixedStepsFollowScaledTimeAndASlowFrameDropsWholeSteps) {
    auto& stepper = engine.create_object("Stepper").add_component<Stepper>();
    engine.step(1.0 / 60.0);  // starts it; fixed steps run before starts
    stepper.steps = 0;

    // A frame of 1/60 s is shorter than a fixed step of 0.02 s, so steps do not run in every
    // frame: 60 frames make one second, and 1 / 0.02 is 50.
    for (int i = 0; i < 60; ++i) engine.step(1.0 / 60.0);
    EXPECT_EQ(stepper.steps, 50);  // one second of 0.02 s steps

    stepper.steps = 0;
    // Two seconds would call for 100 steps of 0.02 s.
    engine.step(2.0);  // far too slow: bounded
    EXPECT_EQ(stepper.steps, engine.clock.max_fixed_steps);

    stepper.steps = 0;
    engine.clock.time_scale = 0.0;
    // These frames also show that the steps cut from the slow frame were dropped: a backlog
    // carried over would run here.
    for (int i = 0; i < 30; ++i) engine.step(1.0 / 60.0);
    EXPECT_EQ(stepper.steps, 0) << "nothing steps while the game clock stands";
}
