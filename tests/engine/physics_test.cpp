// The physics world on real Bullet: bodies falling and resting, kinematic
// bodies moved by code, the fixed step on game time, contacts and triggers
// reaching every component, handlers that destroy things, the collision
// matrix, queries, explosions, ignored pairs and bodies added at run time.
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ish;

namespace {

// Builds small scenes of colliders and rigid bodies in a live Engine, advances them with a fixed
// frame time and compares positions, velocities, counters and callbacks with values worked out by
// hand. The PhysicsTest fixture owns the engine and holds a reference to its world; make, box and
// rigid assemble an object, and run steps the engine. Probe sits on objects as a component and
// writes down what the world reports to it, which the tests read back after stepping.
// PhysicsLayerTest reuses the fixture with another assets folder, while the settings tests call
// the parser or start their own engine. Tests share no scene, since GoogleTest builds a fresh
// fixture for each one.
constexpr double kStep = 0.02;  // one frame = one physics step

// Records the notifications its object receives; `react` runs inside the handler.
class Probe : public Component {
public:
    // Set from code in most tests; registered as a field below, so a scene file can set it too.
    std::string label;
    int collisions = 0;
    int triggers = 0;
    // Overwritten by each collision, so it holds the latest one. Trigger notifications leave it
    // alone.
    Collision last;
    std::vector<std::string> others;  // names of the other colliders' objects, in order
    std::function<void(Probe&, Component& other_collider)> react;
    // Outlives the probe: "<label> hit <other>" per notification.
    std::shared_ptr<std::vector<std::string>> journal;

    // Counts, names and journal are written before `react` runs, because `react` may destroy or
    // switch off either object. The record of this contact is then complete whatever the handler
    // does.
    void on_collision_enter(const Collision& c) override {
        ++collisions;
        last = c;
        // The name is copied as a string, so it can still be read after the other object has been
        // destroyed.
        others.push_back(c.collider.require("collider").object().name);
        if (journal) journal->push_back(label + " hit " + others.back());
        if (react) react(*this, c.collider.require("collider"));
    }
    // Shares `others` with the collision handler, so a probe that gets both kinds holds them mixed
    // in order of arrival. The journal tells them apart by "entered" against "hit".
    void on_trigger_enter(Component& other) override {
        ++triggers;
        others.push_back(other.object().name);
        if (journal) journal->push_back(label + " entered " + others.back());
        if (react) react(*this, other);
    }
};

// Registration lets a scene file name "Probe" as a component type; the scene file test at the end
// depends on it for its "Pit" object.
ISH_REGISTER_TYPE(Probe) { t.field("label", &Probe::label); }

EngineConfig config_with_assets(const std::filesystem::path& dir) {
    EngineConfig c;
    c.asset_dir = dir;
    return c;
}

std::filesystem::path no_assets() { return std::filesystem::path(ISH_TEST_DATA) / "engine/data/physics/none"; }

// Common ground for the tests: one engine, its physics world and short builders for objects. The
// builders return references to what the engine holds, so a test must not use them once that
// object or component has been destroyed and the engine stepped.
class PhysicsTest : public ::testing::Test {
protected:
    // The default argument lets GoogleTest construct the fixture without parameters, while a
    // derived fixture can pass the folder its settings are read from.
    explicit PhysicsTest(const std::filesystem::path& assets = no_assets()) : engine(config_with_assets(assets)) {}

    Engine engine;
    // Must stay below `engine`: members are initialised in the order of declaration, and the
    // current world can be asked for only once this fixture's engine has been built.
    PhysicsWorld& physics = PhysicsWorld::current();

