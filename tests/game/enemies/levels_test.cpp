// Every level of "The City 1" can be won: for each level index 0..9 the scene
// is loaded with its real content, the mission is started, and its counted
// targets are destroyed through the real hit path (rockets flying into them:
// contact and blast damage, hit points, the kill counter) until the target
// count is reached; a rocket press then schedules the completion check, which
// must open the success dialog before the level's time runs out. The robot is
// parked out of the fight so that the enemies' fire cannot end the run first.
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/enemies/DamageManager.h"
#include "game/mission/GlobalScripts.h"
#include "game/player/RoboTransformControler.h"
#include "kits/waypoints/WaypointFollower.h"
#include "kits/weapons/DamageBase.h"
#include "tests/support/CombatWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace ish;
using namespace ish::testing;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr std::array<const char*, 5> kCounted{"Enemy", "tank", "tank1", "tank2", "tank3"};
constexpr std::array<int, 10> kTargetCount{5, 5, 5, 5, 5, 10, 10, 10, 35, 40};
constexpr std::array<double, 10> kTimeLimit{360, 360, 360, 360, 360, 240, 240, 240, 240, 240};

EngineConfig config() { return game_config(5); }

// A rocket from 4 units off the target's collider, flying into it.
void rocket_at(Engine& engine, SceneObject& target) {
    const Collider* collider = target.get_component<Collider>();
    const glm::vec3 centre = collider != nullptr ? collider->world_center() : target.transform().position();
    glm::vec3 away = glm::vec3(0.0f) - centre;
    away.y = 0.0f;
    away = glm::length(away) > 1e-3f ? glm::normalize(away) : glm::vec3(0, 0, 1);
    const glm::vec3 from = centre + away * 4.0f + glm::vec3(0, 1.5f, 0);
    SceneObject& rocket = engine.instantiate(engine.prefab("bullet_rocket"), from, std::nullopt);
    rocket.transform().look_at(centre);
    rocket.get_component<RigidBody>()->set_velocity(rocket.transform().forward() * 70.0f);
}

struct Outcome {
    bool won = false;
    bool failed = false;
    double seconds = 0.0;  // game time from the mission's start to the success dialog
    int counted = 0;
    std::string completed;
};

Outcome play(int level) {
    Outcome out;
    Engine engine(config());
    engine.store().set_int("Tank1", 1);
    SceneObject* controls = start_city_level(engine, level);
    if (controls == nullptr) return out;
    for (int i = 0; i < 10; ++i) engine.step(kFrame);
    // Out of the fight: the enemies cannot end the run first.
    if (SceneObject* robot = engine.find("robot")) robot->transform().set_position(glm::vec3(215, 0, -215));

    auto* controller = controls->get_component<RoboTransformControler>();
    const double start = engine.clock.time;
    bool pressed = false;
    SceneObject* success = engine.find_any("SuccessDialog");
    SceneObject* failed = engine.find_any("FailedDialog");
    SceneObject* times_up = engine.find_any("TimesUpDialog");
    for (int frame = 0; engine.clock.time - start < kTimeLimit[static_cast<std::size_t>(level)] + 10; ++frame) {
        if (success != nullptr && success->active_self()) {
            out.won = true;
            out.seconds = engine.clock.time - start;
            break;
        }
        if ((failed != nullptr && failed->active_self()) || (times_up != nullptr && times_up->active_self())) {
            out.failed = true;
            break;
        }
        if (RoboTransformControler::carshitcount >= controller->target_count()) {
            if (!pressed) engine.call(*controller, "onfire");  // the completion check, 6 s later
            pressed = true;
        } else if (frame % 15 == 0) {
            for (const char* tag : kCounted) {
                for (SceneObject* t : engine.find_all_with_tag(tag)) {
                    if (t->get_component<DamageManager>() != nullptr) rocket_at(engine, *t);
                }
            }
        }
        engine.step(kFrame);
    }
    out.counted = RoboTransformControler::carshitcount;
    if (auto* t = engine.find_any("CompletedText")) {
        if (auto* text = t->get_component<Text>()) out.completed = text->text;
    }
    if (level == 0) {
        EXPECT_EQ(engine.store().get_int("Tank1"), 2) << "the first level's win opens the next";
    }
    return out;
}

