// An enemy's sight of its target entries: a kept sight is worked out again
// after anything that could change it, and an enemy's gun and its shooter
// behaviour, which share one, each act on what is there when they run.
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Scheduler.h"
#include "engine/core/WorldChanges.h"
#include "engine/log/Log.h"
#include "game/enemies/EnemyShoot2.h"
#include "game/enemies/Sight.h"
#include "game/enemies/WeaponController1.h"
#include "kits/waypoints/WaypointFollower.h"
#include "kits/waypoints/WaypointPath.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;

EngineConfig config() {
    EngineConfig c;
    c.asset_dir = std::string(ISH_SOURCE_DIR) + "/assets";
    c.headless = true;
    return c;
}

void expect_same(const enemies::Sight& a, const enemies::Sight& b, const std::string& what) {
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.live[i], b.live[i]) << what << ", entry " << i;
        EXPECT_EQ(a.distance2[i], b.distance2[i]) << what << ", entry " << i;
    }
}

// Runs during the update pass between the guns and the shooter behaviours
// (its type joins the pass after the gun's and before the behaviour's).
class Meddler : public Component {
public:
    std::function<void()> act;
    void update() override {
        if (act) act();
        act = nullptr;
    }
};

}  // namespace

ISH_REGISTER_TYPE(Meddler) {}

TEST(SightMemo, WorksTheSightOutAgainAfterEveryChangeThatCanAlterIt) {
    Engine engine(config());
    SceneObject& self = engine.create_object("Enemy");
    SceneObject& holder = engine.create_object("Holder");
    holder.transform().set_position(glm::vec3(0, 0, 20));
    std::vector<SceneObject*> t;
    for (int i = 0; i < 3; ++i) t.push_back(&engine.create_object("T" + std::to_string(i)));
    t[2]->transform().set_parent(&holder.transform(), false);
    t[2]->transform().set_local_position(glm::vec3(5, 0, 0));
    SceneObject& spare = engine.create_object("Spare");
    spare.transform().set_position(glm::vec3(0, 0, 7));

    struct Row {
        const char* name;
        std::function<void(std::vector<Ref<SceneObject>>&)> change;
        bool alters;  // the fresh sight differs from the one before
    } rows[] = {
        {"a target moves", [&](auto&) { t[0]->transform().set_position(glm::vec3(30, 0, 0)); }, true},
        {"the enemy moves", [&](auto&) { self.transform().set_position(glm::vec3(-10, 0, 0)); }, true},
        {"a target is switched off", [&](auto&) { t[1]->set_active(false); }, true},
        {"a target is switched on", [&](auto&) { t[1]->set_active(true); }, true},
        {"a target's parent moves", [&](auto&) { holder.transform().set_position(glm::vec3(0, 0, 40)); }, true},
        {"a target's parent turns", [&](auto&) { holder.transform().set_euler_angles(glm::vec3(0, 90, 0)); }, true},
        {"an entry is replaced", [&](auto& list) { list[0] = Ref<SceneObject>(&spare); }, true},
        {"the list gets shorter", [&](auto& list) { list.pop_back(); }, true},
        {"an entry is emptied", [&](auto& list) { list[1] = nullptr; }, true},
        {"a target is destroyed",
         [&](auto&) {
             engine.destroy(spare);
             engine.step(kFrame);  // objects go at the end of the frame
         },
         true},
    };
    std::vector<Ref<SceneObject>> list{t[0], t[1], t[2]};
    t[0]->transform().set_position(glm::vec3(10, 0, 0));
    t[1]->transform().set_position(glm::vec3(0, 0, -15));
    enemies::SightMemo memo;
    for (const Row& r : rows) {
        const enemies::Sight before = memo.get(list, self.transform());
        r.change(list);
        const enemies::Sight fresh = enemies::look(list, self.transform());
        expect_same(memo.get(list, self.transform()), fresh, r.name);
        bool differs = false;
        for (std::size_t i = 0; i < 3; ++i) differs |= before.live[i] != fresh.live[i] || before.distance2[i] != fresh.distance2[i];
        EXPECT_EQ(differs, r.alters) << r.name;
    }
}

TEST(SightMemo, KeepsTheSightWhileOnlyChildlessObjectsTurn) {
    // Enemies turn to face their targets every frame: that moves nothing.
    Engine engine(config());
    SceneObject& self = engine.create_object("Enemy");
    SceneObject& target = engine.create_object("Target");
    target.transform().set_position(glm::vec3(3, 0, 4));
    const std::vector<Ref<SceneObject>> list{&target};
    enemies::SightMemo memo;
    const enemies::Sight first = memo.get(list, self.transform());
    const uint64_t count = WorldChanges::count();
    self.transform().look_at(glm::vec3(3, 0, 4));
    target.transform().set_euler_angles(glm::vec3(0, 45, 0));
    EXPECT_EQ(WorldChanges::count(), count);
    expect_same(memo.get(list, self.transform()), first, "after the turns");
    EXPECT_TRUE(first.live[0]);
    EXPECT_FLOAT_EQ(first.distance2[0], 25.0f);
    EXPECT_FALSE(first.live[1]);
    EXPECT_FALSE(first.live[2]);
}

