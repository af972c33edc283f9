// Health and damage: projectile contacts, fuses and explosions on the real
// physics, the hit-point receivers' resets and deaths, the shooters' death
// trigger and the health bar.
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Image.h"
#include "game/enemies/Damage.h"
#include "game/enemies/DamageManager.h"
#include "game/enemies/DamageManager1.h"
#include "game/enemies/EnemyShoot2.h"
#include "game/enemies/PlayerHealth.h"
#include "game/enemies/ShooterHealth.h"
#include "game/player/RoboTransformControler.h"
#include "game/player/RocketColisionChecker.h"
#include "kits/weapons/ProjectileMover.h"
#include "tests/support/CombatWorld.h"

#include <gtest/gtest.h>

#include <string>

using namespace ish;
using namespace ish::testing;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Sets up an engine with the combat test templates and a kill counter for each test. Tests place
// receivers with target(), shoot at them with fire() and let the physics run with frames(). Both
// helpers return references into objects the engine owns, so a test that outlives the object has
// to hold a Ref taken beforehand.
class DamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_set_quiet(true);
        // Several tests compare the static kill count with absolute values such as 1 and 2, so it
        // has to stand at 0 when a test begins.
        add_kill_counter(engine, "TestBoom", {"TestWreck", "TestWreck", "TestWreck", "TestWreck", "TestWreck"});
    }

    Engine engine{combat_config()};

    Ref<SceneObject> prefab(const char* name) { return template_ref(engine, name); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }

    DamageManager& target(const char* tag, glm::vec3 at, int layer = 0) {
        SceneObject& o = engine.create_object(std::string("Target-") + tag);
        // The tag has to be set before the DamageManager is added, because the receiver picks its
        // starting hit points by tag when it becomes active.
        o.set_tag(tag);
        o.set_layer(layer);
        o.transform().set_position(at);
        // The box is 2 units wide and centred on the position, so a target at z = 10 is first
        // touched at about z = 9.
        o.add_component<BoxCollider>().set_size(glm::vec3(2.0f));
        return o.add_component<DamageManager>();
    }

    // A projectile from `from` toward `to`.
    Damage& fire(const char* name, glm::vec3 from, glm::vec3 to) {
        // Nothing runs between this call and the next frame, so callers can still set Owner,
        // Explosive, HitedActive and the rest on the returned Damage before its start-up reads
        // them.
        SceneObject& shot = engine.instantiate(engine.prefab(name), from, std::nullopt);
        shot.transform().look_at(to);
        // At 20 units a second a shot covers 10 units in 30 frames, so the 45 frames the tests
        // usually wait are enough to reach a target that far away.
        if (auto* body = shot.get_component<RigidBody>()) body->set_velocity(shot.transform().forward() * 20.0f);
        return *shot.get_component<Damage>();
    }
};

TEST_F(DamageTest, ContactRules) {
    // Every row after the first changes one input of the plain hit, so a failing row points to the
    // rule it is named after. One contact takes 20 hit points, hence 100 to 80.
    struct Case {
        const char* name;
        const char* target_tag;
        bool owner_is_target;
        bool hited_active;
        int hp_after;
        bool projectile_gone;
    } cases[] = {
        {"a hit", "Enemy", false, true, 80, true},
        {"same tag as the projectile", "Bullet", false, true, 100, false},
        {"a particle", "Particle", false, true, 100, false},
        {"its owner", "Enemy", true, true, 100, false},
        {"a timed projectile", "Enemy", false, false, 100, false},
    };
    for (const Case& c : cases) {
        DamageManager& t = target(c.target_tag, glm::vec3(0, 0, 10));
        // Set by hand so that each row starts from 100 whatever the receiver's reset does for its
        // tag.
        t.HP = 100;
        Damage& d = fire("TestShell", glm::vec3(0, 0, 0), glm::vec3(0, 0, 10));
        if (c.owner_is_target) d.Owner = Ref<SceneObject>(&t.object());
        d.HitedActive = c.hited_active;
        // Far longer than the 45 frames of flight, so a projectile that has gone was ended by its
        // contact and not by its fuse.
        d.TimeActive = 1000.0f;
        Ref<SceneObject> shot(&d.object());
        frames(45);
        EXPECT_EQ(t.HP, c.hp_after) << c.name;
        EXPECT_EQ(shot.empty(), c.projectile_gone) << c.name;
        // A shot that was not used up would fly on into the next row. The extra frame lets both
        // removals take effect before new objects are made.
        if (SceneObject* s = shot.get()) engine.destroy(*s);
        engine.destroy(t.object());
        frames(1);
    }
}

