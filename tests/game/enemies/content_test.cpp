// The combat templates under assets/prefabs load, and carry what the combat
// rules need of them: counted targets their tag, hit points and a collider;
// wrecks parts that shots pass over; projectiles a damage and a body.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Physics.h"
#include "game/enemies/Damage.h"
#include "game/enemies/DamageManager.h"
#include "game/enemies/GenerateEnemy.h"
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
        if (std::string(t.tag) != "TrafficCar") EXPECT_NE(p->get_component<DamageManager>(), nullptr) << t.prefab;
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

}  // namespace
