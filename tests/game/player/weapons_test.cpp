// The player's weapons and the kill counter: the target-tag table, wrecks
// blown apart, counting once per target, traffic cars, the simple bullet and
// the gun's last-level rule.
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Text.h"
#include "game/enemies/DamageManager.h"
#include "game/mission/GlobalScripts.h"
#include "game/player/Bullet.h"
#include "game/player/RoboTransformControler.h"
#include "game/player/RocketColisionChecker.h"
#include "game/player/WeaponController.h"
#include "kits/weapons/WeaponLauncher.h"
#include "tests/support/CombatWorld.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace ish;
using namespace ish::testing;

namespace {

// The step counts below are durations at this rate: 60 steps are one second and 200 steps about
// 3.3 s. Changing it moves each boundary the tests check just before and just after.
constexpr double kFrame = 1.0 / 60.0;

class KillCounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_set_quiet(true);
        // The wreck names stand in the order of the tags in the table below: the first goes with
        // Enemy and TrafficCar, the other four with tank, tank1, tank2 and tank3.
        checker = &add_kill_counter(engine, "TestBoom", {"WreckCar", "WreckDroid", "WreckRobot", "WreckTank", "WreckMech"});
        engine.step(kFrame);
    }
    Engine engine{combat_config()};
    RocketColisionChecker* checker = nullptr;

    Ref<SceneObject> prefab(const char* name) { return template_ref(engine, name); }
    // Skips objects already marked for destruction, so the result is right even in the frame that
    // destroys them. Spawned copies carry the "(Clone)" suffix, which has to be part of the name
    // asked for.
    int count_named(const std::string& name) const {
        int n = 0;
        for (SceneObject* o : engine.all_objects()) n += (o->name == name && !o->destroy_pending()) ? 1 : 0;
        return n;
    }
};

// Each row tags a fresh target, hands it straight to the checker and measures the change it makes,
// because the kill count is static and runs on from row to row.
TEST_F(KillCounterTest, TargetTagTable) {
    struct Row {
        const char* tag;
        int counted;
        const char* wreck;  // nullptr: none
        bool destroyed;
        bool hidden;
        const char* line;
    } rows[] = {
        {"Enemy", 1, "WreckCar", true, true, "2"},       {"tank", 1, "WreckDroid", true, true, "dets"},
        {"tank1", 1, "WreckRobot", true, true, "dets"},  {"tank2", 1, "WreckTank", true, true, "dets"},
        {"tank3", 1, "WreckMech", true, true, "dets"},   {"TrafficCar", 0, "WreckCar", false, true, "3"},
        {"Player", 0, nullptr, false, false, nullptr},   {"Untagged", 0, nullptr, false, false, nullptr},
    };
    for (const Row& r : rows) {
        SceneObject& target = engine.create_object("Target");
        target.set_tag(r.tag);
        target.transform().set_position(glm::vec3(5, 0, 7));
        target.transform().set_euler_angles(glm::vec3(0, 30, 0));
        // Taken while the target is alive: after the step below the plain reference may dangle,
        // and only this can tell whether the object was destroyed.
        Ref<SceneObject> ref(&target);
        LogCapture logs;
        const int before = RoboTransformControler::carshitcount;
        const int booms = count_named("TestBoom(Clone)");
        checker->show_damgaecar(ref);
        EXPECT_EQ(RoboTransformControler::carshitcount - before, r.counted) << r.tag;
        EXPECT_EQ(count_named("TestBoom(Clone)") - booms, r.wreck ? 1 : 0) << r.tag << ": explosion";
        if (r.wreck) {
            SceneObject* w = engine.find(std::string(r.wreck) + "(Clone)");
            ASSERT_NE(w, nullptr) << r.tag;
            EXPECT_EQ(w->transform().position(), glm::vec3(5, 0, 7)) << "in the target's place";
            EXPECT_NEAR(w->transform().euler_angles().y, 30.0f, 1e-3f) << "with its rotation";
            // The capture begins after the target is set up, so the single line expected comes
            // from the checker's call alone.
            ASSERT_EQ(logs.lines().size(), 1u) << r.tag;
            EXPECT_EQ(logs.lines()[0], r.line);
        } else {
            EXPECT_TRUE(logs.lines().empty()) << r.tag;
        }
        // Must be read before the step, while even a destroyed target's memory is still there.
        // Hiding shows at once; destruction shows only after the frame.
        EXPECT_EQ(!target.active_self(), r.hidden) << r.tag;
        engine.step(kFrame);
        EXPECT_EQ(ref.empty(), r.destroyed) << r.tag;
        // Clear the wrecks away for the next row.
        for (int i = 0; i < 200; ++i) engine.step(kFrame);
    }
    // Enemy and the four tank tags add one each; TrafficCar, Player and Untagged add nothing. The
    // total also relies on the count being zero when the test starts.
    EXPECT_EQ(RoboTransformControler::carshitcount, 5);
}

