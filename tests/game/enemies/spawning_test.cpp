// Enemy spawning: the generator's wiring of targets, paths and guns, and the
// timed spawner's cap, timing, placement and sizes.
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/enemies/EnemyShoot2.h"
#include "game/enemies/GenerateEnemy.h"
#include "game/enemies/ShooterHealth.h"
#include "game/enemies/Spawner.h"
#include "game/enemies/WeaponController1.h"
#include "kits/waypoints/WaypointFollower.h"
#include "tests/support/CombatWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace ish;
using namespace ish::testing;

namespace {

// Steps a real Engine in fixed sixtieths of a second and reads back what GenerateEnemy and Spawner
// leave in the scene. The generator tests fill parallel arrays on the component, let its start or
// a call by name make the enemies, then compare each enemy's components with the entry at its
// index. The spawner tests count frames against TimeSpawn, and count objects tagged Enemy against
// ObjectCount. Expected values follow from frame arithmetic, so changing the step length or a
// frame count means working them out again.
constexpr double kFrame = 1.0 / 60.0;

// Each test gets its own fixture object, and so a new engine and an empty clock. The engine member
// is built before SetUp quiets the log.
class SpawningTest : public ::testing::Test {
protected:
    void SetUp() override { log_set_quiet(true); }
    Engine engine{combat_config()};

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }

    // The two points are created as children before WaypointPath is added, and the path is given
    // no list of points. Keep that order. The scene object holds the component, so the returned
    // reference is good only while that object lives.
    WaypointPath& make_path(const char* name, glm::vec3 first, glm::vec3 second) {
        SceneObject& root = engine.create_object(name);
        engine.create_object("P0", &root).transform().set_position(first);
        engine.create_object("P1", &root).transform().set_position(second);
        return root.add_component<WaypointPath>();
    }

    // Templates of tests/game/enemies/data/assets/prefabs.
    Ref<SceneObject> prefab(const char* name) { return template_ref(engine, name); }
};

TEST_F(SpawningTest, GeneratorWiresTargetsPathsAndGuns) {
    // Inactive targets: the soldiers stay undecided and keep the speeds given.
    std::vector<Ref<SceneObject>> targets;
    for (int i = 0; i < 3; ++i) {
        SceneObject& t = engine.create_object("Target" + std::to_string(i));
        t.set_active(false);
        targets.emplace_back(&t);
    }
    WaypointPath& a = make_path("PathA", glm::vec3(10, 0, 0), glm::vec3(100, 0, 0));
    WaypointPath& b = make_path("PathB", glm::vec3(0, 0, 10), glm::vec3(0, 0, 100));
    WaypointPath& c = make_path("PathC", glm::vec3(-10, 0, 0), glm::vec3(-100, 0, 0));
    // This path lies 50 units up, so an enemy that followed it by mistake would show in its y
    // position.
    WaypointPath& other = make_path("Other", glm::vec3(0, 50, 0), glm::vec3(0, 60, 0));

    SceneObject& generator_object = engine.create_object("Generator");
    generator_object.transform().set_position(glm::vec3(0, 0, 0));
    auto& g = generator_object.add_component<GenerateEnemy>();
    g.Target = targets;
    // Index i in EnemyPrefabs, Path, PathData and EnemyInstance describes the same enemy, so all
    // four are given three entries to match this count.
    g.TatalEnemy = 3;
    g.EnemyPrefabs = {prefab("TestSoldier"), prefab("TestSoldier"), prefab("TestSoldier")};
    g.Path = {&a, &b, &c};
    g.PathData.resize(3);
    // The last value is the speed. It is different in each entry, so settings taken from the wrong
    // index would be caught.
    g.PathData[0] = {nullptr, false, false, true, 6.0f};
    g.PathData[1] = {Ref<WaypointPath>(&other), false, false, true, 12.0f};  // names another path
    g.PathData[2] = {nullptr, false, true, false, 3.0f};
    g.EnemyInstance.resize(3);

    engine.step(0.0);  // the generator starts and makes its enemies (no time passes)
    ASSERT_EQ(g.EnemyInstance.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SceneObject* e = g.EnemyInstance[static_cast<std::size_t>(i)].get();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, "TestSoldier(Clone)");
        // Exact equality works because the step had zero length, so no follower has moved yet.
        EXPECT_EQ(e->transform().position(), glm::vec3(0, 0, 0)) << "made at the generator";
        auto* brain = e->get_component<EnemyShoot2>();
        auto* health = e->get_component<ShooterHealth>();
        auto* gun = e->get_component_in_children<WeaponController1>(true);
        ASSERT_TRUE(brain && health && gun);
        // Only the first three entries are compared with the generator's targets below; the fourth
        // belongs to the template.
        EXPECT_EQ(brain->Target.size(), 4u) << "keeps its own, longer array";
        EXPECT_EQ(health->Target.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(brain->Target[k], targets[k]);
            EXPECT_EQ(health->Target[k], targets[k]);
            EXPECT_EQ(gun->target[k], targets[k]);
        }
        auto* follower = e->get_component<WaypointFollower>();
        // Entry 1 is the telling case: its data names Other, yet the follower must hold PathB.
        EXPECT_EQ(follower->path.get(), g.Path[static_cast<std::size_t>(i)].get()) << "always Path[i]";
        EXPECT_EQ(follower->speed, g.PathData[static_cast<std::size_t>(i)].speed);
        EXPECT_EQ(follower->close_path, g.PathData[static_cast<std::size_t>(i)].ClosePath);
        EXPECT_EQ(follower->orient_to_path, g.PathData[static_cast<std::size_t>(i)].OrientToPath);
    }
    EXPECT_EQ(g.PathData[0].Path.get(), &a) << "an empty Path is filled in";
    EXPECT_EQ(g.PathData[1].Path.get(), &other) << "a set Path is kept";
    EXPECT_EQ(g.PathData[2].Path.get(), &c);

    // All made at the generator; each leaves along its own path at its own speed.
    frames(60);
    // Sixty frames make one second, so the distance covered equals the speed: 6, 12 and 3 units.
    // Each tolerance is a little more than one frame of travel, for example 12 / 60 = 0.2 against
    // 0.25.
    const glm::vec3 pa = g.EnemyInstance[0]->transform().position();
    const glm::vec3 pb = g.EnemyInstance[1]->transform().position();
    const glm::vec3 pc = g.EnemyInstance[2]->transform().position();
    EXPECT_NEAR(pa.x, 6.0f, 0.15f);
    EXPECT_NEAR(pb.z, 12.0f, 0.25f);
    EXPECT_NEAR(pb.y, 0.0f, 1e-4f) << "follows Path[1], not the path named in its data";
    EXPECT_NEAR(pc.x, -3.0f, 0.1f);
}