    // The position is in world space even with a parent, because the parent is set first and
    // set_position works in the world. A crate made at x = 10 under a holder at x = 10 stands at
    // 10, not 20.
    SceneObject& make(const std::string& name, glm::vec3 position, SceneObject* parent = nullptr) {
        SceneObject& o = engine.create_object(name, parent);
        o.transform().set_position(position);
        return o;
    }
    // With the default size of 1 a box reaches 0.5 from its centre, which is why so many tests
    // expect a resting height of 0.5 on the ground. The returned collider lets callers chain
    // set_trigger or set_center.
    BoxCollider& box(SceneObject& o, glm::vec3 size = glm::vec3(1.0f)) {
        auto& b = o.add_component<BoxCollider>();
        b.set_size(size);
        return b;
    }
    RigidBody& rigid(SceneObject& o, float mass = 1.0f) {
        auto& rb = o.add_component<RigidBody>();
        rb.mass = mass;
        return rb;
    }
    // A static floor whose top is at y = 0.
    SceneObject& ground(const std::string& name = "Ground") {
        // The box is 1 thick and centred at -0.5, which puts its top at zero. It reaches 30 units
        // each way in x and z, so bodies placed further out would miss it.
        SceneObject& g = make(name, {0, -0.5f, 0});
        box(g, {60, 1, 60});
        return g;
    }
    void run(double seconds, double frame = kStep) {
        // Adding 0.5 before the cast rounds to the nearest whole frame. A quotient such as 0.5 /
        // 0.02 may come out a hair under 25 in floating point, and plain truncation would then
        // lose a frame and break the exact step counts.
        const int frames = static_cast<int>(seconds / frame + 0.5);
        for (int i = 0; i < frames; ++i) engine.step(frame);
    }
};

// ---- Falling, resting, sleeping ------------------------------------------------------

TEST_F(PhysicsTest, AFallingBoxFollowsGravityOnTheFixedStepThenRestsAndSleeps) {
    ground();
    SceneObject& crate = make("Crate", {0, 5, 0});
    box(crate);
    RigidBody& rb = rigid(crate);

    run(0.5);
    // Half a second is 25 steps of 0.02 s, so n(n+1)/2 in the formula below is 325. The drop is
    // 9.81 × 0.0004 × 325 = 1.275, which leaves the crate near 3.725.
    EXPECT_EQ(physics.steps(), 25u);
    // Semi-implicit Euler at 0.02 s: y = 5 - g dt² n(n+1)/2 after n steps.
    EXPECT_NEAR(crate.transform().position().y, 5.0f - 9.81f * 0.0004f * 325.0f, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.5f, 1e-3f);

    // The crate has 4.5 units to fall from its start before its underside meets the ground, which
    // takes just under a second. The rest of the time is for it to settle and fall asleep.
    run(3.0);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(crate.transform().position().x, 0.0f, 1e-3f);
    EXPECT_TRUE(rb.is_sleeping());
    EXPECT_LT(glm::length(rb.velocity()), 1e-3f);
    // A push wakes it.
    rb.add_force({0, 5, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(rb.is_sleeping());
    // Five steps at an upward speed of 5 lift the crate by about 0.44 after gravity, from 0.5 to
    // roughly 0.94. A body still asleep would stay at 0.5 and fail the 0.7 bound.
    run(0.1);
    EXPECT_GT(crate.transform().position().y, 0.7f);
}

// One row of the resting test. `add` is called after the scale is set and before the rigid body is
// added, so a shape has to pick up a scale that is already there.
struct RestCase {
    const char* name;
    std::function<void(SceneObject&)> add;
    glm::vec3 scale;
    float rest_y;  // of the object's origin
};

// The expected origin height is half the scaled height less the scaled centre offset. A unit box
// scaled by 0.5 in y rests at 0.25; one whose centre is 1 above its origin rests with the origin
// at 0.5 - 1 = -0.5, below the floor. The sphere scaled by (1, 3, 1) takes the largest axis and
// stays round: 0.5 × 3 = 1.5.
TEST_F(PhysicsTest, EachShapeRestsAtItsOwnHeightWithScaleAndCentre) {
    const std::vector<RestCase> cases = {
        {"box", [this](SceneObject& o) { box(o, {1, 2, 1}); }, glm::vec3(1), 1.0f},
        {"scaled box", [this](SceneObject& o) { box(o); }, glm::vec3(2, 0.5f, 2), 0.25f},
        {"box off centre",
         [this](SceneObject& o) {
             box(o).set_center({0, 1, 0});
         },
         glm::vec3(1), -0.5f},
        {"sphere", [](SceneObject& o) { o.add_component<SphereCollider>().set_radius(0.75f); }, glm::vec3(1), 0.75f},
        {"scaled sphere", [](SceneObject& o) { o.add_component<SphereCollider>().set_radius(0.5f); }, glm::vec3(1, 3, 1),
         1.5f},
        {"capsule lying along x",
         [](SceneObject& o) {
             auto& c = o.add_component<CapsuleCollider>();
             c.set_radius(0.4f);
             c.set_height(3.0f);
             // Direction 0 is the x axis. The capsule lies on its side, so its height of 3 plays
             // no part and it rests at its radius, 0.4.
             c.set_direction(0);
         },
         glm::vec3(1), 0.4f},
    };
    ground();
    std::vector<SceneObject*> bodies;
    float x = -20.0f;
    for (const auto& c : cases) {
        SceneObject& o = make(c.name, {x, 3, 0});
        o.transform().set_local_scale(c.scale);
        c.add(o);
        rigid(o);
        bodies.push_back(&o);
        // Eight units apart from -20, the six bodies end at x = 20. They do not touch one another,
        // and each stays above the floor, which reaches x = 30.
        x += 8.0f;
    }
    run(4.0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NEAR(bodies[i]->transform().position().y, cases[i].rest_y, 0.03f) << cases[i].name;
    }
}

TEST_F(PhysicsTest, PhysicsFollowsGameTimeAtAnyFrameRateAndStandsStillAtTimeScaleZero) {
    SceneObject& crate = make("Crate", {0, 100, 0});
    box(crate);
    RigidBody& rb = rigid(crate);

    // One second is 50 steps at 30, 60 or 144 frames per second.
    for (double fps : {30.0, 60.0, 144.0}) {
        // Frames and steps do not line up: a frame at 30 per second is worth 1.67 steps and one at
        // 144 about 0.35. The count over a second may therefore be off by one at either end, hence
        // the tolerance of 1.
        const uint64_t before = physics.steps();
        for (int i = 0; i < static_cast<int>(fps); ++i) engine.step(1.0 / fps);
        EXPECT_NEAR(static_cast<double>(physics.steps() - before), 50.0, 1.0) << fps;
    }
    engine.clock.time_scale = 0.0;
    const glm::vec3 frozen = crate.transform().position();
    const glm::vec3 frozen_velocity = rb.velocity();
    const uint64_t steps = physics.steps();
    rb.add_force({0, 30, 0}, ForceMode::Impulse);  // kept for when time runs again
    run(1.0, 1.0 / 60.0);
    EXPECT_EQ(physics.steps(), steps);
    EXPECT_EQ(crate.transform().position(), frozen);

    engine.clock.time_scale = 1.0;
    engine.step(kStep);
    // With a mass of 1 the impulse of 30 adds 30 to the speed, and the one step takes away 9.81 ×
    // 0.02. An impulse lost during the pause, or applied more than once, would miss this value.
    EXPECT_NEAR(rb.velocity().y, frozen_velocity.y + 30.0f - 9.81f * 0.02f, 1e-3f);
    EXPECT_NE(crate.transform().position(), frozen);

    // A very slow frame takes a bounded number of steps.
    const uint64_t before_slow = physics.steps();
    engine.step(2.0);
    // Two seconds would be 100 steps of 0.02 s. The clock's limit cuts that off, so one slow frame
    // cannot lead to ever longer ones.
    EXPECT_EQ(physics.steps() - before_slow, static_cast<uint64_t>(engine.clock.max_fixed_steps));
}

// ---- Kinematic bodies and transforms ---------------------------------------------------

TEST_F(PhysicsTest, AKinematicBodyMovedByCodePushesADynamicOneAndIsNeverPushed) {
    ground();
    SceneObject& pusher = make("Pusher", {-3, 0.5f, 0});
    box(pusher);
    RigidBody& kin = rigid(pusher, 1.0f);
    kin.is_kinematic = true;
    SceneObject& crate = make("Crate", {0, 0.5f, 0});
    box(crate);
    RigidBody& rb = rigid(crate, 1.0f);
    auto& probe = crate.add_component<Probe>();

    for (int i = 0; i < 100; ++i) {  // 2 units per second, for 2 seconds
        // Each frame moves the pusher 0.04, so 100 frames take it 4 units, from -3 to 1.
        pusher.transform().translate({2.0f * static_cast<float>(kStep), 0, 0}, Space::World);
        engine.step(kStep);
    }
    // The pusher is exactly where code put it; gravity and the crate did nothing to it.
    EXPECT_NEAR(pusher.transform().position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-6f);
    // No velocity was ever set on the kinematic body. It is derived from how far code moved it:
    // 0.04 in a step of 0.02 s gives 2. The contact needs this speed to push the crate along.
    EXPECT_NEAR(kin.velocity().x, 2.0f, 1e-3f);
    // The crate was pushed ahead of it.
    EXPECT_GT(crate.transform().position().x, pusher.transform().position().x + 0.9f);
    EXPECT_GT(rb.velocity().x, 0.5f);
    // The crate also touches the ground, so the names are filtered. One entry means the
    // notification comes when a contact begins, not on each step while it lasts.
    EXPECT_EQ(std::count(probe.others.begin(), probe.others.end(), "Pusher"), 1);

    // A jump across the map is a teleport: what it lands on is not flung.
    SceneObject& rock = make("Rock", {30, 0.5f, 0});
    box(rock);
    RigidBody& rock_rb = rigid(rock);
    run(1.0);
    // A jump of 28.5 units in one step would count as a speed of 1425 if it were treated as
    // motion. It also ends half inside the rock, so the rock may be pushed apart from it; the
    // bound of 40 allows for that but not for the jump speed.
    pusher.transform().set_position({29.5f, 0.5f, 0});
    engine.step(kStep);
    EXPECT_LT(glm::length(rock_rb.velocity()), 40.0f);
}

TEST_F(PhysicsTest, DynamicBodiesWriteBackAndFollowCodeAndTheirParents) {
    SceneObject& holder = make("Holder", {10, 10, 10});
    SceneObject& crate = make("Crate", {10, 12, 10}, &holder);
    box(crate);
    RigidBody& rb = rigid(crate);
    // Without gravity the velocity set here is the one thing that moves the crate, so its later
    // positions follow directly from 1 unit per second.
    rb.use_gravity = false;
    rb.set_velocity({1, 0, 0});
    run(1.0);
    EXPECT_NEAR(crate.transform().position().x, 11.0f, 1e-3f);

    // Code moves the parent: the body goes along and keeps its velocity.
    holder.transform().translate({0, 5, 0}, Space::World);
    engine.step(kStep);
    // The crate kept its offset of 2 above the holder: 12 + 5 = 17. The parent's move has to reach
    // the body before the step, or writing the body's result back would undo it.
    EXPECT_NEAR(crate.transform().position().y, 17.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);

    // Detaching keeps the world position and rotation.
    crate.transform().set_rotation(quat_from_euler({0, 90, 0}));
    const glm::vec3 at = crate.transform().position();
    crate.transform().set_parent(nullptr);
    EXPECT_NEAR(glm::length(crate.transform().position() - at), 0.0f, 1e-4f);
    engine.step(kStep);
    // One step at speed 1 adds 0.02, which shows that the body kept its velocity when its object
    // was detached and turned.
    EXPECT_NEAR(crate.transform().position().x, at.x + 0.02f, 1e-3f);
    EXPECT_NEAR(crate.transform().euler_angles().y, 90.0f, 0.01f);
}

TEST_F(PhysicsTest, GravityAndKindSwitchAtRunTime) {
    SceneObject& form = make("Form", {0, 50, 0});
    box(form);
    RigidBody& rb = rigid(form);
    run(0.5);
    const float falling = rb.velocity().y;
    ASSERT_LT(falling, -4.0f);

    // Flight: gravity off, the velocity stays what it was.
    rb.use_gravity = false;
    // use_gravity is a plain field with no setter, so the world has to notice the change by itself
    // on a later step. The speed gained so far, about -4.9, must be kept.
    run(0.5);
    EXPECT_NEAR(rb.velocity().y, falling, 1e-3f);

    // Kinematic: frozen where it is, and code moves it.
    rb.set_kinematic(true);
    engine.step(kStep);
    // The height is read after one step in the new kind, so the comparison covers just the time in
    // which the body is kinematic.
    const float held = form.transform().position().y;
    run(0.5);
    EXPECT_NEAR(form.transform().position().y, held, 1e-5f);
    form.transform().set_position({0, 40, 0});
    run(0.2);
    EXPECT_NEAR(form.transform().position().y, 40.0f, 1e-5f);

    // Back to dynamic with gravity: it falls from where code left it, from rest.
    rb.set_kinematic(false);
    rb.use_gravity = true;
    engine.step(kStep);
    // One step of gravity from rest gives -0.196. Had the body taken up its old falling speed of
    // about -4.9 again, the value would be far lower.
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-3f);
    EXPECT_LT(form.transform().position().y, 40.0f);
}

TEST_F(PhysicsTest, AFormSwitchedOffAndOnComesBackAtRestWhereCodePutIt) {
    ground();
    SceneObject& form = make("Form", {0, 10, 0});
    RigidBody& rb = rigid(form);
    SceneObject& hull = make("Hull", {0, 10, 0}, &form);
    // The collider is on a child while the body is on the parent, so switching the form off and on
    // must take the child's shape out of the body and put it back.
    Collider& hull_col = box(hull, {2, 1, 3});
    run(0.5);
    ASSERT_LT(rb.velocity().y, -4.0f);
    EXPECT_EQ(hull_col.attached_rigidbody(), &rb);

    form.set_active(false);
    // No step runs between the switch and this query, so an inactive collider has to be gone for
    // queries at once.
    EXPECT_TRUE(physics.overlap_sphere(hull.transform().position(), 0.1f).empty());
    run(0.5);
    form.transform().set_position({5, 3, 0});
    form.set_active(true);
    EXPECT_EQ(hull_col.attached_rigidbody(), &rb);
    // The form was falling at nearly 5 when it was switched off. Coming back must not bring that
    // speed with it, and the check is exact because the velocity is reset, not damped.
    EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
    // The query runs before any step, so the body must already stand at the new place, not where
    // it was when it was switched off.
    EXPECT_EQ(physics.overlap_sphere({5, 3, 0}, 0.1f), std::vector<Ref<Collider>>{Ref<Collider>(&hull_col)});
    run(2.0);
    EXPECT_NEAR(form.transform().position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(form.transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, FrozenRotationAxesKeepABodyUpright) {
    // A box dropped half over the edge of a ledge tips over, unless its tilt
    // axes are frozen.
    SceneObject& ledge = make("Ledge", {0, -0.5f, 0});
    box(ledge, {4, 1, 4});
    std::vector<RigidBody*> bodies;
    for (bool frozen : {false, true}) {
        // The ledge ends at x = 2, and a centre at 2.3 lies beyond it, so a free box tips over the
        // edge. The two boxes are 0.8 wide and stand at z = -1 and 1, which keeps them from
        // touching.
        SceneObject& o = make(frozen ? "Frozen" : "Free", {2.3f, 1.0f, frozen ? 1.0f : -1.0f});
        box(o, {1, 1, 0.8f});
        RigidBody& rb = rigid(o);
        rb.freeze_rotation_x = frozen;
        rb.freeze_rotation_z = frozen;
        bodies.push_back(&rb);
    }
    run(1.5);
    // The angle between the body's up axis and the world's. Rounding can take the y part of a unit
    // vector slightly past 1, where acos gives NaN, so it is clamped first.
    auto tilt = [](const RigidBody& rb) { return glm::degrees(std::acos(std::clamp(rb.transform().up().y, -1.0f, 1.0f))); };
    EXPECT_GT(tilt(*bodies[0]), 20.0f);
    EXPECT_LT(tilt(*bodies[1]), 0.01f);

    // Spin given by code loses the frozen axes too; the free axis turns.
    RigidBody& frozen = *bodies[1];
    frozen.set_angular_velocity({1, 2, 3});
    EXPECT_EQ(frozen.angular_velocity(), glm::vec3(0, 2, 0));
    frozen.add_torque({4, 4, 4}, ForceMode::VelocityChange);
    // The torque adds to the spin already there, 2 + 4 = 6 about y, while its x and z parts are
    // dropped like those given to set_angular_velocity.
    EXPECT_EQ(frozen.angular_velocity(), glm::vec3(0, 6, 0));
}

// ---- Triggers and contacts ---------------------------------------------------------------

TEST_F(PhysicsTest, ATriggerSeesOneEnterPerCrossingAndPushesNothing) {
    SceneObject& zone = make("Zone", {0, 0, 0});
    box(zone, {2, 2, 2}).set_trigger(true);
    auto& zone_probe = zone.add_component<Probe>();

    SceneObject& walker = make("Walker", {-5, 0, 0});
    walker.add_component<SphereCollider>().set_radius(0.5f);
    // The walker needs a body, even a kinematic one: a static collider moved by code would not set
    // off the trigger, as the table of pairs further down shows.
    rigid(walker).is_kinematic = true;
    auto& walker_probe = walker.add_component<Probe>();

    // Across and back: two crossings, with many steps inside each time.
    for (float x : {5.0f, -5.0f}) {
        const glm::vec3 from = walker.transform().position();
        for (int i = 1; i <= 100; ++i) {
            // Each crossing covers 10 units in 100 steps of 0.1. The shapes overlap while the
            // walker is within 1 + 0.5 = 1.5 of the zone's centre, which is about 30 steps, and
            // those must still give one notification.
            walker.transform().set_position(glm::mix(from, glm::vec3(x, 0, 0), static_cast<float>(i) / 100.0f));
            engine.step(kStep);
        }
    }
    EXPECT_EQ(zone_probe.triggers, 2);
    EXPECT_EQ(walker_probe.triggers, 2);
    EXPECT_EQ(zone_probe.others, (std::vector<std::string>{"Walker", "Walker"}));
    EXPECT_EQ(walker_probe.others, (std::vector<std::string>{"Zone", "Zone"}));
    EXPECT_EQ(zone_probe.collisions + walker_probe.collisions, 0);

    // A falling body goes through at free-fall speed; switching its kind while
    // inside does not count as entering again.
    SceneObject& stone = make("Stone", {0, 3, 0});
    box(stone, glm::vec3(0.5f));
    RigidBody& rb = rigid(stone);
    run(1.0);
    // After 50 steps the speed is exactly that of free fall, so the zone neither slowed nor held
    // the stone.
    EXPECT_NEAR(rb.velocity().y, -9.81f, 1e-3f);
    EXPECT_EQ(zone_probe.triggers, 3);

    SceneObject& rester = make("Rester", {0, 0.5f, 0});
    box(rester, glm::vec3(0.5f));
    RigidBody& rester_rb = rigid(rester);
    rester_rb.use_gravity = false;
    run(0.2);
    // The rester starts inside the zone and has no gravity. Appearing inside counts as one entry,
    // which takes the total from 3 to 4.
    EXPECT_EQ(zone_probe.triggers, 4);
    rester_rb.set_kinematic(true);
    run(0.2);
    rester_rb.set_kinematic(false);
    run(0.2);
    EXPECT_EQ(zone_probe.triggers, 4);
}

enum class Kind { Static, Kinematic, Dynamic };

// The probe is on the stander, so both counts are what that side hears. The mover is the one that
// travels, whatever its kind.
struct PairCase {
    const char* name;
    Kind mover;
    bool mover_trigger;
    Kind stander;
    bool stander_trigger;
    int collisions;  // seen by the stander
    int triggers;
};

// The table fixes two rules. Two solid colliders notify when at least one body is dynamic, so
// kinematic against static stays silent. With a trigger in the pair, a kinematic body is enough,
// but two static colliders stay silent even when code moves one of them.
TEST_F(PhysicsTest, OnlyPairsWithSomethingMovingNotify) {
    const std::vector<PairCase> cases = {
        {"static moved by code, static", Kind::Static, false, Kind::Static, false, 0, 0},
        {"kinematic, static", Kind::Kinematic, false, Kind::Static, false, 0, 0},
        {"dynamic, static", Kind::Dynamic, false, Kind::Static, false, 1, 0},
        {"dynamic, kinematic", Kind::Dynamic, false, Kind::Kinematic, false, 1, 0},
        {"kinematic, kinematic", Kind::Kinematic, false, Kind::Kinematic, false, 0, 0},
        {"kinematic, dynamic", Kind::Kinematic, false, Kind::Dynamic, false, 1, 0},
        {"static moved by code, static trigger", Kind::Static, false, Kind::Static, true, 0, 0},
        {"kinematic, static trigger", Kind::Kinematic, false, Kind::Static, true, 0, 1},
        {"dynamic, static trigger", Kind::Dynamic, false, Kind::Static, true, 0, 1},
        {"kinematic trigger, static", Kind::Kinematic, true, Kind::Static, false, 0, 1},
        {"kinematic trigger, dynamic", Kind::Kinematic, true, Kind::Dynamic, false, 0, 1},
    };
    auto setup = [this](const std::string& name, glm::vec3 at, Kind kind, bool trigger) -> SceneObject& {
        SceneObject& o = make(name, at);
        box(o).set_trigger(trigger);
        if (kind != Kind::Static) {
            RigidBody& rb = rigid(o);
            rb.use_gravity = false;
            rb.is_kinematic = kind == Kind::Kinematic;
        }
        return o;
    };
    float z = 0.0f;
    std::vector<Probe*> probes;
    std::vector<SceneObject*> movers;
    for (const auto& c : cases) {
        SceneObject& s = setup(std::string("stander ") + c.name, {0, 10, z}, c.stander, c.stander_trigger);
        probes.push_back(&s.add_component<Probe>());
        SceneObject& m = setup(std::string("mover ") + c.name, {-4, 10, z}, c.mover, c.mover_trigger);
        // A dynamic mover gets a speed of 4 and covers 4 units in the 50 steps; the others are
        // moved by code 0.08 a step, also 4 units. Either way the mover goes from -4 towards 0 and
        // meets the stander about three quarters of the way.
        if (c.mover == Kind::Dynamic) m.get_component<RigidBody>()->set_velocity({4, 0, 0});
        movers.push_back(&m);
        // Each row has its own lane 10 units apart, so unit boxes of different rows cannot meet
        // and change each other's counts.
        z += 10.0f;
    }
    for (int i = 0; i < 50; ++i) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            if (cases[k].mover != Kind::Dynamic) movers[k]->transform().translate({0.08f, 0, 0}, Space::World);
        }
        engine.step(kStep);
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
        EXPECT_EQ(probes[k]->collisions, cases[k].collisions) << cases[k].name;
        EXPECT_EQ(probes[k]->triggers, cases[k].triggers) << cases[k].name;
    }
}

// Covers who is told about a contact when a body's collider sits on a child: the body's object and
// the collider's object each hear it, once per enabled component. A disabled component on the same
// object hears nothing.
TEST_F(PhysicsTest, AContactReachesEveryComponentOfBothObjectsWithTheOtherSide) {
    SceneObject& floor = ground("Floor");
    auto& floor_a = floor.add_component<Probe>();
    auto& floor_b = floor.add_component<Probe>();
    auto& floor_off = floor.add_component<Probe>();
    floor_off.set_enabled(false);

    // The rigid body is on the crate, its collider on a child.
    SceneObject& crate = make("Crate", {0, 3.5f, 0});
    RigidBody& rb = rigid(crate);
    auto& crate_a = crate.add_component<Probe>();
    auto& crate_b = crate.add_component<Probe>();
    SceneObject& shell = make("Shell", {0, 3.5f, 0}, &crate);
    box(shell);
    auto& shell_probe = shell.add_component<Probe>();

    run(2.0);
    for (Probe* p : {&floor_a, &floor_b, &crate_a, &crate_b, &shell_probe}) EXPECT_EQ(p->collisions, 1);
    EXPECT_EQ(floor_off.collisions, 0);

    // The floor hears of the crate (the body's object) and of the shell's collider.
    EXPECT_EQ(floor_a.last.other.get(), &crate);
    // `other` names the object that carries the body, while `collider` names the part that was
    // hit. They differ here because the shell's collider belongs to the crate's body.
    EXPECT_EQ(&floor_a.last.collider.get()->object(), &shell);
    EXPECT_EQ(crate_a.last.other.get(), &floor);
    EXPECT_EQ(&crate_a.last.collider.get()->object(), &floor);
    // Normals point toward the receiver; the relative velocity is the impact speed.
    const float impact = std::sqrt(2.0f * 9.81f * 3.0f);
    EXPECT_NEAR(crate_a.last.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(floor_a.last.normal.y, -1.0f, 1e-3f);
    // The relative velocity is the other side's minus the receiver's. The crate falls, so it sees
    // the floor coming up at +7.67, and the floor sees the crate coming at -7.67. The tolerance of
    // 0.25 covers the speed gained in one step, about 0.2.
    EXPECT_NEAR(crate_a.last.relative_velocity.y, impact, 0.25f);
    EXPECT_NEAR(floor_a.last.relative_velocity.y, -impact, 0.25f);
    EXPECT_NEAR(crate_a.last.point.y, 0.0f, 0.05f);
    EXPECT_TRUE(rb.is_sleeping() || glm::length(rb.velocity()) < 0.1f);
}

// One thing a contact handler may do to the scene while the world is still handing out the
// notifications of that step.
struct HandlerCase {
    const char* name;
    std::function<void(Engine&, Probe& self, Component& other)> act;
    bool rest_hears;  // the box's later component still hears the contact
    bool tile_hears;  // the other side hears it
};

// The expectations show the difference between destroying and switching off. A destroyed object or
// component still takes part until the current contact has been handed out, so its other listeners
// hear it. set_active(false) works at once and silences the components of that object that have
// not been told yet.
TEST_F(PhysicsTest, HandlersMayDestroyOrSwitchOffEitherObject) {
    const std::vector<HandlerCase> cases = {
        {"destroy own object", [](Engine& e, Probe& self, Component&) { e.destroy(self.object()); }, true, true},
        {"destroy the other object", [](Engine& e, Probe&, Component& other) { e.destroy(other.object()); }, true, true},
        {"switch the other object off", [](Engine&, Probe&, Component& other) { other.object().set_active(false); },
         true, false},
        {"switch own object off", [](Engine&, Probe& self, Component&) { self.object().set_active(false); }, false,
         true},
        {"remove the other collider", [](Engine& e, Probe&, Component& other) { e.destroy(other); }, true, true},
        {"remove own body", [](Engine& e, Probe& self, Component&) { e.destroy(*self.get_component<RigidBody>()); },
         true, true},
        {"spawn a falling body",
         [](Engine& e, Probe& self, Component&) {
             // The new body appears 5 units along z, clear of the tile, which reaches 2, so it
             // falls past without adding a contact to the journal. The point is that a body can be
             // created while contacts are being reported.
             SceneObject& o = e.create_object("Debris");
             o.transform().set_position(self.transform().position() + glm::vec3(0, 2, 5));
             o.add_component<BoxCollider>();
             o.add_component<RigidBody>().add_force({0, 5, 0}, ForceMode::Impulse);
         },
         true, true},
    };
    std::vector<std::shared_ptr<std::vector<std::string>>> journals;
    float x = -30.0f;
    for (const auto& c : cases) {
        // The tile and the box write to the same list, so it gives the order across both objects.
        // Shared ownership keeps it readable after the probes have been destroyed.
        auto journal = std::make_shared<std::vector<std::string>>();
        journals.push_back(journal);
        SceneObject& tile = make(std::string("tile ") + c.name, {x, -0.5f, 0});
        box(tile, {4, 1, 4});
        Probe& tile_probe = tile.add_component<Probe>();
        tile_probe.label = "tile";
        tile_probe.journal = journal;
        // The acting probe comes first on the box, a plain one after it.
        SceneObject& o = make(c.name, {x, 2, 0});
        box(o);
        rigid(o);
        Probe& actor = o.add_component<Probe>();
        actor.label = "actor";
        actor.journal = journal;
        // The action is copied into the lambda, so the probe does not depend on the loop's
        // variables when the contact comes later.
        actor.react = [&e = engine, act = c.act](Probe& self, Component& other) { act(e, self, other); };
        Probe& rest = o.add_component<Probe>();
        rest.label = "rest";
        rest.journal = journal;
        x += 10.0f;
    }
    run(3.0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string box_name = cases[i].name;
        const std::string tile_name = "tile " + box_name;
        // Every component still on hears the contact that began, even once
        // the first handler destroyed or hid something; each pair is heard once.
        std::vector<std::string> expected = {"actor hit " + tile_name};
        if (cases[i].rest_hears) expected.push_back("rest hit " + tile_name);
        if (cases[i].tile_hears) expected.push_back("tile hit " + box_name);
        EXPECT_EQ(*journals[i], expected) << box_name;
    }
    EXPECT_EQ(engine.find("destroy own object"), nullptr);
    EXPECT_EQ(engine.find("tile destroy the other object"), nullptr);
    EXPECT_NE(engine.find("Debris"), nullptr);
    // Three seconds are 150 steps; destroying, hiding and spawning inside the handlers did not
    // stop or repeat any.
    EXPECT_EQ(physics.steps(), 150u);
}

// A contact list gathered in one step can name an object that an earlier handler has destroyed. A
// pair whose handing out has begun is finished for both sides, but a later pair with that object
// is dropped.
TEST_F(PhysicsTest, APairWhoseObjectAnEarlierHandlerDestroyedIsNotReported) {
    // A wide rocket lands on two floor tiles in the same step and removes
    // itself on the first hit: the second tile never hears of it.
    auto journal = std::make_shared<std::vector<std::string>>();
    for (const char* name : {"Left", "Right"}) {
        SceneObject& tile = make(name, {name[0] == 'L' ? -1.0f : 1.0f, -0.5f, 0});
        box(tile, {2, 1, 4});
        Probe& p = tile.add_component<Probe>();
        p.label = name;
        p.journal = journal;
    }
    SceneObject& rocket = make("Rocket", {0, 1, 0});
    // At 3 wide the rocket spans -1.5 to 1.5 and comes down flat on both tiles, which meet at x =
    // 0.
    box(rocket, {3, 0.2f, 1});
    rigid(rocket);
    Probe& goes_off = rocket.add_component<Probe>();
    goes_off.label = "Rocket";
    goes_off.journal = journal;
    goes_off.react = [this](Probe& self, Component&) { engine.destroy(self.object()); };

    run(1.0);
    // One pair gives two lines, the rocket's and the tile's. Reporting the second tile as well
    // would make the list longer.
    ASSERT_EQ(journal->size(), 2u);
    EXPECT_EQ(journal->at(0).rfind("Rocket hit ", 0), 0u);
    // "Rocket hit " is 11 characters long, so the rest is the tile's name. It is read from the
    // journal because the test does not fix which tile is reported first.
    const std::string tile = journal->at(0).substr(11);
    EXPECT_EQ(journal->at(1), tile + " hit Rocket");
    EXPECT_EQ(engine.find("Rocket"), nullptr);
}

// ---- Layers ------------------------------------------------------------------------------

class PhysicsLayerTest : public PhysicsTest {
protected:
    PhysicsLayerTest() : PhysicsTest(std::filesystem::path(ISH_TEST_DATA) / "engine/data/physics/layers") {}
};

TEST_F(PhysicsLayerTest, TheCollisionMatrixComesFromTheAssetsAndLayersMayChange) {
    // The test assets switch off layers 2 against 5.
    EXPECT_FALSE(physics.layers().collides(2, 5));
    // Asked in the other order: the matrix is symmetric, so a pair listed once counts for both
    // sides.
    EXPECT_FALSE(physics.layers().collides(5, 2));
    EXPECT_TRUE(physics.layers().collides(2, 2));
    EXPECT_NEAR(physics.gravity().y, -9.81f, 1e-6f);

    SceneObject& floor5 = ground("Floor5");
    // The layer is set after the collider was added, so it must still take effect on the floor's
    // existing collider.
    floor5.set_layer(5);
    SceneObject& on2 = make("On2", {0, 2, 0});
    on2.set_layer(2);
    box(on2);
    rigid(on2);
    SceneObject& on0 = make("On0", {3, 2, 0});
    box(on0);
    rigid(on0);
    auto& probe = floor5.add_component<Probe>();
    run(2.0);
    EXPECT_LT(on2.transform().position().y, -5.0f);
    EXPECT_NEAR(on0.transform().position().y, 0.5f, 0.03f);
    EXPECT_EQ(probe.others, std::vector<std::string>{"On0"});

    // The resting body moves to layer 2 and falls through the floor.
    ASSERT_TRUE(on0.get_component<RigidBody>()->is_sleeping());
    // The body is known to be asleep here. The layer change must wake it and drop the contact it
    // rests on, or it would stay hanging on a floor it no longer collides with.
    on0.set_layer(2);
    run(1.0);
    EXPECT_LT(on0.transform().position().y, -1.0f);

    // Switching the pair back on at run time.
    SceneObject& late = make("Late", {6, 2, 0});
    late.set_layer(2);
    box(late);
    rigid(late);
    // The body was created while the pair was still off, so the change has to apply to bodies
    // already in the world, not just to later ones.
    physics.set_layer_collision(2, 5, true);
    run(2.0);
    EXPECT_NEAR(late.transform().position().y, 0.5f, 0.03f);
}

// A broken settings text and the full message expected for it. After the file name, the message
// gives the path to the faulty value, such as /gravity/1 for the second number of the array.
struct BadSettings {
    const char* json;
    const char* message;
};

TEST(PhysicsSettingsTest, BadSettingsFilesAreRefusedWithTheirPlace) {
    const std::vector<BadSettings> cases = {
        {R"({"gravty": [0, -9.81, 0]})", "p.json: /gravty: unknown key \"gravty\""},
        {R"({"gravity": [0, -9.81]})", "p.json: /gravity: expected an array of 3 numbers"},
        {R"({"gravity": [0, "down", 0]})", "p.json: /gravity/1: expected a number"},
        {R"({"sleep": {"linear": -1}})", "p.json: /sleep/linear: must be at least 0"},
        {R"({"collision_matrix": {"off": [[2, 40]]}})", "p.json: /collision_matrix/off/0/1: layer 40 is not in 0..31"},
        {R"({"collision_matrix": {"off": [[2]]}})", "p.json: /collision_matrix/off/0: expected a pair of layers [a, b]"},
        {R"({"collision_matrix": {"default": 1}})", "p.json: /collision_matrix/default: expected true or false"},
        {R"([1])", "p.json: /: expected an object at the top of the file"},
    };
    for (const auto& c : cases) {
        try {
            (void)parse_physics_settings(nlohmann::json::parse(c.json), "p.json");
            // Reached when the parser accepts a bad text. ADD_FAILURE does not end the test, so
            // the remaining texts are still tried.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const PhysicsSettingsError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.json;
        }
    }
    // A matrix that starts from "nothing collides" and lists what does.
    const PhysicsSettings s =
        parse_physics_settings(nlohmann::json::parse(R"({"collision_matrix": {"default": false, "on": [[1, 4]]}})"), "p");
    EXPECT_TRUE(s.layers.collides(4, 1));
    EXPECT_FALSE(s.layers.collides(1, 1));
    // Checks the whole mask, not one pair: with the default set to false, layer 1 has just bit 4
    // set, which is 16. The pair was listed as [1, 4] and the checks above find it as (4, 1) too.
    EXPECT_EQ(s.layers.mask_of(1), 1u << 4);
}

TEST(PhysicsSettingsTest, ADamagedFileIsReportedAndTheWorldRunsWithDefaults) {
    const ish::testing::TempDir temp("ish-physics-damaged");
    const auto& dir = temp.path();
    {
        // The inner block closes the stream, and so writes the text to disk, before the engine
        // below reads the file. The text lacks its last two closing braces, which makes it invalid
        // JSON.
        std::ofstream out(dir / "physics.json");
        out << R"({"gravity": [0, -9.81, 0], "collision_matrix": {"off": [[1, 2]])";
    }
    // Must come before the engine, which reads the settings and logs the error while it is being
    // constructed.
    LogCapture log;
    Engine engine(config_with_assets(dir));
    PhysicsWorld& physics = PhysicsWorld::current();
    EXPECT_TRUE(log.contains_substring((dir / "physics.json").string() + ": parse error at line 1"));
    EXPECT_TRUE(log.contains_substring("physics runs with its default settings"));
    // The damaged text had switched off layers 1 and 2 before it broke off. That they still
    // collide shows that no part of such a file is applied.
    EXPECT_TRUE(physics.layers().collides(1, 2));
    EXPECT_NEAR(physics.gravity().y, -9.81f, 1e-6f);
}

// ---- Queries -------------------------------------------------------------------------------

TEST_F(PhysicsTest, OverlapSphereFindsCollidersOnTheMaskedLayersOnly) {
    std::vector<Collider*> made;
    for (int layer = 0; layer < 6; ++layer) {
        // Six boxes, one for each layer from 0 to 5, stand in a row from x = -2.5 to 2.5, well
        // inside the radius of 4 used below.
        SceneObject& o = make("L" + std::to_string(layer), {static_cast<float>(layer) - 2.5f, 0, 0});
        o.set_layer(layer);
        made.push_back(&box(o, glm::vec3(0.5f)));
    }
    SceneObject& far3 = make("Far3", {0, 0, 9});
    far3.set_layer(3);
    box(far3, glm::vec3(0.5f));
    // A rigid body's part on a child reports the child's own layer.
    SceneObject& carrier = make("Carrier", {0, 0, -2});
    carrier.set_layer(1);
    rigid(carrier).use_gravity = false;
    SceneObject& part = make("Part3", {0, 0, -2}, &carrier);
    part.set_layer(3);
    box(part, glm::vec3(0.5f));
    SceneObject& zone = make("Zone0", {0, 2, 0});
    box(zone, glm::vec3(0.5f)).set_trigger(true);

    // Sorted by name, so the checks do not depend on the order in which the world returns its
    // results.
    auto names = [](const std::vector<Ref<Collider>>& cs) {
        std::vector<std::string> out;
        for (const Ref<Collider>& c : cs) out.push_back(c->object().name);
        std::sort(out.begin(), out.end());
        return out;
    };
    // Queries see bodies added this frame, before any step.
    EXPECT_EQ(names(physics.overlap_sphere({0, 0, 0}, 4.0f, 9)), (std::vector<std::string>{"L0", "L3", "Part3", "Zone0"}));
    // The mask 9 is 1 + 8, the bits of layers 0 and 3. Part3 is found although its body's object
    // is on layer 1, because the collider's own object decides. The last argument leaves out
    // triggers, and with them Zone0.
    EXPECT_EQ(names(physics.overlap_sphere({0, 0, 0}, 4.0f, 9, false)), (std::vector<std::string>{"L0", "L3", "Part3"}));
    // The six boxes in the row, Part3 and the trigger Zone0 make 8. Far3 is 9 units away and stays
    // out.
    EXPECT_EQ(physics.overlap_sphere({0, 0, 0}, 4.0f).size(), 8u);
    EXPECT_EQ(physics.overlap_sphere({0, 0, 0}, 4.0f)[0]->attached_rigidbody(), nullptr);
    // The sphere is exact: a box whose face is 0.05 beyond the radius is out.
    EXPECT_EQ(names(physics.overlap_sphere({-2.5f, 0, 3.3f}, 3.0f, 1)), std::vector<std::string>{});
    // The box reaches 0.25 from its centre, so its near face is 3.2 - 0.25 = 2.95 away and inside
    // the radius of 3. From 3.3 it is 3.05 away. A test against a loose bounding box could take
    // both.
    EXPECT_EQ(names(physics.overlap_sphere({-2.5f, 0, 3.2f}, 3.0f, 1)), std::vector<std::string>{"L0"});
    const auto carried = physics.overlap_sphere({0, 0, -2}, 0.1f);
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0]->attached_rigidbody(), carrier.get_component<RigidBody>());
    // The results are handles: one whose collider went reads as empty.
    engine.destroy(carrier);
    // Destruction is completed by the step, so the handle is checked after it. The list keeps its
    // one entry, but that entry no longer leads to a collider.
    engine.step(kStep);
    EXPECT_TRUE(carried[0].empty());
}

TEST_F(PhysicsTest, ARayFindsTheTopOfAVastGroundWhereItIsFromAnyHeight) {
    // The cities' ground: a box 8000 units across whose top is at y = 0.
    box(make("Ground", {0, -1, 0}), {8000, 2, 8000});
    for (const float height : {0.5f, 1.8f, 3.0f, 10.0f, 60.0f}) {
        for (const glm::vec3 at : {glm::vec3(0, 0, 8), glm::vec3(-311.5f, 0, 127.25f)}) {
            // The reach of 200 exceeds the greatest height of 60, so a miss would come from the
            // precision of the cast against so large a box, not from its length.
            const auto hit = physics.raycast(at + glm::vec3(0, height, 0), {0, -1, 0}, 200.0f, kAllLayers, false);
            ASSERT_TRUE(hit.has_value()) << "from " << height << " up";
            EXPECT_NEAR(hit->point.y, 0.0f, 0.01f) << "from " << height << " up";
            EXPECT_NEAR(hit->distance, height, 0.01f) << "from " << height << " up";
            EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
        }
    }
    // A turned box (and one part of a turned compound) is met on the face the ray enters.
    SceneObject& turned = make("Turned", {0, 20, 0});
    turned.transform().set_rotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    box(turned, {2, 2, 2});
    const auto hit = physics.raycast({-10, 20, 0}, {1, 0, 0}, 50.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->object().name, "Turned");
    EXPECT_NEAR(hit->distance, 10.0f - std::sqrt(2.0f), 1e-3f) << "its corner points at the ray";
    // The faces beside that corner are turned by 45°, so their normals have x = -0.707. A normal
    // of -1 would also pass; the bound rules out the top or a face pointing away.
    EXPECT_LT(hit->normal.x, -0.7f);
    // From inside a box a ray does not meet it.
    EXPECT_FALSE(physics.raycast({0, 20, 0}, {1, 0, 0}, 0.5f).has_value());
}

// One ray and its expected result. As the rays that hit start at the origin and run along +x,
// `distance` also serves as the expected x of the hit point.
struct RayCase {
    const char* name;
    glm::vec3 origin, direction;
    float max_distance;
    uint32_t mask;
    bool triggers;
    const char* hit;  // nullptr: no hit
    float distance;
};

// The near faces stand half a unit before the centres, at 1.5, 4.5 and 9.5. The direction (2, 0,
// 0) still gives 1.5, so its length does not scale the distance, and a zero direction counts as no
// hit instead of failing.
TEST_F(PhysicsTest, RaycastFindsTheNearestColliderItMayHit) {
    SceneObject& near1 = make("Near", {5, 0, 0});
    near1.set_layer(1);
    box(near1);
    SceneObject& far2 = make("Far", {10, 0, 0});
    far2.set_layer(2);
    box(far2);
    SceneObject& veil = make("Veil", {2, 0, 0});
    box(veil).set_trigger(true);
    const std::vector<RayCase> cases = {
        {"nearest", {0, 0, 0}, {1, 0, 0}, 100, kAllLayers, false, "Near", 4.5f},
        {"trigger counts when asked", {0, 0, 0}, {2, 0, 0}, 100, kAllLayers, true, "Veil", 1.5f},
        {"mask skips the near one", {0, 0, 0}, {1, 0, 0}, 100, 1u << 2, false, "Far", 9.5f},
        {"too short", {0, 0, 0}, {1, 0, 0}, 4.0f, kAllLayers, false, nullptr, 0},
        {"wrong way", {0, 0, 0}, {-1, 0, 0}, 100, kAllLayers, true, nullptr, 0},
        {"no direction", {0, 0, 0}, {0, 0, 0}, 100, kAllLayers, true, nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto hit = physics.raycast(c.origin, c.direction, c.max_distance, c.mask, c.triggers);
        if (c.hit == nullptr) {
            EXPECT_FALSE(hit.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(hit.has_value()) << c.name;
        EXPECT_EQ(hit->collider->object().name, c.hit) << c.name;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.name;
        EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f) << c.name;
        EXPECT_NEAR(hit->point.x, c.distance, 1e-3f) << c.name;
    }
}

TEST_F(PhysicsTest, AnExplosionWithLiftThrowsNearbyBodiesUpAndAwayAndNoneBeyondItsRadius) {
    struct Target {
        glm::vec3 at;
        RigidBody* rb = nullptr;
    };
    // The distances are 3, 6, 8, 12 and 10.5, so with a radius of 10 three bodies are thrown and
    // two must be left exactly at rest.
    std::vector<Target> targets = {{{3, 0, 0}}, {{0, 0, -6}}, {{-8, 0, 0}}, {{12, 0, 0}}, {{0, 0, 10.5f}}};
    for (auto& t : targets) {
        SceneObject& o = make("T", t.at);
        box(o, glm::vec3(0.5f));
        t.rb = &rigid(o);
        t.rb->use_gravity = false;
    }
    SceneObject& wall = make("Wall", {0, 0, 3});
    box(wall);
    RigidBody& wall_rb = rigid(wall);
    // A kinematic body stands well within the radius, at a distance of 3, and must not take up any
    // speed from the force.
    wall_rb.is_kinematic = true;

    const glm::vec3 centre{0, 0, 0};
    for (auto& t : targets) t.rb->add_explosion_force(1000.0f, centre, 10.0f, 3.0f);
    wall_rb.add_explosion_force(1000.0f, centre, 10.0f, 3.0f);
    // A force in the default mode becomes a change of speed over a step, so the velocities can be
    // read only after this one.
    engine.step(kStep);

    // Force mode: Δv = F (1 - d/r) / m × one step, aimed from 3 units below the centre.
    for (const auto& t : targets) {
        const float d = glm::length(t.at - centre);
        const glm::vec3 v = t.rb->velocity();
        if (d > 10.0f) {
            EXPECT_EQ(v, glm::vec3(0.0f)) << d;
            continue;
        }
        const glm::vec3 dir = glm::normalize(t.at - glm::vec3(0, -3, 0));
        // At d = 3 the speed is 1000 × 0.7 × 0.02 = 14 with a mass of 1. The strength uses the
        // distance to the real centre, while the direction comes from the point 3 below it; that
        // is what lifts a body level with the explosion.
        const glm::vec3 expected = dir * (1000.0f * (1.0f - d / 10.0f) * 0.02f);
        EXPECT_NEAR(glm::length(v - expected), 0.0f, 1e-2f) << d;
        EXPECT_GT(v.y, 0.0f) << d;
        EXPECT_GT(glm::dot(glm::vec3(v.x, 0, v.z), t.at), 0.0f) << d;
    }
    EXPECT_GT(glm::length(targets[0].rb->velocity()), glm::length(targets[1].rb->velocity()));
    EXPECT_EQ(wall_rb.velocity(), glm::vec3(0.0f));

    // Without lift a body level with the centre goes straight out.
    SceneObject& level = make("Level", {30, 0, 0});
    box(level, glm::vec3(0.5f));
    RigidBody& level_rb = rigid(level);
    level_rb.add_explosion_force(1000.0f, {28, 0, 0}, 10.0f, 0.0f, ForceMode::Impulse);
    EXPECT_NEAR(level_rb.velocity().y, 0.0f, 1e-4f);
    // An impulse is not multiplied by the step time and is applied at once, so no step is needed.
    // The body is 2 from the centre: 1000 × (1 - 2 / 10) = 800.
    EXPECT_NEAR(level_rb.velocity().x, 800.0f, 1e-2f);
}

// ---- Ignored pairs -------------------------------------------------------------------------

struct IgnoreCase {
    const char* name;
    bool ignore_front;
    bool ignore_back;
    const char* first_hit;
};

// Ignoring works on pairs of colliders, not of bodies. Both parts belong to one owner, yet
// ignoring the front must leave the back solid for the same shot.
TEST_F(PhysicsTest, AnIgnoredPairPassesThroughWhileOtherPartsStillCollide) {
    // The owner is one kinematic body of two parts; the projectile starts
    // inside the front part and flies through both toward a target.
    const std::vector<IgnoreCase> cases = {
        {"nothing ignored", false, false, "Front"},
        {"front ignored", true, false, "Back"},
        {"both ignored", true, true, "Target"},
    };
    float z = 0.0f;
    std::vector<Probe*> probes;
    for (const auto& c : cases) {
        SceneObject& owner = make("Owner", {0, 0, z});
        rigid(owner).is_kinematic = true;
        SceneObject& front = make("Front", {0, 0, z}, &owner);
        Collider& front_col = box(front);
        SceneObject& back = make("Back", {3, 0, z}, &owner);
        Collider& back_col = box(back);
        SceneObject& target = make("Target", {6, 0, z});
        box(target);

        SceneObject& shot = make("Shot", {0, 0, z});
        Collider& shot_col = shot.add_component<SphereCollider>();
        static_cast<SphereCollider&>(shot_col).set_radius(0.2f);
        RigidBody& rb = rigid(shot, 0.1f);
        rb.use_gravity = false;
        // At 10 units per second the shot covers 10 units in the second simulated, enough to reach
        // the target at 6 when neither part stops it.
        rb.set_velocity({10, 0, 0});
        if (c.ignore_front) physics.ignore_collision(shot_col, front_col);
        // The arguments are in the opposite order to the line above, and is_ignoring below swaps
        // them again: the pair has no first or second side.
        if (c.ignore_back) physics.ignore_collision(back_col, shot_col);
        EXPECT_EQ(physics.is_ignoring(front_col, shot_col), c.ignore_front);
        probes.push_back(&shot.add_component<Probe>());
        z += 10.0f;
    }
    run(1.0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_FALSE(probes[i]->others.empty()) << cases[i].name;
        // Only the first contact is compared, since the shot may bounce off and touch something
        // else afterwards.
        EXPECT_EQ(probes[i]->others.front(), cases[i].first_hit) << cases[i].name;
    }
}

TEST_F(PhysicsTest, IgnoringCanBeUndoneAndEndsWithTheCollider) {
    ground();
    SceneObject& crate = make("Crate", {0, 0.5f, 0});
    Collider& crate_col = box(crate);
    rigid(crate);
    Collider& floor_col = *engine.find("Ground")->get_component<Collider>();
    run(1.0);
    ASSERT_NEAR(crate.transform().position().y, 0.5f, 0.03f);

    // Ignoring a pair that already touches drops the contact at once.
    physics.ignore_collision(crate_col, floor_col);
    // The crate was at rest on the floor, so this works only if the contact they already had is
    // removed and the crate is awake to fall.
    run(0.5);
    EXPECT_LT(crate.transform().position().y, -0.2f);
    physics.ignore_collision(crate_col, floor_col, false);
    EXPECT_FALSE(physics.is_ignoring(crate_col, floor_col));

    SceneObject& other = make("Other", {5, 5, 0});
    Collider& other_col = box(other);
    physics.ignore_collision(other_col, floor_col);
    engine.destroy(other);
    // The step completes the destruction while the pair is still being ignored, so the entry for
    // it has to go with the collider.
    engine.step(kStep);
    // A collider in the same slot later is a different collider.
    SceneObject& again = make("Again", {5, 3, 0});
    Collider& again_col = box(again);
    rigid(again);
    // The new collider may take the place in memory or in the tables that the destroyed one had.
    // An entry left behind would make this crate fall through the floor.
    EXPECT_FALSE(physics.is_ignoring(again_col, floor_col));
    run(2.0);
    EXPECT_NEAR(again.transform().position().y, 0.5f, 0.03f);
}

// ---- Bodies added at run time ------------------------------------------------------------

TEST_F(PhysicsTest, ABodyAddedAtRunTimeTakesAnImpulseAtOnce) {
    ground();
    SceneObject& lamp = make("Lamp", {0, 0.5f, 0});
    box(lamp);
    run(0.5);
    EXPECT_NEAR(lamp.transform().position().y, 0.5f, 1e-6f);  // static: stays

    // The lamp has been a static collider for half a second; adding the component must turn what
    // exists into a dynamic body at its current place.
    RigidBody& rb = rigid(lamp, 2.0f);
    rb.add_force({4, 20, 0}, ForceMode::Impulse);
    // Read before any step: the impulse divided by the mass of 2 gives 20 / 2 = 10 up and 4 / 2 =
    // 2 along x.
    EXPECT_NEAR(rb.velocity().y, 10.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-4f);
    run(0.5);
    EXPECT_GT(lamp.transform().position().y, 3.0f);
    EXPECT_GT(lamp.transform().position().x, 0.9f);

    // Removing the body leaves a static collider where the object is.
    engine.destroy(rb);
    // Gives the removal time to complete before the position is taken. The second run then has to
    // leave it exactly unchanged, although the lamp is in the air.
    run(0.5);
    const glm::vec3 left_at = lamp.transform().position();
    run(0.5);
    EXPECT_EQ(lamp.transform().position(), left_at);
}

// Goes through the tree from the root while it is being taken apart: when the wreck gets its body,
// the door and the wheel are still below it, and each then leaves to become a body of its own. The
// world places and the separate impulses must survive this.
TEST_F(PhysicsTest, AWreckBlownApartFliesInPiecesFromWhereEachPieceWas) {
    SceneObject& wreck = make("Wreck", {10, 2, 0});
    wreck.transform().set_rotation(quat_from_euler({0, 30, 0}));
    box(wreck, {2, 1, 4});
    SceneObject& door = make("Door", {11, 2, 1}, &wreck);
    box(door, {0.2f, 1, 1});
    SceneObject& wheel = make("Wheel", {11, 1.5f, 2}, &door);
    wheel.add_component<SphereCollider>().set_radius(0.4f);

    // Every transform of the tree, root first: detach, add a body, push.
    std::vector<SceneObject*> pieces = {&wreck, &door, &wheel};
    std::vector<glm::vec3> before;
    // Recorded for the whole tree before the first piece is detached, so a piece moved by an
    // earlier one's change would show up as a difference.
    for (SceneObject* p : pieces) before.push_back(p->transform().position());
    for (SceneObject* p : pieces) {
        p->transform().set_parent(nullptr);
        RigidBody& rb = p->add_component<RigidBody>();
        rb.add_force({1, 20, -1}, ForceMode::Impulse);
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_NEAR(glm::length(pieces[i]->transform().position() - before[i]), 0.0f, 1e-4f) << pieces[i]->name;
        EXPECT_NEAR(pieces[i]->get_component<RigidBody>()->velocity().y, 20.0f, 1e-3f) << pieces[i]->name;
    }
    run(0.5);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const glm::vec3 moved = pieces[i]->transform().position() - before[i];
        // In free flight a piece rises 20 × 0.5 less 1.275, about 8.7, so the bound of 5 leaves
        // room for the pieces to knock against one another.
        EXPECT_GT(moved.y, 5.0f) << pieces[i]->name;
    }
}

// ---- Merged colliders and scene files --------------------------------------------------------

TEST_F(PhysicsTest, AMergedCityIsOneBodyThatStillReportsItsBlocks) {
    SceneObject& city = make("City", {0, 0, 0});
    city.add_component<MergedCollider>();
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            SceneObject& block = make("Block " + std::to_string(i) + "," + std::to_string(j),
                                      {static_cast<float>(i) * 2.0f, -0.5f, static_cast<float>(j) * 2.0f}, &city);
            // The blocks are 2 wide and 2 apart, so they join into a gapless floor from -1 to 19
            // with its top at zero.
            box(block, {2, 1, 2});
        }
    }
    SceneObject& crate = make("Crate", {4, 3, 4});
    box(crate);
    rigid(crate);
    auto& probe = crate.add_component<Probe>();
    run(2.0);
    // The hundred blocks make up one body and the crate is the second.
    EXPECT_EQ(physics.body_count(), 2u);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    // The crate comes down at (4, 4), the centre of the block with indices 2 and 2. Although the
    // city is one body, the contact names the block that was hit and not "City".
    EXPECT_EQ(probe.others, std::vector<std::string>{"Block 2,2"});
    const auto found = physics.overlap_sphere({8, -0.5f, 8}, 0.5f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->object().name, "Block 4,4");
    // Block 6 covers 11 to 13 on each axis, so a ray down at 12.2 must report "Block 6,6".
    const auto hit = physics.raycast({12.2f, 5, 12.2f}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->object().name, "Block 6,6");