TEST_F(DamageTest, FuseCountsFromStartUpOnlyWithAnOwner) {
    // Puts the clock at 1 s, past the 0.5 s fuse. At time 0 a fuse counted from zero and one
    // counted from start-up would look the same.
    frames(60);  // game time 1 s
    // No owner: the fuse counts from game time 0, so it is long over.
    Damage& lone = fire("TestShell", glm::vec3(0, 50, 0), glm::vec3(0, 50, -10));
    lone.HitedActive = false;
    lone.TimeActive = 0.5f;
    lone.Effect = prefab("TestBoom");
    Ref<SceneObject> lone_ref(&lone.object());
    frames(1);
    // (`lone` is gone with its object now: only the handle may be read.)
    EXPECT_TRUE(lone_ref.empty()) << "goes off on its first frame";
    SceneObject* effect = engine.find("TestBoom(Clone)");
    ASSERT_NE(effect, nullptr) << "its effect stays where it went off";
    Ref<SceneObject> effect_ref(effect);

    // With an owner that has a collider the fuse starts at start-up.
    SceneObject& owner = engine.create_object("Shooter");
    owner.transform().set_position(glm::vec3(30, 0, 0));
    owner.add_component<SphereCollider>();
    Damage& timed = fire("TestShell", glm::vec3(0, 80, 0), glm::vec3(0, 80, -10));
    timed.HitedActive = false;
    timed.TimeActive = 0.5f;
    timed.Owner = Ref<SceneObject>(&owner);
    Ref<SceneObject> timed_ref(&timed.object());
    frames(1);
    // Start-up stores the current game time here, and the fuse is measured from it.
    EXPECT_NEAR(timed.timetemp, static_cast<float>(engine.clock.time), 1e-4f);
    EXPECT_FALSE(timed.IsEnemy) << "not named bullet_rocket(Clone)";
    // 28 frames after start-up are 0.467 s, just short of the 0.5 s fuse. The two frames after
    // that bring it to 30 frames, exactly 0.5 s.
    frames(28);
    EXPECT_FALSE(timed_ref.empty());
    frames(2);
    EXPECT_TRUE(timed_ref.empty());

    // The effect has already lived 1 + 28 + 2 = 31 frames. These 147 bring it to 178, just under 3
    // s, and the four that follow to 182, just over.
    frames(3 * 60 - 33);
    EXPECT_FALSE(effect_ref.empty());
    frames(4);
    EXPECT_TRUE(effect_ref.empty()) << "the effect goes 3 s after";
}

TEST_F(DamageTest, ExplosiveHitTakesDamageTwiceAndTheThirdKills) {
    SceneObject& shooter = engine.create_object("Shooter");
    // The shooter stands well behind the line of fire, so neither the shot nor the blast involves
    // it. It carries a collider as the owner in the fuse test does.
    shooter.transform().set_position(glm::vec3(0, 0, -30));
    shooter.add_component<SphereCollider>();
    DamageManager& car = target("Enemy", glm::vec3(0, 0, 10));
    Ref<SceneObject> car_ref(&car.object());
    frames(1);
    EXPECT_EQ(car.HP, 100);
    int last_hp = 100;
    // Each shot costs 20 by contact and 20 by explosion, so the car goes from 100 to 60 to 20. The
    // contact of the third shot alone then brings it to 0.
    for (int shot = 1; shot <= 3; ++shot) {
        Damage& d = fire("TestShell", glm::vec3(0, 0, 0), glm::vec3(0, 0, 10));
        d.Explosive = true;
        d.Owner = Ref<SceneObject>(&shooter);
        frames(45);
        // The third shot destroys the car, after which the reference must not be read. The checks
        // below use the handle and the kill count instead.
        if (shot < 3) {
            EXPECT_EQ(last_hp - car.HP, 40) << "contact and explosion, shot " << shot;
            last_hp = car.HP;
        }
    }
    EXPECT_EQ(RoboTransformControler::carshitcount, 1) << "the third hit destroys the car and counts it";
    EXPECT_TRUE(car_ref.empty());
    EXPECT_NE(engine.find("TestWreck(Clone)"), nullptr) << "its wreck is in its place";
}

