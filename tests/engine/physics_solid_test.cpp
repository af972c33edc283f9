// Casts and overlaps of shapes, and SolidMotion keeping code-driven moves out
// of static colliders, on real Bullet: walls that stop or let a move slide,
// the ground that a form rests on without being held back, placements inside
// a block, merged city blocks, and moving bodies that are not walls.
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class SolidTest : public ::testing::Test {
protected:
    SolidTest() : engine(config()) {}
    static EngineConfig config() {
        EngineConfig c;
        c.asset_dir = std::filesystem::path(ISH_TEST_DATA) / "engine/data/physics/none";
        return c;
    }

    Engine engine;
    PhysicsWorld& physics = PhysicsWorld::current();

    SceneObject& make(const std::string& name, glm::vec3 position, SceneObject* parent = nullptr) {
        SceneObject& o = engine.create_object(name, parent);
        o.transform().set_position(position);
        return o;
    }
    BoxCollider& box(SceneObject& o, glm::vec3 size) {
        auto& b = o.add_component<BoxCollider>();
        b.set_size(size);
        return b;
    }
    // A floor whose top is at y = 0 and a block 10 × 20 × 10 whose west face is x = 10.
    void city() {
        box(make("Ground", {0, -0.5f, 0}), {200, 1, 200});
        box(make("Block", {15, 10, 0}), {10, 20, 10});
    }
    // A flying form: a box collider and no rigid body, moved by code.
    SceneObject& flyer(glm::vec3 at, glm::vec3 size = {2, 2, 2}) {
        SceneObject& o = make("Flyer", at);
        box(o, size);
        o.add_component<SolidMotion>();
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }
    // Moves `o` by `step` each frame, as a joystick or a fly step would.
    void push(SceneObject& o, glm::vec3 step, int n) {
        for (int i = 0; i < n; ++i) {
            o.transform().translate(step, Space::World);
            engine.step(kFrame);
        }
    }
};

// ---- Casts -------------------------------------------------------------------------

TEST_F(SolidTest, ASphereCastStopsAtTheFirstSurfaceItMeetsHeadOn) {
    city();
    SceneObject& mover = make("Mover", {0, 3, 5});
    box(mover, {1, 1, 1});
    mover.add_component<RigidBody>().is_kinematic = true;
    SceneObject& self = make("Self", {3, 3, 0});
    box(self, {1, 1, 1});

    struct Case {
        const char* name;
        glm::vec3 origin, direction;
        float distance;
        QueryFilter filter;
        float expect;  // the centre's travel, or < 0 for no hit
        glm::vec3 normal;
    };
    QueryFilter statics;
    statics.static_only = true;
    QueryFilter not_self;
    not_self.ignore = &self;
    QueryFilter no_block;
    no_block.accept = [](const Collider& c) { return c.object().name != "Block"; };
    const std::vector<Case> cases = {
        {"wall ahead", {0, 3, 0}, {1, 0, 0}, 50, not_self, 9.5f, {-1, 0, 0}},
        {"direction of any length", {0, 3, 0}, {7, 0, 0}, 50, not_self, 9.5f, {-1, 0, 0}},
        {"wall out of reach", {0, 3, 0}, {1, 0, 0}, 8, not_self, -1, {}},
        {"something of its own in the way", {0, 3, 0}, {1, 0, 0}, 50, {}, 2.0f, {-1, 0, 0}},
        {"down onto the ground", {0, 3, 0}, {0, -1, 0}, 50, {}, 2.5f, {0, 1, 0}},
        {"starting on the ground, moving along it", {0, 0.5f, 0}, {-1, 0, 0}, 20, {}, -1, {}},
        {"starting on the ground, moving away", {0, 0.5f, 0}, {0, 1, -1}, 20, {}, -1, {}},
        {"a moving body is no wall when only statics count", {0, 3, 0}, {0, 0, 1}, 20, statics, -1, {}},
        {"the moving body counts otherwise", {0, 3, 0}, {0, 0, 1}, 20, {}, 4.0f, {0, 0, -1}},
        {"a rule of the caller's own", {0, 3, 0}, {1, 0, 0}, 50, [&] {
             QueryFilter f = no_block;
             f.ignore = &self;
             return f;
         }(), -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = physics.sphere_cast(c.origin, 0.5f, c.direction, c.distance, c.filter);
        if (c.expect < 0) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->distance, c.expect, 0.06f);
        EXPECT_NEAR(glm::dot(hit->normal, c.normal), 1.0f, 1e-2f);
    }
}

