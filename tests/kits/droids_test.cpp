// The droid kit: finds the player, closes in to its distance, backs off when
// crowded, and fires its launcher only at a target in range and in front.
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "kits/droids/DroidAI.h"
#include "kits/weapons/ProjectileMover.h"
#include "kits/weapons/WeaponLauncher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ish;

namespace {

// With a fixed step, frame counts convert straight to game time: 60 frames are one second.
constexpr double kFrame = 1.0 / 60.0;

// Builds a droid 3 units up carrying a gun with a muzzle, and a player the droid is never told
// about: no test hands it over, so the droid has to find it by itself. The player is created
// without a position, and each test places it before stepping the first frame.
class DroidTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_set_quiet(true);
        round->add_component<ProjectileMover>().Lifetime = 0.1f;
        SceneObject& droid_object = engine.create_object("Droid");
        droid_object.transform().set_position(glm::vec3(0, 3, 0));
        SceneObject& gun = engine.create_object("Gun", &droid_object);
        SceneObject& muzzle = engine.create_object("Muzzle", &gun);
        muzzle.transform().set_local_position(glm::vec3(0, 0, 1));
        launcher = &gun.add_component<WeaponLauncher>();
        // The launcher is given a plain pointer to a round that the fixture owns and that is not
        // created through the engine, so the fixture has to keep it alive while frames run.
        launcher->Projectile = round.get();
        launcher->Muzzle = &muzzle;
        launcher->FireInterval = 0.5f;
        droid = &droid_object.add_component<DroidAI>();
        droid->Launcher = launcher;
        player = &engine.create_object("robot");
        player->set_tag("Player");
    }
    Engine engine{EngineConfig{}};
    std::unique_ptr<SceneObject> round = std::make_unique<SceneObject>("Round");
    WeaponLauncher* launcher = nullptr;
    DroidAI* droid = nullptr;
    SceneObject* player = nullptr;

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }
    // Leaves height out, because the droid stays at 3 while the player stands at 0. A full length
    // would come out longer than the distance the droid keeps along the ground.
    float flat_distance() const {
        glm::vec3 d = player->transform().position() - droid->transform().position();
        d.y = 0;
        return glm::length(d);
    }
};

TEST_F(DroidTest, IgnoresAPlayerBeyondItsDetectRange) {
    player->transform().set_position(glm::vec3(200, 0, 0));
    frames(120);
    // An exact comparison: in two seconds the droid must not have drifted at all.
    EXPECT_EQ(droid->transform().position(), glm::vec3(0, 3, 0));
    EXPECT_FALSE(launcher->has_fired());
    EXPECT_TRUE(droid->target().empty());
}

TEST_F(DroidTest, TurnsClosesInKeepsItsDistanceAndFiresWhenFacing) {
    player->transform().set_position(glm::vec3(-80, 0, 0));  // behind its left side
    // One frame is enough to find the player, but not to turn round and close in from 80 units.
    frames(1);
    EXPECT_EQ(droid->target().get(), player);
    EXPECT_FALSE(launcher->has_fired()) << "out of attack range and not facing";
    // Twenty seconds of game time, for turning, closing in and settling at its distance.
    frames(20 * 60);
    EXPECT_NEAR(flat_distance(), droid->KeepDistance, 0.05f);
    EXPECT_NEAR(droid->transform().position().y, 3.0f, 1e-4f) << "keeps its height";
    // A dot product above 0.999 means within about 2.6 degrees of the player's direction.
    EXPECT_GT(glm::dot(droid->transform().forward(), glm::vec3(-1, 0, 0)), 0.999f) << "faces the player";
    EXPECT_TRUE(launcher->has_fired());
    // The gun aims at the player, 1 unit above its origin.
    const glm::vec3 aim = glm::normalize(player->transform().position() + glm::vec3(0, 1, 0) -
                                         launcher->Muzzle->transform().position());
    // The aim is taken from the muzzle, which is higher than the point aimed at, so the gun has to
    // tilt down while the droid itself stays level.
    EXPECT_GT(glm::dot(launcher->Muzzle->transform().forward(), aim), 0.999f);

    // Crowded: backs off to 60 % of its distance.
    player->transform().set_position(droid->transform().position() + glm::vec3(-2, -3, 0));
    // The player now stands 2 units away along the ground and at height 3 - 3 = 0, well inside the
    // kept distance. Five seconds let the droid back off and settle.
    frames(5 * 60);
    EXPECT_NEAR(flat_distance(), droid->KeepDistance * 0.6f, 0.05f);

    // A stopped clock stops it.
    player->transform().set_position(glm::vec3(-60, 0, 0));
    // Frames still run with the scale at 0, but game time does not advance, so the position has to
    // stay exactly the same although the player has moved.
    engine.clock.time_scale = 0.0;
    const glm::vec3 here = droid->transform().position();
    frames(60);
    EXPECT_EQ(droid->transform().position(), here);
}

}  // namespace