TEST_F(DamageTest, EnemyRocketExplosionSeesLayersZeroAndThreeOnly) {
    SceneObject& shooter = engine.create_object("Shooter");
    shooter.transform().set_position(glm::vec3(0, 0, -30));
    shooter.add_component<SphereCollider>();
    // The rocket hits this one, yet its layer hides it from the explosion. It must lose 20 once
    // and end at 480, where contact and blast together would leave 460.
    DamageManager& hit = target("tank2", glm::vec3(0, 0, 10), 5);  // touched directly, on layer 5
    hit.HP = 500;
    DamageManager& on0 = target("tank2", glm::vec3(4, 0, 12), 0);
    DamageManager& on3 = target("tank2", glm::vec3(-4, 0, 12), 3);
    DamageManager& on5 = target("tank2", glm::vec3(0, 4, 13), 5);
    // 500 hit points keep all the receivers alive, so the exact loss can be read afterwards.
    for (DamageManager* d : {&on0, &on3, &on5}) d->HP = 500;
    SceneObject& crate = engine.create_object("Crate");
    crate.set_layer(3);
    crate.transform().set_position(glm::vec3(0, 0, 16));
    crate.add_component<BoxCollider>();
    auto& crate_body = crate.add_component<RigidBody>();
    // Without gravity, upward speed can come from nothing but the blast, which makes the check on
    // v.y meaningful.
    crate_body.use_gravity = false;

    Damage& d = fire("bullet_rocket", glm::vec3(0, 0, 0), glm::vec3(0, 0, 10));
    d.Owner = Ref<SceneObject>(&shooter);
    // One frame is enough for start-up to compare the object's name and set IsEnemy, and the
    // rocket is still far from its target, so d can be read.
    frames(1);
    EXPECT_EQ(d.object().name, "bullet_rocket(Clone)");
    EXPECT_TRUE(d.IsEnemy);
    frames(40);
    // The explosion's mask of 9 is 1 + 8, the bits of layers 0 and 3. The three neighbours stand
    // off the rocket's path, so what they lose is blast damage alone.
    EXPECT_EQ(hit.HP, 480) << "contact damage is not limited by layer";
    EXPECT_EQ(on0.HP, 480);
    EXPECT_EQ(on3.HP, 480);
    EXPECT_EQ(on5.HP, 500) << "layer 5 is outside mask 9";
    const glm::vec3 v = crate_body.velocity();
    EXPECT_GT(v.z, 0.0f) << "pushed away from the blast";
    EXPECT_GT(v.y, 0.0f) << "and lifted";
}

TEST_F(DamageTest, HitPointsResetByTagWheneverTheObjectBecomesActive) {
    struct Row {
        const char* tag;
        int editor_hp;
        int reset_to;
    } rows[] = {{"Player", 50, 3000}, {"tank", 7, 100}, {"Enemy", 250, 100}, {"tank3", 250, 250}, {"Untagged", 40, 40}};
    for (const Row& r : rows) {
        SceneObject& o = engine.create_object("Receiver");
        // Switched off first so that the tag and hit points are in place before the receiver
        // becomes active for the first time. The reset then shows at once, with no frame in
        // between.
        o.set_active(false);
        o.set_tag(r.tag);
        auto& m = o.add_component<DamageManager>();
        m.HP = r.editor_hp;
        EXPECT_FALSE(m.checkonetime);
        o.set_active(true);
        EXPECT_EQ(m.HP, r.reset_to) << r.tag;
        EXPECT_TRUE(m.checkonetime);
        // A second round with 3 hit points left. "Player", "tank" and "Enemy" go back to their
        // full value, while "tank3" and "Untagged" keep the 3. The flag is set again for every
        // tag, even where the hit points are not.
        m.HP = 3;
        m.checkonetime = false;
        o.set_active(false);
        o.set_active(true);
        EXPECT_EQ(m.HP, std::string(r.tag) == "tank3" || std::string(r.tag) == "Untagged" ? 3 : r.reset_to) << r.tag;
        EXPECT_TRUE(m.checkonetime) << r.tag;

        SceneObject& o1 = engine.create_object("Receiver1");
        o1.set_tag(r.tag);
        auto& m1 = o1.add_component<DamageManager1>();
        m1.HP = 5;
        o1.set_active(false);
        o1.set_active(true);
        EXPECT_EQ(m1.HP, 100) << "the second receiver resets whatever the tag";
        EXPECT_TRUE(m1.checkonetime);
    }
}

