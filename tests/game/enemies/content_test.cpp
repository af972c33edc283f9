// The combat templates under assets/prefabs load, and carry what the combat
// rules need of them: counted targets their tag, hit points and a collider;
// wrecks parts that shots pass over; projectiles a damage and a body.
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/log/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Physics.h"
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

#include <string>
#include <vector>

using namespace ish;

namespace {

EngineConfig config() {
    EngineConfig c;
    c.asset_dir = std::string(ISH_SOURCE_DIR) + "/assets";
    return c;
}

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
        ASSERT_NO_THROW(p = &engine.prefab(t.prefab)) << t.prefab;
        EXPECT_EQ(p->tag(), t.tag) << t.prefab;
        EXPECT_NE(p->get_component<Collider>(), nullptr) << t.prefab;
        if (std::string(t.tag) != "TrafficCar") {
            EXPECT_NE(p->get_component<DamageManager>(), nullptr) << t.prefab;
        }
    }
    for (const char* w : {"EnemyCarWreck", "DroidWreck", "RobotWreck", "TankWreck", "MechWreck"}) {
        const SceneObject& p = engine.prefab(w);
        EXPECT_GE(count_transforms(p.transform()), 6) << w << ": enough parts to fly apart";
        EXPECT_EQ(p.tag(), "Particle");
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
        EXPECT_GE(g->Path.size(), static_cast<std::size_t>(g->TatalEnemy)) << s;
        EXPECT_GE(g->PathData.size(), static_cast<std::size_t>(g->TatalEnemy)) << s;
        EXPECT_GE(g->EnemyPrefabs.size(), static_cast<std::size_t>(g->TatalEnemy)) << s;
    }
    for (const char* other : {"CarPatrol", "CarConvoy", "Traffic", "DroidSwarm", "DroidFlight", "CarDrop", "PlayerGun",
                              "CarExplosion", "RocketHit", "BulletHit", "MuzzleFlash"}) {
        EXPECT_NO_THROW((void)engine.prefab(other)) << other;
    }
}

// Where a target blew up stays marked for a while: the explosion's flames and
// smoke column go on long after the fireball, then the object removes itself.
TEST(CombatContent, AnExplosionSmokesWhereItHappenedForAboutTwentySeconds) {
    log_set_quiet(true);
    Engine engine(config());
    SceneObject& boom = engine.instantiate(engine.prefab("CarExplosion"), glm::vec3(0, 0, 0), std::nullopt);
    Ref<SceneObject> ref(&boom);
    const auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) engine.step(1.0 / 60.0);
    };
    run(12.0);
    ASSERT_NE(ref.get(), nullptr) << "still smoking after 12 s";
    const auto* smoke = ref.get()->get_component<ParticleSystem>();
    ASSERT_NE(smoke, nullptr);
    EXPECT_GT(smoke->particles().size(), 0u);
    run(20.0);
    EXPECT_EQ(ref.get(), nullptr) << "gone once the smoke has cleared";
}

// A soldier's bar follows its hit points and, once they run out, it dies as
// a shooter does: gun gone at once, the soldier 5 s later; nothing counts.
TEST(CombatContent, ASoldierWhoseHitPointsRunOutDies) {
    log_set_quiet(true);
    Engine engine(config());
    RoboTransformControler::carshitcount = 0;
    SceneObject& controls = engine.create_object("Controls");
    controls.set_tag("controls");
    controls.add_component<RocketColisionChecker>();
    SceneObject& soldier = engine.instantiate(engine.prefab("Soldier"), glm::vec3(0, 0, 0), std::nullopt);
    Ref<SceneObject> soldier_ref(&soldier);
    Ref<SceneObject> gun(soldier.transform().find("Gun") ? &soldier.transform().find("Gun")->object() : nullptr);
    auto* hp = soldier.get_component<DamageManager>();
    auto* brain = soldier.get_component<EnemyShoot1>();
    auto* bar = soldier.transform().find("HealthBar")->object().get_component<Image>();
    ASSERT_TRUE(hp && brain && bar && !gun.empty());
    engine.step(1.0 / 60.0);
    EXPECT_EQ(hp->HP, 60) << "its own hit points: the tag is not reset";
    hp->ApplyDamage(30);
    engine.step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(bar->fill_amount(), 0.5f);
    EXPECT_FALSE(brain->dead());
    hp->ApplyDamage(30);
    engine.step(1.0 / 60.0);
    EXPECT_TRUE(brain->dead());
    EXPECT_TRUE(gun.empty());
    EXPECT_EQ(soldier.get_component<ShooterHealth>(), nullptr);
    EXPECT_EQ(RoboTransformControler::carshitcount, 0);
    for (int i = 0; i < 5 * 60 + 2; ++i) engine.step(1.0 / 60.0);
    EXPECT_TRUE(soldier_ref.empty());
}

}  // namespace