TEST_F(SolidTest, AColliderCastMovesTheColliderShapeFromWhereItStandsOrFromAnOffset) {
    city();
    SceneObject& o = make("Box", {0, 3, 0});
    auto& b = box(o, {2, 2, 2});
    o.transform().set_rotation(glm::quat(glm::radians(glm::vec3(0, 45, 0))));
    QueryFilter f;
    f.ignore = &o;
    // Turned 45°, the box reaches sqrt(2) ahead of its centre.
    const auto hit = physics.collider_cast(b, {20, 0, 0}, f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 10.0f - std::sqrt(2.0f), 0.06f);
    const auto shifted = physics.collider_cast(b, {20, 0, 0}, f, {4, 0, 0});
    ASSERT_TRUE(shifted.has_value());
    EXPECT_NEAR(shifted->distance, 6.0f - std::sqrt(2.0f), 0.06f);
    EXPECT_FALSE(physics.collider_cast(b, {20, 0, 0}, f, {0, 30, 0}).has_value());
}

TEST_F(SolidTest, PenetrationsTellHowDeepAndWhichWayOut) {
    city();
    SceneObject& o = make("Box", {10.5f, 3, 0});  // 1.5 into the block's west face
    auto& b = box(o, {2, 2, 2});
    QueryFilter f;
    f.ignore = &o;
    const auto all = physics.penetrations(b, f);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].collider->object().name, "Block");
    EXPECT_NEAR(all[0].depth, 1.5f, 0.06f);
    EXPECT_NEAR(all[0].normal.x, -1.0f, 1e-2f);
    EXPECT_TRUE(physics.penetrations(b, f, 2.0f).empty());
    // Shifted down into the ground as well: two colliders, each once.
    EXPECT_EQ(physics.penetrations(b, f, 0.0f, {0, -2.5f, 0}).size(), 2u);
    EXPECT_TRUE(physics.penetrations(b, f, 0.0f, {-5, 0, 0}).empty());
}

TEST_F(SolidTest, QueriesReportTheMemberOfAMergedBlock) {
    SceneObject& town = make("Town", {0, 0, 0});
    town.add_component<MergedCollider>().cell_size = 30;
    box(make("East", {15, 10, 0}, &town), {10, 20, 10});
    box(make("West", {-15, 10, 0}, &town), {10, 20, 10});
    const auto east = physics.sphere_cast({0, 3, 0}, 0.5f, {1, 0, 0}, 50);
    const auto west = physics.sphere_cast({0, 3, 0}, 0.5f, {-1, 0, 0}, 50);
    ASSERT_TRUE(east && west);
    EXPECT_EQ(east->collider->object().name, "East");
    EXPECT_EQ(west->collider->object().name, "West");
    SceneObject& probe = make("Probe", {-10, 3, 0});
    auto& b = box(probe, {2, 2, 2});
    QueryFilter f;
    f.ignore = &probe;
    f.static_only = true;
    const auto in = physics.penetrations(b, f);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].collider->object().name, "West");
}

// ---- SolidMotion ---------------------------------------------------------------------