TEST_F(DamageTest, DeathRunsOnceAndHitsBelowZeroAreIgnored) {
    auto* audio = engine.get<Audio>();
    ASSERT_NE(audio, nullptr);
    RecordingAudioBackend* rec = audio->recording();
    ASSERT_NE(rec, nullptr);

    SceneObject& droid = engine.create_object("Droid");
    droid.set_tag("tank");
    auto& m = droid.add_component<DamageManager>();
    // With a single clip in the list every hit has to play this one, so counting its name counts
    // the hits that were heard.
    m.HitSound = {std::make_shared<AudioClip>("hit_a", 22050, 1, std::vector<float>(100, 0.0f))};
    ASSERT_EQ(m.HP, 100);
    // The fourth hit brings 100 to exactly 0 and triggers the death, which counts the kill and
    // clears checkonetime. That flag is set again when the receiver next becomes active.
    for (int i = 0; i < 4; ++i) m.ApplyDamage(25);
    EXPECT_EQ(m.HP, 0);
    EXPECT_EQ(RoboTransformControler::carshitcount, 1);
    EXPECT_FALSE(m.checkonetime);
    m.ApplyDamage(25);  // at exactly 0: heard and taken, no second death
    EXPECT_EQ(m.HP, -25);
    m.ApplyDamage(25);  // below 0: ignored
    EXPECT_EQ(m.HP, -25);
    EXPECT_EQ(RoboTransformControler::carshitcount, 1);
    frames(1);
    // Four hits down to 0 and the one taken at 0 make five. The hit at -25 was ignored and made no
    // sound.
    EXPECT_EQ(rec->count(AudioEvent::Kind::AtPoint, "hit_a"), 5u);

    // The second receiver counts its object and switches it off.
    SceneObject& car = engine.create_object("Car");
    car.set_tag("Enemy");
    auto& m1 = car.add_component<DamageManager1>();
    m1.ApplyDamage(100);
    EXPECT_EQ(RoboTransformControler::carshitcount, 2);
    EXPECT_FALSE(car.active_self());
    // Another tag dies to nothing: the kill counter leaves it alone.
    SceneObject& soldier = engine.create_object("Soldier");
    soldier.set_tag("Soldier");
    auto& ms = soldier.add_component<DamageManager>();
    ms.ApplyDamage(100);
    EXPECT_EQ(RoboTransformControler::carshitcount, 2);
    EXPECT_TRUE(soldier.active_self());
    // The receiver is dead by its hit points even though its object stays active, so active_self()
    // cannot stand in for alive().
    EXPECT_FALSE(ms.alive());
}

