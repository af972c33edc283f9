// Enemy shooters: the three behaviours' engage and restart rules, and the gun
// that queues its shots while a target is in range.
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Scheduler.h"
#include "engine/log/Log.h"
#include "game/enemies/EnemyShoot1.h"
#include "game/enemies/EnemyShoot2.h"
#include "game/enemies/EnemyShoot3.h"
#include "game/enemies/WeaponController1.h"
#include "kits/waypoints/WaypointFollower.h"
#include "kits/weapons/WeaponLauncher.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace ish;

namespace {

// Builds small scenes in code and checks how enemies react to targets at chosen distances. The
// table-driven test puts a shooter behaviour into a known state, runs a single update and compares
// its walk, flags, animator, aim and log with the row's expectations. Two further tests run whole
// frames, to cover a stop and a restart within one frame, a destroyed target and the enemy's
// death. The gun tests share a rig whose projectiles count themselves as they awake, so queued
// calls can be told apart from rounds really spawned. That count is static, and building a rig
// sets it back to zero.
constexpr double kFrame = 1.0 / 60.0;

EngineConfig config() {
    EngineConfig c;
    c.asset_dir = std::string(ISH_SOURCE_DIR) + "/assets";
    return c;
}

// True when the object's forward axis is within about 0.8 degrees of the direction to the point
// (the cosine of that angle is 0.9999). The point must differ from the object's own position,
// since a zero vector has no direction to normalize.
bool faces(const SceneObject& o, const glm::vec3& point) {
    const glm::vec3 to = glm::normalize(point - o.transform().position());
    return glm::dot(o.transform().forward(), to) > 0.9999f;
}

enum class Variant { One, Two, Three };
// The states a row can begin from, held in the pair OneTimeSetShoot and OneTimeSetRun: Undecided
// is true/true, Holding is true/false and Moving is false/true. A stop leaves the Holding pair and
// walking on leaves the Moving pair.
enum class Start { Undecided, Holding, Moving };

// One target entry of a row. Entry i is placed at this distance along kDirections[i]; a distance
// of 0 puts it 200 units out instead, and the rows that use 0 also make it inactive.
struct Entry {
    float distance;  // along +x from the enemy (0: no entry)
    bool live;
};

// One row: the starting state, the three targets and what a single update must leave behind. Rows
// are filled by position, so a new field has to go in the same place in each of them.
struct Case {
    const char* name;
    Variant variant;
    Start start;
    std::array<Entry, 3> entries;
    // Expected after one frame:
    bool paused;
    // Tells which branch ran last: the walk is set to 3 beforehand, a stop makes it 0 and walking
    // on makes it 5, so 3 means that the behaviour left the speed alone.
    float speed;
    // For EnemyShoot1 rows these values are fillers that nothing compares.
    bool one_time_shoot, one_time_run;  // EnemyShoot2/3 only
    int gun_faces;                      // entry the gun faces (-1: unchanged)
    int body_faces;                     // entry the body faces (-1: unchanged)
    bool anim_enabled;                  // EnemyShoot3 only
    bool looking2;
};

// Targets lie on rays around the enemy: entry i along direction i, so facing
// tells which entry was aimed at.
const std::array<glm::vec3, 3> kDirections{glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(-1, 0, 0)};

// The entries are judged in order within one update, and the last decision stands. In "2 two
// live", entry 0 at 30 is inside 50, so the enemy stops and turns to it; entry 1 at 70 then sets
// it walking again, which leaves speed 5 and flags false/true, with gun and body still facing
// entry 0. The rows at exactly 50 or 40 pin down that the engage distance itself triggers neither
// branch.
const Case kCases[] = {
    // EnemyShoot2, engage distance 50.
    {"2 near: stops once", Variant::Two, Start::Undecided, {{{30, true}, {0, false}, {0, false}}}, true, 0, true, false, 0, 0, true, false},
    {"2 exactly 50: keeps undecided", Variant::Two, Start::Undecided, {{{50, true}, {0, false}, {0, false}}}, false, 3, true, true, -1, -1, true, false},
    {"2 exactly 50: keeps holding", Variant::Two, Start::Holding, {{{50, true}, {0, false}, {0, false}}}, true, 0, true, false, -1, -1, true, false},
    {"2 far: walks on", Variant::Two, Start::Undecided, {{{70, true}, {0, false}, {0, false}}}, false, 5, false, true, -1, -1, true, false},
    {"2 far after holding: walks again", Variant::Two, Start::Holding, {{{70, true}, {0, false}, {0, false}}}, false, 5, false, true, -1, -1, true, false},
    {"2 near while moving: stops", Variant::Two, Start::Moving, {{{20, true}, {0, false}, {0, false}}}, true, 0, true, false, 0, 0, true, false},
    {"2 two live: stops then walks on", Variant::Two, Start::Undecided, {{{30, true}, {70, true}, {0, false}}}, false, 5, false, true, 0, 0, true, false},
    {"2 all inactive: nothing", Variant::Two, Start::Undecided, {{{10, false}, {20, false}, {80, false}}}, false, 3, true, true, -1, -1, true, false},
    {"2 entry 1 chosen: looking2", Variant::Two, Start::Undecided, {{{10, false}, {30, true}, {0, false}}}, true, 0, true, false, 1, 1, true, true},
    {"2 entry 2 chosen", Variant::Two, Start::Undecided, {{{60, false}, {0, false}, {45, true}}}, true, 0, true, false, 2, 2, true, false},
    // EnemyShoot3, engage distance 40; the body always turns to entry 0.
    {"3 near: stops, animator off", Variant::Three, Start::Undecided, {{{30, true}, {0, false}, {0, false}}}, true, 0, true, false, 0, 0, false, false},
    {"3 entry 1: gun to 1, body to inactive 0", Variant::Three, Start::Undecided, {{{30, false}, {20, true}, {0, false}}}, true, 0, true, false, 1, 0, false, false},
    {"3 exactly 40: nothing", Variant::Three, Start::Undecided, {{{40, true}, {0, false}, {0, false}}}, false, 3, true, true, -1, -1, true, false},
    {"3 far after holding: animator on, walks", Variant::Three, Start::Holding, {{{45, true}, {0, false}, {0, false}}}, false, 5, false, true, -1, -1, true, false},
    // EnemyShoot1, engage distance 40: aims while walking, never stops.
    {"1 near: aims, keeps walking", Variant::One, Start::Undecided, {{{30, true}, {0, false}, {0, false}}}, false, 3, true, true, 0, -1, true, false},
    {"1 far while paused: resumes, speed kept", Variant::One, Start::Holding, {{{45, true}, {0, false}, {0, false}}}, false, 3, true, true, -1, -1, true, false},
    {"1 exactly 40 while paused: stays", Variant::One, Start::Holding, {{{40, true}, {0, false}, {0, false}}}, true, 3, true, true, -1, -1, true, false},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// failures then show the row's name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ShooterRules : public ::testing::TestWithParam<Case> {};

TEST_P(ShooterRules, OneFrame) {
    const Case& c = GetParam();
    log_set_quiet(true);
    Engine engine(config());
    LogCapture logs;

    SceneObject& path_object = engine.create_object("Path");
    engine.create_object("A", &path_object).transform().set_position(glm::vec3(0, 0, 500));
    engine.create_object("B", &path_object).transform().set_position(glm::vec3(0, 0, 600));
    auto& path = path_object.add_component<WaypointPath>();

    SceneObject& enemy = engine.create_object("Enemy");
    SceneObject& gun = engine.create_object("Gun", &enemy);
    // With the gun at the body's own origin, the direction to a target is the same from both, so
    // one stored position serves for checking either.
    gun.transform().set_local_position(glm::vec3(0, 0, 0));
    // The base class pointer lets the setup below fill in the target list, gun and animator in the
    // same way for all three variants.
    EnemyShootBase* brain = nullptr;
    switch (c.variant) {
        case Variant::One: brain = &enemy.add_component<EnemyShoot1>(); break;
        case Variant::Two: brain = &enemy.add_component<EnemyShoot2>(); break;
        case Variant::Three: brain = &enemy.add_component<EnemyShoot3>(); break;
    }
    auto& walk = enemy.add_component<WaypointFollower>();
    walk.set_path(path, false);
    walk.speed = 3.0f;
    auto& anim = enemy.add_component<Animator>();
    ASSERT_TRUE(anim.set_controller("soldier"));
    brain->anim = Ref<Animator>(&anim);
    brain->shoot = Ref<SceneObject>(&gun);

    std::vector<Ref<SceneObject>> targets;
    // Keeps the places of the targets, so that the facing checks after the update can look them up
    // by entry index.
    std::array<glm::vec3, 3> where{};
    for (std::size_t i = 0; i < 3; ++i) {
        SceneObject& t = engine.create_object("T" + std::to_string(i));
        where[i] = kDirections[i] * (c.entries[i].distance > 0 ? c.entries[i].distance : 200.0f);
        t.transform().set_position(where[i]);
        t.set_active(c.entries[i].live);
        targets.emplace_back(&t);
    }
    brain->Target = targets;

    // The first frame starts everything (the behaviours' start-up makes them
    // undecided); the state to begin from is then set up directly.
    engine.step(kFrame);
    // Does nothing for EnemyShoot1, as neither cast succeeds.
    auto set_flags = [&](bool shoot, bool run) {
        if (auto* b2 = dynamic_cast<EnemyShoot2*>(brain)) b2->OneTimeSetShoot = shoot, b2->OneTimeSetRun = run;
        if (auto* b3 = dynamic_cast<EnemyShoot3*>(brain)) b3->OneTimeSetShoot = shoot, b3->OneTimeSetRun = run;
    };
    // Start over from the enemy's place, heading away from every target.
    enemy.transform().set_position(glm::vec3(0, 0, 0));
    // Forward now points halfway between up and +z, away from all three target directions, so a
    // later facing check can pass only if the update did the turning.
    enemy.transform().look_at(glm::vec3(0, 1, 1));
    // GLM's constructor takes w first, so this is the identity: the gun is lined up with the body
    // again after any aiming in the first frame.
    gun.transform().set_local_rotation(glm::quat(1, 0, 0, 0));
    anim.set_enabled(true);
    walk.set_path(path, false);
    walk.speed = 3.0f;
    switch (c.start) {
        case Start::Undecided: set_flags(true, true); break;
        case Start::Holding:
            // As a stop leaves it (EnemyShoot1 never stops by itself: a paused walk).
            set_flags(true, false);
            // EnemyShoot1 keeps speed 3 here, which lets its "resumes, speed kept" row show that
            // resuming does not touch the speed.
            if (c.variant != Variant::One) walk.speed = 0.0f;
            walk.Pause();
            if (c.variant == Variant::Three) anim.set_enabled(false);
            break;
        case Start::Moving: set_flags(false, true); break;
    }
    // Taken after the reset, so that "unchanged" compares with the prepared pose and not with what
    // the first frame left.
    const glm::quat body_before = enemy.transform().rotation();
    const glm::quat gun_before = gun.transform().rotation();
    // The first frame already ran the behaviour and may have logged "looking2"; without this the
    // count below would cover two updates.
    logs.clear();

    // Called directly rather than through a frame, so the walk cannot move or turn the enemy
    // between the decision and the checks.
    brain->update();

    EXPECT_EQ(walk.paused(), c.paused) << c.name;
    EXPECT_EQ(walk.speed, c.speed) << c.name;
    if (auto* b2 = dynamic_cast<EnemyShoot2*>(brain)) {
        EXPECT_EQ(b2->OneTimeSetShoot, c.one_time_shoot) << c.name;
        EXPECT_EQ(b2->OneTimeSetRun, c.one_time_run) << c.name;
        // Speed 0 alone does not prove a stop in this update: the row that keeps holding at
        // exactly 50 starts with it. Requiring an aimed gun as well leaves only rows where the
        // stop branch ran and set the animator.
        if (c.gun_faces >= 0 && c.speed == 0) {
            EXPECT_TRUE(anim.get_bool("Idle")) << c.name;
            EXPECT_FALSE(anim.get_bool("Run")) << c.name;
        }
        // Speed 5 comes only from walking on, since no row starts with it.
        if (!c.paused && c.speed == 5) {
            EXPECT_FALSE(anim.get_bool("Idle")) << c.name;
            EXPECT_TRUE(anim.get_bool("Run")) << c.name;
        }
    }
    if (auto* b3 = dynamic_cast<EnemyShoot3*>(brain)) {
        EXPECT_EQ(b3->OneTimeSetShoot, c.one_time_shoot) << c.name;
        EXPECT_EQ(b3->OneTimeSetRun, c.one_time_run) << c.name;
        EXPECT_EQ(anim.enabled(), c.anim_enabled) << c.name;
    }
    if (c.gun_faces >= 0) {
        EXPECT_TRUE(faces(gun, where[static_cast<std::size_t>(c.gun_faces)])) << c.name << ": gun";
    } else {
        // This is the world rotation, so a turn of the parent body would show up here too.
        EXPECT_EQ(gun.transform().rotation(), gun_before) << c.name << ": gun unchanged";
    }
    if (c.body_faces >= 0) {
        EXPECT_TRUE(faces(enemy, where[static_cast<std::size_t>(c.body_faces)])) << c.name << ": body";
    } else {
        EXPECT_EQ(enemy.transform().rotation(), body_before) << c.name << ": body unchanged";
    }
    // EnemyShoot2 logs this when it engages entry 1. A live entry 1 that is out of reach logs
    // nothing, and neither does EnemyShoot3 when it aims at entry 1.
    EXPECT_EQ(logs.count("looking2"), c.looking2 ? 1u : 0u) << c.name;
}

// The row names hold spaces and colons, which GoogleTest does not allow in test names, so the
// index is used. Inserting a row therefore renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(Table, ShooterRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// Two live entries on opposite sides of the engage distance: EnemyShoot2
// stops and walks on within each frame, frame after frame.
TEST(EnemyShoot2, TwoLiveEntriesAlternateEveryFrame) {
    log_set_quiet(true);
    Engine engine(config());
    SceneObject& path_object = engine.create_object("Path");
    engine.create_object("A", &path_object).transform().set_position(glm::vec3(0, 0, 500));
    auto& path = path_object.add_component<WaypointPath>();
    SceneObject& enemy = engine.create_object("Enemy");
    SceneObject& gun = engine.create_object("Gun", &enemy);
    auto& brain = enemy.add_component<EnemyShoot2>();
    auto& walk = enemy.add_component<WaypointFollower>();
    walk.set_path(path, false);
    walk.orient_to_path = false;  // the walk would turn it back toward its path
    SceneObject& near = engine.create_object("Near");
    near.transform().set_position(glm::vec3(30, 0, 0));
    SceneObject& far = engine.create_object("Far");
    far.transform().set_position(glm::vec3(-70, 0, 0));
    SceneObject& off = engine.create_object("Off");
    off.set_active(false);
    // Order matters: the near entry is judged first and the far one second, so each frame ends
    // walking.
    brain.Target = {&near, &far, &off};
    brain.shoot = &gun;
    for (int i = 0; i < 5; ++i) {
        engine.step(kFrame);
        EXPECT_FALSE(walk.paused());
        EXPECT_EQ(walk.speed, 5.0f);
        EXPECT_FALSE(brain.OneTimeSetShoot);
        EXPECT_TRUE(brain.OneTimeSetRun);
        // The proof that the stop branch ran as well, as the values above would look the same
        // after plain walking. A step of 5/60 units at a distance of 30 shifts the direction by
        // only about 0.16 degrees, well inside the tolerance.
        EXPECT_TRUE(faces(enemy, near.transform().position()));
    }
}

// A missing entry (a destroyed form) counts as inactive; death stops the enemy.
TEST(EnemyShoot2, DestroyedTargetCountsAsInactiveAndDieRemovesTheEnemy) {
    log_set_quiet(true);
    Engine engine(config());
    LogCapture logs;
    SceneObject& path_object = engine.create_object("Path");
    engine.create_object("A", &path_object).transform().set_position(glm::vec3(0, 0, 500));
    auto& path = path_object.add_component<WaypointPath>();
    SceneObject& enemy = engine.create_object("Enemy");
    SceneObject& gun_part = engine.create_object("Gun", &enemy);
    auto& brain = enemy.add_component<EnemyShoot2>();
    auto& walk = enemy.add_component<WaypointFollower>();
    walk.set_path(path, false);
    auto& gun = enemy.add_component<WeaponController1>();
    SceneObject& form = engine.create_object("robot");
    form.transform().set_position(glm::vec3(20, 0, 0));
    brain.Target = {&form, nullptr, nullptr};
    brain.shoot = &gun_part;
    engine.step(kFrame);
    EXPECT_TRUE(walk.paused());
    engine.destroy(form);
    // Destroyed objects go at the end of the frame, so the first step removes the form and the
    // second is the one that meets the empty entry.
    engine.step(kFrame);
    engine.step(kFrame);
    EXPECT_FALSE(logs.contains_substring("MissingReference")) << "no failing frame hooks";
    EXPECT_TRUE(walk.paused()) << "no live entry: the state stays";

    // These read as empty once their objects are gone, whereas the plain references could no
    // longer be used.
    Ref<SceneObject> enemy_ref(&enemy);
    Ref<SceneObject> gun_ref(&gun_part);
    engine.call(brain, "Die");
    engine.step(kFrame);
    EXPECT_TRUE(gun_ref.empty()) << "the aiming part goes at once";
    EXPECT_FALSE(gun.enabled()) << "its guns stop";
    EXPECT_TRUE(brain.dead());
    // With the step after Die this makes 298 frames, just under the 300 of 5 s. The four that
    // follow reach 302, so the removal is pinned to within a few frames.
    for (int i = 0; i < 5 * 60 - 3; ++i) engine.step(kFrame);
    EXPECT_FALSE(enemy_ref.empty());
    for (int i = 0; i < 4; ++i) engine.step(kFrame);
    EXPECT_TRUE(enemy_ref.empty()) << "the enemy goes 5 s after its death";
}

// ---- WeaponController1 ---------------------------------------------------------

// Counts the projectiles a launcher spawns.
class ShotCounter : public Component {
public:
    // Shared by all instances, because each spawned round carries its own counter component.
    static inline int spawned = 0;
    void awake() override { ++spawned; }
};

// An enemy at the origin with a gun, its launchers and three targets. The rig owns the projectile
// that the launchers copy from; they are given only its address, so it has to stay alive while
// frames run.
struct GunRig {
    Engine engine{config()};
    std::unique_ptr<SceneObject> projectile = std::make_unique<SceneObject>("Round");
    SceneObject* enemy = nullptr;
    WeaponController1* gun = nullptr;
    std::vector<SceneObject*> weapons;
    std::array<SceneObject*, 3> targets{};

    explicit GunRig(int weapon_count, float fire_interval = 0.0f) {
        log_set_quiet(true);
        projectile->add_component<ShotCounter>();
        // Reset after the template has received its counter, so that only rounds spawned for this
        // rig are counted.
        ShotCounter::spawned = 0;
        enemy = &engine.create_object("Enemy");
        gun = &enemy->add_component<WeaponController1>();
        for (int w = 0; w < weapon_count; ++w) {
            SceneObject& weapon = engine.create_object("Weapon" + std::to_string(w), enemy);
            auto& launcher = weapon.add_component<WeaponLauncher>();
            launcher.Projectile = projectile.get();
            // With an interval of 0 the launcher holds nothing back, so the number of rounds
            // equals the number of launch calls.
            launcher.FireInterval = fire_interval;
            gun->WeaponLists.emplace_back(&weapon);
            weapons.push_back(&weapon);
        }
        for (std::size_t i = 0; i < 3; ++i) {
            targets[i] = &engine.create_object("T" + std::to_string(i));
            // Far beyond the gun's range of 55, so nothing is queued until a test brings a target
            // closer.
            targets[i]->transform().set_position(glm::vec3(0, 0, 500));
            gun->target.emplace_back(targets[i]);
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }
};

TEST(WeaponController1, QueuesOneCallPerFramePerLiveTargetInRange) {
    GunRig rig(1);
    // Lets the components start up before any call is counted.
    rig.frames(1);
    Scheduler& s = rig.engine.scheduler();
    const std::size_t base = s.pending_calls();
    // Table: entry placements → calls queued by one frame.
    struct Row {
        std::array<float, 3> distance;  // along x
        std::array<bool, 3> live;
        std::size_t queued;
    } rows[] = {
        {{{30, 500, 500}}, {{true, true, true}}, 1},
        {{{30, 40, 500}}, {{true, true, true}}, 2},
        {{{30, 40, 54.9f}}, {{true, true, true}}, 3},
        {{{55, 500, 500}}, {{true, true, true}}, 0},  // exactly at range: out
        {{{30, 40, 50}}, {{false, false, false}}, 0},
        {{{30, 40, 50}}, {{false, true, false}}, 1},
    };
    for (const Row& r : rows) {
        for (std::size_t i = 0; i < 3; ++i) {
            rig.targets[i]->transform().set_position(glm::vec3(r.distance[i], 0, 0));
            rig.targets[i]->set_active(r.live[i]);
        }
        LogCapture logs;
        const std::size_t before = s.pending_calls();
        // Updating the gun directly keeps the scheduler from running, so no pending call can leave
        // the queue and the difference is exactly what this update added. Calls from earlier rows
        // stay queued, hence the count taken just before.
        rig.gun->update();
        EXPECT_EQ(s.pending_calls() - before, r.queued) << r.distance[0] << " " << r.distance[1] << " " << r.distance[2];
        // Only the third entry logs "shoooot", and under the same conditions as its shot: live and
        // nearer than 55.
        const bool entry2 = r.live[2] && r.distance[2] < 55;
        EXPECT_EQ(logs.count("shoooot"), entry2 ? 1u : 0u);
    }
    (void)base;
}

TEST(WeaponController1, ShotsStartOneSecondAfterEntryAndEndOneSecondAfterLeaving) {
    GunRig rig(1);
    rig.frames(1);
    rig.targets[0]->transform().set_position(glm::vec3(10, 0, 0));
    // The target is seen in the first of these frames, and the shot queued then falls due 60
    // frames later, in the 61st.
    rig.frames(60);
    EXPECT_EQ(ShotCounter::spawned, 0) << "nothing before 1 s";
    rig.frames(1);
    EXPECT_EQ(ShotCounter::spawned, 1) << "first shot 1 s after entry";
    // Brings the time in range to 180 frames. The shots of the first 120 have been fired by then,
    // and those of the last 60 are still queued.
    rig.frames(3 * 60 - 61);  // the target stays in range 3 s in all
    rig.targets[0]->transform().set_position(glm::vec3(300, 0, 0));
    const int at_leaving = ShotCounter::spawned;
    rig.frames(60);
    EXPECT_EQ(ShotCounter::spawned - at_leaving, 60) << "queued shots go on for 1 s (no fire interval here)";
    rig.frames(30);
    EXPECT_EQ(ShotCounter::spawned - at_leaving, 60);
    // One shot for each of the 180 frames in range: leaving delays the end of the firing but
    // cancels nothing.
    EXPECT_EQ(ShotCounter::spawned, 3 * 60);
}

TEST(WeaponController1, LaunchWeaponOutOfRangeFiresNothingUntilSetBack) {
    GunRig rig(2);
    rig.frames(1);
    // The signature in the name picks the overload that takes an index. Index 7 is stored even
    // though there are only two weapons.
    rig.engine.call(*rig.gun, "LaunchWeapon(int)", 7);
    EXPECT_EQ(rig.gun->CurrentWeapon, 7);
    EXPECT_EQ(ShotCounter::spawned, 0);
    rig.targets[0]->transform().set_position(glm::vec3(10, 0, 0));
    // Long enough for about 30 queued calls to fall due, each of them finding index 7.
    rig.frames(90);
    EXPECT_EQ(ShotCounter::spawned, 0) << "scheduled shots fire nothing either";
    // Queued calls read the index when they run, not when they were queued, so the ones already
    // waiting fire again at once: two frames, two rounds.
    rig.gun->CurrentWeapon = 1;
    rig.frames(2);
    EXPECT_EQ(ShotCounter::spawned, 2);
    // An empty entry fires nothing as well.
    rig.gun->WeaponLists[0].reset();
    rig.engine.call(*rig.gun, "LaunchWeapon(int)", 0);
    EXPECT_EQ(rig.gun->CurrentWeapon, 0);
    // The form without an index uses the stored one, now 0, whose entry was just emptied. No frame
    // runs in between, so the total of 2 cannot grow from queued calls.
    rig.gun->LaunchWeapon();
    EXPECT_EQ(ShotCounter::spawned, 2);
}

}  // namespace