TEST_F(KillCounterTest, ATargetCountsOnceHoweverManyHitsArrive) {
    SceneObject& car = engine.create_object("Car");
    car.set_tag("Enemy");
    auto& hp = car.add_component<DamageManager>();
    // Three lethal hits in one frame (a direct hit and two blasts, say).
    hp.ApplyDamage(100);
    // No step separates the hits, so the later ones reach a car that is already dead but not yet
    // removed by a frame.
    hp.ApplyDamage(100);
    hp.ApplyDamage(500);
    EXPECT_EQ(RoboTransformControler::carshitcount, 1);
    EXPECT_EQ(count_named("WreckCar(Clone)"), 1);
}

TEST(BlowApart, EveryTransformFliesOffWithABoundedImpulseAndIsGoneAfterThreeSeconds) {
    log_set_quiet(true);
    // Builds a separate engine for each seed, so nothing carries over between runs, and returns
    // the velocities after one step for comparison.
    auto run = [](uint64_t seed) {
        Engine engine(combat_config(seed));
        engine.step(kFrame);
        const SceneObject& wreck = engine.prefab("TestWreck");  // 4 transforms
        std::vector<SceneObject*> parts =
            RocketColisionChecker::blow_apart(wreck, glm::vec3(0, 50, 0), glm::quat(1, 0, 0, 0));
        EXPECT_EQ(parts.size(), 4u);
        // The raw pointers are no use once the parts are removed, so the lifetime checks at the
        // end go through these.
        std::vector<Ref<SceneObject>> refs(parts.begin(), parts.end());
        const std::vector<std::string> names{"TestWreck(Clone)", "Turret", "Barrel", "Hatch"};
        std::vector<glm::vec3> starts;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i]->name, names[i]) << "root first, then in hierarchy order";
            EXPECT_EQ(parts[i]->transform().parent(), nullptr) << "detached";
            EXPECT_NE(parts[i]->get_component<RigidBody>(), nullptr);
            starts.push_back(parts[i]->transform().position());
        }
        // The wreck is spawned unrotated at height 50, so the barrel's offset of (0, 1, 1.5) adds
        // directly. Detaching must not turn that offset into a world position near the origin.
        EXPECT_EQ(starts[2], glm::vec3(0, 51, 1.5f)) << "the barrel keeps its world place";
        engine.step(kFrame);  // one physics step: the impulse plus a step of gravity
        std::vector<glm::vec3> v;
        for (SceneObject* p : parts) {
            const glm::vec3 vel = p->get_component<RigidBody>()->velocity();
            EXPECT_NEAR(vel.y, 20.0f, 0.5f);
            EXPECT_LE(std::abs(vel.x), 10.0f + 1e-3f);
            EXPECT_LE(std::abs(vel.z), 10.0f + 1e-3f);
            v.push_back(vel);
        }
        // With the step above this makes 179 frames, just short of 3 s, and the parts must still
        // exist. Two more make 181, just past it.
        for (int i = 0; i < 178; ++i) engine.step(kFrame);
        for (auto& r : refs) EXPECT_FALSE(r.empty());
        for (int i = 0; i < 2; ++i) engine.step(kFrame);
        for (auto& r : refs) EXPECT_TRUE(r.empty()) << "removed 3 s later";
        return v;
    };
    // The velocities are compared exactly, so any source of randomness outside the engine's seed
    // would break the first check.
    const auto a = run(11), b = run(11), c = run(12);
    EXPECT_EQ(a, b) << "the same seed throws the same way";
    EXPECT_NE(a, c);
}

TEST_F(KillCounterTest, ARocketWrecksATrafficCarWithoutCountingIt) {
    SceneObject& car = engine.create_object("Taxi");
    car.set_tag("TrafficCar");
    car.transform().set_position(glm::vec3(0, 0, 15));
    car.add_component<BoxCollider>().set_size(glm::vec3(2, 2, 4));
    SceneObject& rocket = engine.instantiate(engine.prefab("TestRocket"), glm::vec3(0, 0, 0), std::nullopt);
    // The car's box reaches from z = 13 to 17, so at 30 units a second the rocket arrives after
    // about 0.43 s, well within the 60 frames run below.
    rocket.get_component<RigidBody>()->set_velocity(glm::vec3(0, 0, 30));
    Ref<SceneObject> rocket_ref(&rocket);
    LogCapture logs;
    for (int i = 0; i < 60; ++i) engine.step(kFrame);
    EXPECT_TRUE(logs.contains("1"));
    EXPECT_FALSE(car.active_self()) << "hidden";
    EXPECT_EQ(RoboTransformControler::carshitcount, 0);
    EXPECT_NE(engine.find("WreckCar(Clone)"), nullptr);
    EXPECT_EQ(count_named("TestBoom(Clone)"), 1);
    EXPECT_TRUE(rocket_ref.empty()) << "the rocket went off (its Damage)";
    // Gives a delayed removal time to happen before the car is looked up again.
    for (int i = 0; i < 10; ++i) engine.step(kFrame);
    EXPECT_NE(engine.find_any("Taxi"), nullptr) << "a traffic car is only hidden";
}