TEST_F(DamageTest, ShooterDiesByTheHandOnlyWithAnEmptyBar) {
    // Each touch that is taken notice of writes one line with "Collider:PlayerHand", so the line
    // count shows whether a touch was seen even when it kills nobody.
    LogCapture logs;
    SceneObject& bar = engine.create_object("Bar");
    auto& image = bar.add_component<Image>();
    image.set_fill_amount(0.5f);
    SceneObject& enemy = engine.create_object("Soldier");
    enemy.transform().set_position(glm::vec3(0, 0, 0));
    enemy.add_component<BoxCollider>().set_trigger(true);
    SceneObject& gun = engine.create_object("Gun", &enemy);
    auto& brain = enemy.add_component<EnemyShoot2>();
    brain.shoot = &gun;
    auto& health = enemy.add_component<ShooterHealth>();
    health.HealthBar = &bar;

    SceneObject& hand = engine.create_object("Hand");
    hand.set_tag("PlayerHand");
    hand.add_component<SphereCollider>();
    // Kinematic, so that gravity and collisions do not move the part and it stays where the test
    // puts it.
    hand.add_component<RigidBody>().is_kinematic = true;
    SceneObject& foot = engine.create_object("Foot");
    foot.add_component<SphereCollider>();
    foot.add_component<RigidBody>().is_kinematic = true;
    // Brings a part onto the enemy and takes it away again. The frames after moving it off let the
    // contact end, so that the next touch counts as a new entry into the trigger.
    auto touch = [&](SceneObject& part) {
        part.transform().set_position(glm::vec3(0, 0, 0));
        frames(3);
        part.transform().set_position(glm::vec3(0, 0, 20));
        frames(3);
    };
    // Both parts were created at the origin, inside the enemy's trigger. They must be moved away
    // before the first frame or they would count as touches straight away.
    hand.transform().set_position(glm::vec3(0, 0, 20));
    foot.transform().set_position(glm::vec3(20, 0, 0));
    frames(2);

    touch(foot);
    EXPECT_EQ(logs.count("Collider:PlayerHand"), 0u) << "other tags do nothing";
    touch(hand);
    EXPECT_EQ(logs.count("Collider:PlayerHand"), 1u);
    EXPECT_FALSE(brain.dead()) << "the bar is not empty";
    // The bar is read at the moment of a touch, so emptying it does nothing by itself. The hand
    // has to come back once more.
    image.set_fill_amount(0.0f);
    touch(hand);
    EXPECT_EQ(logs.count("Collider:PlayerHand"), 2u);
    EXPECT_TRUE(brain.dead());
    EXPECT_EQ(enemy.get_component<ShooterHealth>(), nullptr) << "removes itself";
    touch(hand);
    EXPECT_EQ(logs.count("Collider:PlayerHand"), 2u) << "later touches do nothing";
}

TEST_F(DamageTest, PlayerHealthBarAndDeathEffectsOnce) {
    SceneObject& bar = engine.create_object("Bar");
    auto& image = bar.add_component<Image>();
    SceneObject& vitals = engine.create_object("Vitals");
    vitals.transform().set_position(glm::vec3(3, 0, 4));
    auto& source = vitals.add_component<AudioSource>();
    auto& h = vitals.add_component<PlayerHealth>();
    // Twice the 100 the bar divides by, so the test can tell a bar that is scaled by 100 and
    // capped from one scaled by the maximum.
    h.maxHealth = 200;
    h.healthProgress = &image;
    h.deathSound = std::make_shared<AudioClip>("death", 22050, 1, std::vector<float>(100, 0.0f));
    h.particles = prefab("TestBoom");
    frames(1);
    EXPECT_EQ(h.currentHealth, 200.0f);
    EXPECT_EQ(h.audioSource.get(), &source) << "its own audio source";
    EXPECT_EQ(image.fill_amount(), 1.0f) << "200 / 100, shown full";
    // 50 / 100 gives 0.5, where dividing by the maximum would give 0.25.
    h.currentHealth = 50;
    frames(1);
    EXPECT_FLOAT_EQ(image.fill_amount(), 0.5f) << "divided by 100, not by the maximum";
    h.currentHealth = 0;
    // Health stays at 0 for three frames, so a death that ran on each of them would show up below
    // as three sounds and three copies of the effect.
    frames(3);
    EXPECT_FALSE(h.explode);
    EXPECT_TRUE(h.playerDead);
    RecordingAudioBackend* rec = engine.get<Audio>()->recording();
    EXPECT_EQ(rec->count(AudioEvent::Kind::OneShot, "death"), 1u);
    int copies = 0;
    for (SceneObject* o : engine.all_objects()) copies += o->name == "TestBoom(Clone)" ? 1 : 0;
    EXPECT_EQ(copies, 1);
}

}  // namespace
