// The combat templates under assets/prefabs load, and carry what the combat
// rules need of them: counted targets their tag, hit points and a collider;
// wrecks parts that shots pass over; projectiles a damage and a body.
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/log/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/enemies/Damage.h"
#include "game/enemies/DamageManager.h"
#include "game/enemies/EnemyShoot1.h"
#include "game/enemies/GenerateEnemy.h"
#include "game/enemies/ShooterHealth.h"
#include "game/player/RoboTransformControler.h"
#include "game/player/RocketColisionChecker.h"
#include "kits/weapons/ProjectileMover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace ish;

namespace {

// Points the engine at the assets of the source tree through an absolute path, so the tests read
// the real templates whatever directory they are started from.
EngineConfig config() {
    EngineConfig c;
    c.asset_dir = std::string(ISH_SOURCE_DIR) + "/assets";
    return c;
}

// The count includes t itself and goes down through every level, so the minimum of 6 asked of a
// wreck means its root and at least five parts below it.
int count_transforms(const Transform& t) {
    int n = 1;
    for (const Transform* c : t.children()) n += count_transforms(*c);
    return n;
}

TEST(CombatContent, TargetsWrecksAndProjectiles) {
    log_set_quiet(true);
    Engine engine(config());
    struct Target {
        const char* prefab;
        const char* tag;
    } targets[] = {{"EnemyCar", "Enemy"}, {"ParaCar", "Enemy"},  {"Droid", "tank"},       {"HumanoidRobot", "tank1"},
                   {"Tank", "tank2"},     {"Mech", "tank3"},     {"Soldier", "Soldier"}, {"Guard", "Soldier"},
                   {"TrafficCar", "TrafficCar"}};
    for (const Target& t : targets) {
        const SceneObject* p = nullptr;
        // A failed load must end the test here, because p would still be null and the next line
        // reads through it. It is declared outside the macro so that it outlives the checked
        // statement.
        ASSERT_NO_THROW(p = &engine.prefab(t.prefab)) << t.prefab;
        EXPECT_EQ(p->tag(), t.tag) << t.prefab;
        EXPECT_NE(p->get_component<Collider>(), nullptr) << t.prefab;
        // Traffic cars need the tag and the collider but no hit points, so they are left out of
        // this check.
        if (std::string(t.tag) != "TrafficCar") {
            EXPECT_NE(p->get_component<DamageManager>(), nullptr) << t.prefab;
        }
    }
    for (const char* w : {"EnemyCarWreck", "DroidWreck", "RobotWreck", "TankWreck", "MechWreck"}) {
        const SceneObject& p = engine.prefab(w);
        EXPECT_GE(count_transforms(p.transform()), 6) << w << ": enough parts to fly apart";
        EXPECT_EQ(p.tag(), "Particle");
        // Looks at the direct children, each of which must carry the tag and a collider of its
        // own. The root's tag alone would not cover a part that has come loose.
        for (const Transform* c : p.transform().children()) {
            EXPECT_EQ(c->object().tag(), "Particle") << w;
            EXPECT_NE(c->object().get_component<Collider>(), nullptr) << w;
        }
    }
    for (const char* r : {"bullet_rocket", "PlayerBullet", "EnemyBullet", "TankShell"}) {
        const SceneObject& p = engine.prefab(r);
        EXPECT_NE(p.get_component<Damage>(), nullptr) << r;
        EXPECT_NE(p.get_component<RigidBody>(), nullptr) << r;
        EXPECT_NE(p.get_component<ProjectileMover>(), nullptr) << r << ": times out when it misses";
    }
    // A squad's generator has a path and path data for every enemy it makes.
    for (const char* s : {"RobotSquad", "TankColumn", "MechSquad", "SoldierPatrol", "GuardPost"}) {
        const SceneObject& p = engine.prefab(s);
        const auto* g = p.get_component<GenerateEnemy>();
        ASSERT_NE(g, nullptr) << s;
        // The three lists may be longer than the number of enemies but not shorter. A negative
        // TatalEnemy would become a huge number in the cast and fail the check too.
        EXPECT_GE(g->Path.size(), static_cast<std::size_t>(g->TatalEnemy)) << s;
        EXPECT_GE(g->PathData.size(), static_cast<std::size_t>(g->TatalEnemy)) << s;
        EXPECT_GE(g->EnemyPrefabs.size(), static_cast<std::size_t>(g->TatalEnemy)) << s;
    }
    for (const char* other : {"CarPatrol", "CarConvoy", "Traffic", "DroidSwarm", "DroidFlight", "CarDrop", "PlayerGun",
                              "CarExplosion", "RocketHit", "BulletHit", "MuzzleFlash"}) {
        EXPECT_NO_THROW((void)engine.prefab(other)) << other;
    }
}

// A rocket is plain to see in flight: a body over a unit long, a bright
// exhaust at its tail and a smoke trail left in the air along its path.
TEST(CombatContent, ARocketInFlightLeavesFireAtItsTailAndSmokeAlongItsPath) {
    log_set_quiet(true);
    Engine engine(config());
    const glm::vec3 from(0, 60, 0);
    SceneObject& rocket = engine.instantiate(engine.prefab("bullet_rocket"), from, std::nullopt);
    // The direction is taken from the new rocket itself, so the test does not depend on which way
    // the template faces. Everything below is measured along this axis.
    const glm::vec3 heading = rocket.transform().forward();
    rocket.get_component<RigidBody>()->set_velocity(heading * 60.0f);
    for (int i = 0; i < 30; ++i) engine.step(1.0 / 60.0);
    const glm::vec3 head = rocket.transform().position();
    ASSERT_NEAR(glm::distance(head, from), 30.0f, 2.0f) << "half a second at 60 units a second";

    Bounds body;
    // Joins the world boxes of the direct children that have a mesh. Empty boxes are skipped
    // because their corners describe no real extent and would distort the sum.
    for (const Transform* c : rocket.transform().children()) {
        if (const auto* mesh = c->object().get_component<MeshRenderer>()) {
            const Bounds b = mesh->world_bounds();
            if (!b.empty()) {
                body.add(b.min);
                body.add(b.max);
            }
        }
    }
    ASSERT_FALSE(body.empty());
    // Measures the joined box along the flight axis. The absolute value keeps the sign of the
    // heading out of it: a box 1.5 deep in z gives 1.5 for a rocket flying toward -Z as well as
    // +Z.
    EXPECT_GT(glm::dot(body.max - body.min, glm::abs(heading)), 1.2f) << "the body, tip and flame, end to end";

    const auto& particles = *rocket.get_component<ParticleSystem>();
    std::map<std::string, std::pair<float, float>> reach;  // emitter: nearest and farthest behind the head
    // Each batch names a run of the shared particle array and the emitter it came from, which is
    // how a particle is traced back to "exhaust" or "trail".
    for (const ParticleBatch& b : particles.batches()) {
        const std::string& name = particles.emitter_settings()[b.emitter].name;
        for (std::size_t i = b.first; i < b.first + b.count; ++i) {
            // Positive behind the rocket and negative ahead of it. With the head 30 units along
            // the path, a particle left at 10 gives 20.
            const float behind = glm::dot(head - particles.particles()[i].position, heading);
            // The first particle of an emitter sets both ends of its range and later ones widen
            // it. Starting from a default of 0, 0 instead would pull every nearest distance down
            // to 0 or below.
            auto [at, added] = reach.try_emplace(name, behind, behind);
            at->second = {std::min(at->second.first, behind), std::max(at->second.second, behind)};
        }
    }
    // Must come before the lookups below, since operator[] would quietly add a missing emitter
    // with a range of 0, 0.
    ASSERT_TRUE(reach.count("exhaust") && reach.count("trail")) << "both burn in flight";
    EXPECT_GT(reach["exhaust"].first, -1.5f) << "the exhaust is at the tail, not ahead";
    EXPECT_LT(reach["exhaust"].first, 2.0f) << "and right behind it";
    // The rocket has flown about 30 units, so smoke more than 20 behind it was left in the air and
    // not carried along.
    EXPECT_GT(reach["trail"].second, 20.0f) << "the smoke stays where the rocket passed";
    EXPECT_LT(reach["exhaust"].second, reach["trail"].second / 2.0f) << "the flame's streak is the shorter";
}

// Where a target blew up stays marked for a while: the explosion's flames and
// smoke column go on long after the fireball, then the object removes itself.
TEST(CombatContent, AnExplosionSmokesWhereItHappenedForAboutTwentySeconds) {
    log_set_quiet(true);
    Engine engine(config());
    SceneObject& boom = engine.instantiate(engine.prefab("CarExplosion"), glm::vec3(0, 0, 0), std::nullopt);
    // The explosion removes itself, after which the plain reference must not be used. The handle
    // can still be asked whether the object exists.
    Ref<SceneObject> ref(&boom);
    const auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) engine.step(1.0 / 60.0);
    };
    run(12.0);
    ASSERT_NE(ref.get(), nullptr) << "still smoking after 12 s";
    const auto* smoke = ref.get()->get_component<ParticleSystem>();
    ASSERT_NE(smoke, nullptr);
    EXPECT_GT(smoke->particles().size(), 0u);
    // Brings the total to 32 s, so the two checks place the end somewhere between 12 and 32 s
    // without fixing the exact moment.
    run(20.0);
    EXPECT_EQ(ref.get(), nullptr) << "gone once the smoke has cleared";
}