TEST(Bullet, LivesTwoRealSecondsAndMovesOnlyWithTheClock) {
    log_set_quiet(true);
    Engine engine(combat_config());
    SceneObject& b = engine.create_object("Bullet");
    // A yaw of 90 degrees turns forward from +z to +x, which is why the distance is read from x.
    b.transform().set_euler_angles(glm::vec3(0, 90, 0));
    b.add_component<Bullet>();
    Ref<SceneObject> ref(&b);
    for (int i = 0; i < 60; ++i) engine.step(kFrame);
    EXPECT_NEAR(b.transform().position().x, 0.8f, 1e-3f) << "0.8 units a second along its heading";
    engine.clock.time_scale = 0.0;
    const glm::vec3 here = b.transform().position();
    // 60 + 59 = 119 frames, or 1.98 s of real time, so the bullet is still there. The two steps
    // after the check bring it to 121 frames, past 2 s.
    for (int i = 0; i < 59; ++i) engine.step(kFrame);
    EXPECT_EQ(b.transform().position(), here) << "no game time, no motion";
    EXPECT_FALSE(ref.empty());
    engine.step(kFrame);
    engine.step(kFrame);
    EXPECT_TRUE(ref.empty()) << "gone after 2 s of real time, clock stopped or not";
}

TEST(WeaponController, TheLastLevelFightsWithUnguidedGuns) {
    log_set_quiet(true);
    for (int level : {8, 9}) {
        Engine engine(combat_config());
        // Set before the controller's first frame, since the rule is applied during the single
        // step below.
        GlobalScripts::CurrLevelIndex = level;
        SceneObject& gun = engine.create_object("Gun");
        auto& first = gun.add_component<WeaponLauncher>();
        first.Seeker = true;
        first.ShowHUD = true;
        SceneObject& second_gun = engine.create_object("Gun2");
        auto& second = second_gun.add_component<WeaponLauncher>();
        second.Seeker = true;
        SceneObject& holder = engine.create_object("Weapons");
        auto& controller = holder.add_component<WeaponController>();
        controller.WeaponLists = {&gun, &second_gun};
        engine.step(kFrame);
        // Level index 8 leaves the launcher as it was set up; index 9 switches off both its
        // seeking and its HUD.
        EXPECT_EQ(first.Seeker, level != 9) << level;
        EXPECT_EQ(first.ShowHUD, level != 9) << level;
        EXPECT_TRUE(second.Seeker) << "only the first weapon";
    }
    // The index is static and outlives the engines, so it is put back to 4 for later tests in the
    // same process.
    GlobalScripts::CurrLevelIndex = 4;
}

// The rocket button in the real scene: a rocket from the robot's nozzle, the
// robot's "fireplay", and one completion check 6 s after each press.
TEST(RocketButton, EachPressFiresAndSchedulesItsOwnCheck) {
    log_set_quiet(true);
    Engine engine(game_config());
    SceneObject* controls = start_city_level(engine, 0);
    ASSERT_NE(controls, nullptr);
    engine.step(kFrame);
    auto* controller = controls->get_component<RoboTransformControler>();
    SceneObject* robot = engine.find("robot");
    ASSERT_TRUE(controller && robot);
    auto* progress = engine.find_any("ProgressText")->get_component<Text>();

    ASSERT_TRUE(engine.call(*controller, "onfire"));
    // Read straight after the press, before a frame gives the animator a chance to use the trigger
    // up.
    EXPECT_TRUE(robot->get_component<Animator>()->get_trigger("fireplay"));
    SceneObject* rocket = engine.find("bullet_rocket(Clone)");
    ASSERT_NE(rocket, nullptr);
    // Taken before the step, so it is the direction at the moment of firing even if the robot
    // moves in that frame.
    const glm::vec3 nozzle_forward = robot->transform().find("rocketnozzle")->forward();
    engine.step(kFrame);
    EXPECT_NEAR(glm::dot(rocket->get_component<RigidBody>()->velocity(), nozzle_forward), 70.0f, 0.5f);
    // With the step above, 60 frames have passed since the first press, so the two checks fall due
    // at frames 360 and 420.
    for (int i = 0; i < 59; ++i) engine.step(kFrame);
    ASSERT_TRUE(engine.call(*controller, "onfire"));  // a second press, 1 s later
    // Set after both presses: the check must read the count when it runs, as a value saved at the
    // press would still be 0.
    RoboTransformControler::carshitcount = 1;
    // 60 + 298 = 358 frames since the first press, just under 6 s. The three steps after the check
    // reach 361, just over.
    for (int i = 0; i < 5 * 60 - 2; ++i) engine.step(kFrame);
    EXPECT_EQ(progress->text, "0/5") << "no check before 6 s";
    for (int i = 0; i < 3; ++i) engine.step(kFrame);
    EXPECT_EQ(progress->text, "1/5") << "the first press's check";
    // Changed between the two checks so that the text shows which one wrote it. If the presses
    // shared one check, it would stay at "1/5".
    RoboTransformControler::carshitcount = 2;
    for (int i = 0; i < 60; ++i) engine.step(kFrame);
    EXPECT_EQ(progress->text, "2/5") << "the second press's own check";
    GlobalScripts::CurrLevelIndex = 4;
}

}  // namespace