TEST_F(SpawningTest, GeneratorWithNothingToMakeAndAgainOnRequest) {
    SceneObject& generator_object = engine.create_object("Generator");
    auto& g = generator_object.add_component<GenerateEnemy>();
    SceneObject& kept = engine.create_object("Kept");
    g.EnemyInstance = {&kept};
    g.TatalEnemy = 0;
    frames(1);
    EXPECT_EQ(g.EnemyInstance[0].get(), &kept) << "TatalEnemy 0 keeps the entries";

    // A template without path follower is left standing where it was made.
    for (int i = 0; i < 3; ++i) g.Target.emplace_back(&engine.create_object("T"));
    g.TatalEnemy = 1;
    g.EnemyPrefabs = {prefab("TestPlain")};
    generator_object.transform().set_position(glm::vec3(4, 0, 4));
    // The start has already run with a count of zero, so the new count takes effect through this
    // call.
    engine.call(g, "SpawnEnemy");
    SceneObject* first = g.EnemyInstance[0].get();
    ASSERT_NE(first, nullptr);
    engine.call(g, "SpawnEnemy");
    SceneObject* second = g.EnemyInstance[0].get();
    ASSERT_NE(second, nullptr);
    // Overwriting the entry does not destroy the first enemy, which is still read below.
    EXPECT_NE(first, second) << "a further call makes more and overwrites the entry";
    frames(10);
    EXPECT_EQ(first->transform().position(), glm::vec3(4, 0, 4));
}