// An enemy with a gun and an EnemyShoot2 on one object (so that they share a
// sight), a target 40 units away (in the gun's range and within the engage
// distance), and a Meddler that runs between the two.
struct SharedRig {
    Engine engine{config()};
    SceneObject* enemy = nullptr;
    SceneObject* target = nullptr;
    SceneObject* far = nullptr;
    WeaponController1* gun = nullptr;
    EnemyShoot2* brain = nullptr;
    Meddler* meddler = nullptr;

    SharedRig() {
        log_set_quiet(true);
        SceneObject& path_object = engine.create_object("Path");
        engine.create_object("A", &path_object).transform().set_position(glm::vec3(0, 0, -500));
        engine.create_object("B", &path_object).transform().set_position(glm::vec3(0, 0, -600));
        auto& path = path_object.add_component<WaypointPath>();
        target = &engine.create_object("Target");
        target->transform().set_position(glm::vec3(40, 0, 0));
        far = &engine.create_object("Far");
        far->transform().set_position(glm::vec3(400, 0, 0));
        enemy = &engine.create_object("Enemy");
        gun = &enemy->add_component<WeaponController1>();
        gun->target = {target};
        meddler = &engine.create_object("Meddler").add_component<Meddler>();
        brain = &enemy->add_component<EnemyShoot2>();
        brain->Target = {target};
        brain->shoot = Ref<SceneObject>(enemy);
        auto& walk = enemy->add_component<WaypointFollower>();
        walk.set_path(path, false);
        engine.step(kFrame);
    }
    // Holding (stopped to fight) after the frame.
    bool holding() const { return !brain->OneTimeSetRun; }
};

TEST(SharedSight, EachOfGunAndBehaviourActsOnWhatIsThereWhenItRuns) {
    struct Row {
        const char* name;
        std::function<void(SharedRig&)> between;  // after the gun, before the behaviour
        bool holding;
    } rows[] = {
        {"nothing changes", [](SharedRig&) {}, true},
        {"the target moves away", [](SharedRig& r) { r.target->transform().set_position(glm::vec3(90, 0, 0)); }, false},
        {"the enemy moves away", [](SharedRig& r) { r.enemy->transform().set_position(glm::vec3(-60, 0, 0)); }, false},
        {"the target is switched off", [](SharedRig& r) { r.target->set_active(false); }, false},
        {"the behaviour's list changes", [](SharedRig& r) { r.brain->Target = {r.far}; }, false},
    };
    for (const Row& row : rows) {
        SharedRig rig;
        // Start from walking with the target away, then bring it in.
        rig.brain->OneTimeSetShoot = false;
        rig.brain->OneTimeSetRun = true;
        const std::size_t before = rig.engine.scheduler().pending_calls();
        rig.meddler->act = [&] { row.between(rig); };
        rig.engine.step(kFrame);
        EXPECT_EQ(rig.engine.scheduler().pending_calls() - before, 1u) << row.name << ": the gun saw the target in range";
        EXPECT_EQ(rig.holding(), row.holding) << row.name;
    }
}

TEST(SharedSight, ABehaviourThatComesInRangeOnlyAfterTheGunRanEngages) {
    SharedRig rig;
    rig.target->transform().set_position(glm::vec3(90, 0, 0));
    rig.engine.step(kFrame);
    ASSERT_FALSE(rig.holding());
    const std::size_t before = rig.engine.scheduler().pending_calls();
    rig.meddler->act = [&] { rig.target->transform().set_position(glm::vec3(20, 0, 0)); };
    rig.engine.step(kFrame);
    EXPECT_EQ(rig.engine.scheduler().pending_calls(), before) << "the gun ran while the target was out of range";
    EXPECT_TRUE(rig.holding());
}

TEST(SharedSight, TheGunGoesOnAloneOnceTheBehaviourIsRemoved) {
    SharedRig rig;
    rig.engine.destroy(*rig.brain);
    rig.engine.step(kFrame);  // components go at the end of the frame
    Scheduler& s = rig.engine.scheduler();
    for (const float x : {30.0f, 90.0f, 10.0f}) {
        rig.target->transform().set_position(glm::vec3(x, 0, 0));
        const std::size_t before = s.pending_calls();
        rig.engine.step(kFrame);
        EXPECT_EQ(s.pending_calls() - before, x < 55.0f ? 1u : 0u) << x;
    }
}