TEST(Levels, EveryLevelOfTheCityCanBeWon) {
    log_set_quiet(true);
    for (int level = 0; level < 10; ++level) {
        const Outcome o = play(level);
        EXPECT_TRUE(o.won) << "level index " << level << ": counted " << o.counted << " of "
                           << kTargetCount[static_cast<std::size_t>(level)] << (o.failed ? " (failed)" : "");
        EXPECT_GE(o.counted, kTargetCount[static_cast<std::size_t>(level)]) << "level index " << level;
        EXPECT_LT(o.seconds, kTimeLimit[static_cast<std::size_t>(level)]) << "level index " << level;
        if (level == 0) {
            EXPECT_EQ(o.completed, "Congrats you have unlocked an armored snake enjoy next level.");
        }
        std::printf("level %d: won=%d counted=%d after %.1f s of play\n", level, o.won ? 1 : 0, o.counted, o.seconds);
    }
    GlobalScripts::CurrLevelIndex = 4;
}

// In a level, an enemy gun opens fire about a second after a form comes
// within its range (55), a humanoid robot stops to aim once the form is within
// 50, and enough hits (3000 hit points at 20 a hit) fail the level; the dead
// form disappears 1.5 s later.
TEST(Levels, EnemyFireInRangeStopsToAimAndEnoughHitsFailTheLevel) {
    log_set_quiet(true);
    Engine engine(config());
    SceneObject* controls = start_city_level(engine, 2);
    ASSERT_NE(controls, nullptr);
    for (int i = 0; i < 30; ++i) engine.step(kFrame);

    SceneObject* enemy = engine.find("HumanoidRobot(Clone)");
    SceneObject* robot = engine.find("robot");
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(robot, nullptr);
    Ref<SceneObject> robot_ref(robot);
    auto* follower = enemy->get_component<WaypointFollower>();
    auto* hp = robot->get_component<DamageManager>();
    ASSERT_TRUE(follower && hp);
    EXPECT_EQ(hp->HP, 3000);
    // Keeps the form `d` units from the enemy, level with it.
    auto hold_at = [&](float d) {
        robot->transform().set_position(enemy->transform().position() + glm::vec3(-d, 0, 0));
        if (auto* body = robot->get_component<RigidBody>()) body->set_velocity(glm::vec3(0));
    };
    // Rounds fired by the humanoid robots (droids nearby fire on their own terms).
    auto enemy_shots = [&] {
        std::size_t n = 0;
        for (SceneObject* shot : engine.find_all_with_tag("EnemyShot")) {
            const auto* damage = shot->get_component<DamageBase>();
            const SceneObject* owner = damage != nullptr ? damage->Owner.get() : nullptr;
            if (owner != nullptr && owner->name == "HumanoidRobot(Clone)") ++n;
        }
        return n;
    };

    // Within range, beyond the engage distance: it walks on and fires a second later.
    int first_shot_frame = -1;
    for (int f = 0; f < 90 && first_shot_frame < 0; ++f) {
        hold_at(53.0f);
        engine.step(kFrame);
        if (enemy_shots() > 0) first_shot_frame = f;
    }
    EXPECT_GE(first_shot_frame, 58);
    EXPECT_LE(first_shot_frame, 62);
    EXPECT_FALSE(follower->paused()) << "53 units: beyond the engage distance";
    // Within 50 it stops and aims.
    for (int f = 0; f < 10; ++f) {
        hold_at(30.0f);
        engine.step(kFrame);
    }
    EXPECT_TRUE(follower->paused());
    EXPECT_GT(glm::dot(enemy->transform().forward(), glm::vec3(-1, 0, 0)), 0.99f) << "faces the form";

    SceneObject* failed = engine.find_any("FailedDialog");
    ASSERT_NE(failed, nullptr);
    auto* health_fill = engine.find_any("HealthFill")->get_component<Image>();
    bool bar_followed = true;
    for (int f = 0; f < 600 * 60 && !failed->active_self(); ++f) {
        hold_at(30.0f);
        engine.step(kFrame);
        // The HUD bar shows the form's hit points (as of this frame's hits).
        if (f % 120 == 0 && hp->HP > 0) {
            bar_followed = bar_followed && std::abs(health_fill->fill_amount() - hp->HP / 3000.0f) < 0.02f;
        }
    }
    ASSERT_TRUE(failed->active_self()) << "the enemy fire ends the level";
    EXPECT_LE(hp->HP, 0);
    EXPECT_TRUE(bar_followed);
    engine.step(kFrame);
    EXPECT_EQ(health_fill->fill_amount(), 0.0f) << "the HUD bar runs out with the form";
    EXPECT_EQ(engine.clock.time_scale, 0.0);
    for (int f = 0; f < 85; ++f) engine.step(kFrame);
    EXPECT_FALSE(robot_ref.empty()) << "still there 1.4 s later";
    for (int f = 0; f < 10; ++f) engine.step(kFrame);
    EXPECT_TRUE(robot_ref.empty()) << "gone 1.5 s after its death, with the clock stopped";
    GlobalScripts::CurrLevelIndex = 4;
}

}  // namespace