    // A block switched off leaves a hole; a block added below the city joins it.
    engine.find("Block 2,2")->set_active(false);
    run(1.0);
    // The hole is 2 wide and the crate 1, so it drops through once the block's shape has left the
    // merged body. The crate was resting there, so it must also be woken.
    EXPECT_LT(crate.transform().position().y, -1.0f);
    SceneObject& extra = make("Extra", {30, -0.5f, 30}, &city);
    box(extra, {2, 1, 2});
    SceneObject& ball = make("Ball", {30, 2, 30});
    ball.add_component<SphereCollider>();
    rigid(ball);
    run(2.0);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
    // City, crate and ball. The extra block joined the merged body that was already there instead
    // of adding a fourth.
    EXPECT_EQ(physics.body_count(), 3u);
}

TEST_F(PhysicsTest, SceneFilesDeclareBodiesAndCollidersWithTheirFields) {
    const auto doc = nlohmann::json::parse(R"({"objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "Hover", "position": [0, 3, 0], "layer": 3, "components": [
         {"type": "RigidBody", "mass": 2.5, "use_gravity": false, "drag": 0.5},
         {"type": "SphereCollider", "radius": 0.25, "center": [0, 1, 0]}]},
      {"name": "Rod", "position": [4, 3, 0], "components": [
         {"type": "RigidBody", "is_kinematic": true},
         {"type": "CapsuleCollider", "radius": 0.3, "height": 4, "direction": 2}]},
      {"name": "Pit", "position": [-4, 0, 0], "components": [
         {"type": "BoxCollider", "size": [2, 2, 2], "is_trigger": true}, {"type": "Probe", "label": "pit"}]},
      {"name": "Falls", "position": [-4, 4, 0], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]},
      {"name": "Blocks", "components": [{"type": "MergedCollider"}],
       "children": [{"name": "B1", "position": [8, 0, 0], "components": [{"type": "BoxCollider"}]}]}
    ]})");
    auto built = build_scene(doc, "t.json", engine);
    // build_scene only builds the trees. They are handed over by move here, and from then on
    // engine.find can reach the objects, so the lookups below must come after this.
    engine.attach_trees(std::move(built->roots));

    SceneObject& hover = *engine.find("Hover");
    RigidBody& rb = *hover.get_component<RigidBody>();
    EXPECT_FLOAT_EQ(rb.mass, 2.5f);
    EXPECT_FALSE(rb.use_gravity);
    auto& sphere = *hover.get_component<SphereCollider>();
    EXPECT_FLOAT_EQ(sphere.radius(), 0.25f);
    EXPECT_EQ(sphere.center(), glm::vec3(0, 1, 0));
    EXPECT_EQ(engine.find("Rod")->get_component<CapsuleCollider>()->direction(), 2);
    // The sphere's centre is 1 above its object, at y = 4, so the small query misses unless that
    // offset was read from the file. The mask also checks that layer 3 was taken over.
    EXPECT_EQ(physics.overlap_sphere({0, 4, 0}, 0.1f, 1u << 3).size(), 1u);

    run(2.0);
    EXPECT_NEAR(hover.transform().position().y, 3.0f, 1e-5f);
    EXPECT_NEAR(engine.find("Rod")->transform().position().y, 3.0f, 1e-6f);
    // The falling box passes through the pit's trigger once and, as the next check shows, still
    // lands on the floor inside it.
    EXPECT_EQ(engine.find("Pit")->get_component<Probe>()->triggers, 1);
    EXPECT_NEAR(engine.find("Falls")->transform().position().y, 0.5f, 0.03f);
    EXPECT_TRUE(physics.raycast({8, 5, 0}, {0, -1, 0}).has_value());

    // A spawned copy keeps the fields and gets its own body.
    SceneObject& copy = engine.instantiate(hover, glm::vec3(10, 3, 0));
    copy.get_component<RigidBody>()->add_force({0, 0, 5}, ForceMode::Impulse);
    run(0.5);
    // A mass of 2.5 turns the impulse of 5 into a speed of 2, which the copied drag of 0.5 slows a
    // little. Half a second takes the copy a bit less than 1 unit along z, while the original must
    // not move.
    EXPECT_GT(copy.transform().position().z, 0.3f);
    EXPECT_NEAR(hover.transform().position().z, 0.0f, 1e-6f);

    try {
        (void)build_scene(nlohmann::json::parse(R"({"objects": [{"name": "X", "components": [{"type": "RigidBody", "mas": 1}]}]})"),
                          "t.json", engine);
        ADD_FAILURE() << "no error for a misspelt field";
    } catch (const SceneError& e) {
        // The message must lead to the misspelt key itself, through the object and component
        // indices. It is searched for as part of the text, so further words around it are allowed.
        EXPECT_NE(std::string(e.what()).find("t.json: /objects/0/components/0/mas: unknown field \"mas\" of \"RigidBody\""),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