TEST_F(SpawningTest, SpawnerTimingCapPlacementAndScale) {
    SceneObject& spawner_object = engine.create_object("Spawner");
    spawner_object.transform().set_position(glm::vec3(100, 2, -50));
    auto& renderer = spawner_object.add_component<MeshRenderer>();
    auto& s = spawner_object.add_component<Spawner>();
    s.ObjectSpawn = prefab("TestDrone");
    s.ObjectCount = 3;
    s.TimeSpawn = 20;
    s.Radiun = 10;

    std::vector<double> spawn_times;
    int seen = 0;
    // Ninety seconds: spawns fall at 20, 40 and 60, and the last 30 seconds are longer than one
    // interval, so a fourth would appear if the cap failed.
    for (int f = 0; f < 90 * 60; ++f) {
        engine.step(kFrame);
        if (s.spawned() != seen) {
            seen = s.spawned();
            spawn_times.push_back(engine.clock.time);
        }
    }
    EXPECT_FALSE(renderer.enabled()) << "the spawner itself is not drawn";
    ASSERT_EQ(spawn_times.size(), 3u) << "the cap of three enemies";
    // The tolerance is far below one frame, so each spawn must fall on its exact frame: 1200, 2400
    // and 3600.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(spawn_times[i], 20.0 * static_cast<double>(i + 1), 1e-6);

    const auto copies = engine.find_all_with_tag("Enemy");
    ASSERT_EQ(copies.size(), 3u);
    for (SceneObject* c : copies) {
        const glm::vec3 p = c->transform().position();
        const glm::vec3 off = p - glm::vec3(100, 2, -50);
        EXPECT_EQ(off.y, 20.0f);
        EXPECT_GE(off.x, -10.0f);
        // The upper bound is one less than Radiun: offsets are whole numbers from -10 up to, but
        // not including, 10.
        EXPECT_LE(off.x, 9.0f);
        EXPECT_GE(off.z, -10.0f);
        EXPECT_LE(off.z, 9.0f);
        EXPECT_EQ(off.x, std::floor(off.x)) << "whole units";
        const glm::vec3 scale = c->transform().local_scale();
        EXPECT_EQ(scale.x, scale.y);
        EXPECT_EQ(scale.x, scale.z);
        EXPECT_GE(scale.x, 5.0f);
        EXPECT_LE(scale.x, 19.0f);
        EXPECT_EQ(c->transform().rotation(), glm::quat(1, 0, 0, 0));
    }

    // Removing one lets the next come, once its interval has passed.
    engine.destroy(*copies[0]);
    // The last spawn was at 60 s and the clock is at 90 s, so the 20 s interval is long over and
    // one frame is enough.
    frames(1);
    EXPECT_EQ(s.spawned(), 4) << "the last spawn was long ago";
    copies[1]->set_tag("Untagged");  // untagged no longer counts
    frames(19 * 60);
    EXPECT_EQ(s.spawned(), 4);
    // 1140 + 62 = 1202 frames, just past the 1200 that make up 20 s.
    frames(62);
    EXPECT_EQ(s.spawned(), 5);
}

TEST_F(SpawningTest, SpawnerCountsEveryEnemyInTheSceneAndNeedsATemplate) {
    // These cars were not made by the spawner, but their tag alone makes them count towards its
    // cap.
    for (int i = 0; i < 5; ++i) engine.create_object("Car").set_tag("Enemy");
    SceneObject& spawner_object = engine.create_object("Spawner");
    auto& s = spawner_object.add_component<Spawner>();
    s.ObjectCount = 5;
    s.TimeSpawn = 1;
    frames(120);
    EXPECT_EQ(s.spawned(), 0) << "no template";
    s.ObjectSpawn = prefab("TestPlain");
    frames(120);
    EXPECT_EQ(s.spawned(), 0) << "five enemies already: the cap holds";
    engine.destroy(*engine.find_with_tag("Enemy"));
    // The one-second interval ran out while the cap was holding, so the spawn follows almost at
    // once.
    frames(2);
    EXPECT_EQ(s.spawned(), 1);
    // Radiun 0: exactly 20 above the spawner. The copy is not tagged Enemy, so
    // the spawner goes on each second.
    frames(60);
    EXPECT_EQ(s.spawned(), 2);
    for (SceneObject* o : engine.all_objects()) {
        if (o->name == "TestPlain(Clone)") {
            EXPECT_EQ(o->transform().position(), glm::vec3(0, 20, 0));
        }
    }
}

TEST(Spawner, SameSeedSamePlacements) {
    // This test does not use the fixture, so it quiets the log itself and builds one engine per
    // run.
    log_set_quiet(true);
    auto run = [](uint64_t seed) {
        Engine engine(combat_config(seed));
        SceneObject& spawner_object = engine.create_object("Spawner");
        auto& s = spawner_object.add_component<Spawner>();
        s.ObjectSpawn = template_ref(engine, "TestPlain");
        // Well above the 20 copies expected, so the cap plays no part.
        s.ObjectCount = 100;
        s.TimeSpawn = 0.1f;
        s.Radiun = 50;
        for (int i = 0; i < 120; ++i) engine.step(kFrame);
        std::vector<glm::vec4> out;
        for (SceneObject* o : engine.all_objects()) {
            // Packs position and scale together, so the comparison covers both.
            if (o->name == "TestPlain(Clone)") out.emplace_back(o->transform().position(), o->transform().local_scale().x);
        }
        return out;
    };
    const auto a = run(7), b = run(7), c = run(8);
    // 120 frames are 2 s, and one copy every 0.1 s gives 20.
    EXPECT_EQ(a.size(), 20u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