TEST_F(SolidTest, AMoveIntoAWallStopsAtItAndTheRestSlidesAlongIt) {
    city();
    struct Case {
        const char* name;
        glm::vec3 step;
        glm::vec3 end;  // where the flyer's centre is after 60 frames
    };
    // The flyer is 2 wide: its centre stops 1 (plus skin) short of x = 10.
    const std::vector<Case> cases = {
        {"straight at the wall", {0.5f, 0, 0}, {9.0f, 5, 0}},
        {"at an angle: it slides along", {0.5f, 0, 0.1f}, {9.0f, 5, 6.0f}},
        {"down at the ground: it lands on it", {0, -0.3f, 0}, {0, 1.0f, 0}},
        {"along the ground, resting on it", {-0.2f, 0, 0}, {-12.0f, 1.0f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 start = c.step.y == 0 && c.end.y == 1.0f ? glm::vec3(0, 1.0f, 0) : glm::vec3(0, 5, 0);
        SceneObject& f = flyer(start);
        frames(1);
        push(f, c.step, 60);
        const glm::vec3 p = f.transform().position();
        EXPECT_NEAR(p.x, c.end.x, 0.05f);
        EXPECT_NEAR(p.y, c.end.y, 0.05f);
        EXPECT_NEAR(p.z, c.end.z, 0.05f);
        engine.destroy(f);
        frames(1);
    }
}

TEST_F(SolidTest, APlacementInsideABlockOrATurnIntoItIsPushedOut) {
    city();
    SceneObject& f = flyer({0, 5, 0}, {6, 1, 1});
    auto& b = *f.get_component<BoxCollider>();
    QueryFilter q;
    q.ignore = &f;
    frames(1);
    // Placed 2 deep into the block (a jump longer than max_sweep).
    f.transform().set_position({12, 5, 0});
    frames(1);
    EXPECT_NEAR(f.transform().position().x, 6.98f, 0.05f);
    EXPECT_TRUE(physics.penetrations(b, q, 0.06f).empty());
    // Lying along z beside the wall, then turned to point at it: 2.3 deep.
    f.transform().set_rotation(glm::quat(glm::radians(glm::vec3(0, 90, 0))));
    f.transform().set_position({9.3f, 5, 0});
    frames(1);
    EXPECT_NEAR(f.transform().position().x, 9.3f, 1e-3f);
    f.transform().set_rotation(glm::quat(1, 0, 0, 0));
    frames(1);
    EXPECT_NEAR(f.transform().position().x, 6.98f, 0.05f);
    EXPECT_TRUE(physics.penetrations(b, q, 0.06f).empty());
    EXPECT_EQ(f.get_component<SolidMotion>()->corrections(), 2u);
}

TEST_F(SolidTest, AMovingBodyIsNoWallAndARigidFormIsKeptOutToo) {
    city();
    SceneObject& truck = make("Truck", {5, 5, 0});
    box(truck, {1, 4, 4});
    truck.add_component<RigidBody>().is_kinematic = true;
    SceneObject& f = flyer({0, 5, 0});
    frames(1);
    push(f, {0.25f, 0, 0}, 24);  // through the truck's place, then to the wall
    EXPECT_NEAR(f.transform().position().x, 6.0f, 0.05f);
    push(f, {0.25f, 0, 0}, 20);
    EXPECT_NEAR(f.transform().position().x, 9.0f, 0.05f);

    // A dynamic body (the robot) walked into the wall by code each frame.
    SceneObject& walker = make("Walker", {0, 2, 2});
    auto& cap = walker.add_component<CapsuleCollider>();
    cap.set_radius(1.0f);
    cap.set_height(4.0f);
    walker.add_component<RigidBody>().mass = 90;
    walker.add_component<SolidMotion>();
    frames(30);
    push(walker, {0.4f, 0, 0}, 60);
    const glm::vec3 w = walker.transform().position();
    EXPECT_LT(w.x, 9.05f);
    EXPECT_GT(w.x, 8.7f);
    EXPECT_NEAR(w.z, 2.0f, 0.6f);  // the wall may turn it a little
}

TEST_F(SolidTest, ABoxOfItsOwnKeepsClearWhatTheColliderDoesNotCover) {
    city();
    // A body 2 across under a rotor 8 across: the rotor's box stops it.
    SceneObject& f = flyer({0, 5, 0});
    auto& solid = *f.get_component<SolidMotion>();
    solid.size = {8, 1, 8};
    solid.center = {0, 1.5f, 0};
    frames(1);
    push(f, {0.5f, 0, 0}, 40);
    EXPECT_NEAR(f.transform().position().x, 5.98f, 0.05f);
    // Scaled with its object.
    f.transform().set_local_scale(glm::vec3(0.5f));
    push(f, {0.5f, 0, 0}, 40);
    EXPECT_NEAR(f.transform().position().x, 7.98f, 0.05f);
}

TEST_F(SolidTest, AfterBeingInactiveTheFirstSettleOnlyPushesOut) {
    city();
    SceneObject& f = flyer({0, 5, 0});
    frames(1);
    f.set_active(false);
    // Moved while hidden, far across the block: no sweep from the old place.
    f.transform().set_position({30, 5, 0});
    frames(1);
    f.set_active(true);
    frames(1);
    EXPECT_NEAR(f.transform().position().x, 30.0f, 1e-4f);
}

TEST_F(SolidTest, ASettleSweepsAgainstWhereAnEarlierSettleLeftAWallMover) {
    city();
    // Two flyers: their boxes are static colliders, walls for each other.
    SceneObject& low = flyer({50, 5, 0});
    SceneObject& high = flyer({-5, 2.7f, 0});
    frames(1);
    // In one frame: the first is placed half into the ground and pushed up
    // (its top from 1.5 to 2.02); the second sweeps across at a height
    // (bottom 1.7) that only the pushed-up box reaches.
    low.transform().set_position({0, 0.5f, 0});
    high.transform().set_position({3, 2.7f, 0});
    frames(1);
    EXPECT_NEAR(low.transform().position().y, 1.02f, 0.01f);
    EXPECT_NEAR(high.transform().position().x, -2.02f, 0.05f);
}

TEST_F(SolidTest, QueriesUnderASyncHoldSeeTheWorldAsItStoodAndMovesAfterIt) {
    city();
    SceneObject& block = *engine.find("Block");
    const auto ahead = [&] { return physics.raycast({0, 5, 0}, {1, 0, 0}, 100.0f); };
    {
        PhysicsWorld::SyncHold hold(physics);
        for (int i = 0; i < 3; ++i) {
            const auto hit = ahead();
            ASSERT_TRUE(hit);
            EXPECT_NEAR(hit->distance, 10.0f, 1e-3f);
        }
    }
    block.transform().set_position({25, 10, 0});
    const auto moved = ahead();
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->distance, 20.0f, 1e-3f);
}

TEST_F(SolidTest, TheColliderKeptOutIsTheFirstSolidEnabledOneAsTheListChanges) {
    SceneObject& o = make("Mover", {0, 5, 0});
    auto& mover = o.add_component<SolidMotion>();
    EXPECT_EQ(mover.collider(), nullptr);
    auto& trigger = box(o, {1, 1, 1});
    trigger.set_trigger(true);
    EXPECT_EQ(mover.collider(), nullptr) << "a trigger is not kept out of walls";
    auto& first = box(o, {1, 1, 1});
    EXPECT_EQ(mover.collider(), &first) << "one added after the first look";
    auto& second = box(o, {2, 2, 2});
    first.set_enabled(false);
    EXPECT_EQ(mover.collider(), &second);
    first.set_enabled(true);
    EXPECT_EQ(mover.collider(), &first);
    trigger.set_trigger(false);
    EXPECT_EQ(mover.collider(), &trigger) << "earlier in the list";
    engine.destroy(trigger);
    engine.destroy(first);
    frames(1);
    EXPECT_EQ(mover.collider(), &second) << "removed ones are not handed out";
}

}  // namespace