// A soldier's bar follows its hit points and, once they run out, it dies as
// a shooter does: gun gone at once, the soldier 5 s later; nothing counts.
TEST(CombatContent, ASoldierWhoseHitPointsRunOutDies) {
    log_set_quiet(true);
    Engine engine(config());
    // The count is static and keeps its value from one engine to the next, so it is set to 0
    // before the final comparison with 0.
    RoboTransformControler::carshitcount = 0;
    SceneObject& controls = engine.create_object("Controls");
    controls.set_tag("controls");
    // The kill counter is present on purpose: without it, a count that stays 0 would prove nothing
    // about soldiers.
    controls.add_component<RocketColisionChecker>();
    SceneObject& soldier = engine.instantiate(engine.prefab("Soldier"), glm::vec3(0, 0, 0), std::nullopt);
    Ref<SceneObject> soldier_ref(&soldier);
    // If the template has no Gun child the handle is empty, and the ASSERT below stops the test
    // before an always-missing gun could pass for one that was removed.
    Ref<SceneObject> gun(soldier.transform().find("Gun") ? &soldier.transform().find("Gun")->object() : nullptr);
    auto* hp = soldier.get_component<DamageManager>();
    auto* brain = soldier.get_component<EnemyShoot1>();
    auto* bar = soldier.transform().find("HealthBar")->object().get_component<Image>();
    ASSERT_TRUE(hp && brain && bar && !gun.empty());
    engine.step(1.0 / 60.0);
    EXPECT_EQ(hp->HP, 60) << "its own hit points: the tag is not reset";
    // Half of the 60 hit points, so the bar must read 30 / 60 = 0.5. The second 30 takes them to
    // exactly 0, which already counts as dead.
    hp->ApplyDamage(30);
    engine.step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(bar->fill_amount(), 0.5f);
    EXPECT_FALSE(brain->dead());
    hp->ApplyDamage(30);
    engine.step(1.0 / 60.0);
    EXPECT_TRUE(brain->dead());
    EXPECT_TRUE(gun.empty());
    // The soldier itself is still there at this point, since it goes 5 s after its death, so
    // reading its components through the reference is valid.
    EXPECT_EQ(soldier.get_component<ShooterHealth>(), nullptr);
    EXPECT_EQ(RoboTransformControler::carshitcount, 0);
    // 5 s are 300 frames. The two extra leave room for rounding in the summed time and for the
    // frame in which the removal takes effect. From here on just the handle may be read.
    for (int i = 0; i < 5 * 60 + 2; ++i) engine.step(1.0 / 60.0);
    EXPECT_TRUE(soldier_ref.empty());
}

}  // namespace
