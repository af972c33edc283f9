// The follow camera: where it rests behind and above its target, how it
// eases there on game time, that it sees where the target ended the frame,
// and that walls and the ground never come between it and what it follows.
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "kits/camera/FollowCamera.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <algorithm>
#include <cmath>

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;

::testing::AssertionResult near(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// Moves its object along +Z by `step` units in every frame hook.
class Walker : public Component {
public:
    float step = 1.0f;
    void update() override { transform().translate(glm::vec3(0, 0, step), Space::World); }
};

struct Rig {
    Engine engine;
    SceneObject& target = engine.create_object("robot");
    SceneObject& camera_object = engine.create_object("Main Camera");
    FollowCamera& camera = camera_object.add_component<FollowCamera>();
    Rig() {
        camera.target = Ref<SceneObject>(&target);
        camera.distance = 10.0f;
        camera.height = 5.0f;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }
};

TEST(FollowCamera, RestsBehindAndAboveTheTargetLookingAtIt) {
    struct Case {
        glm::vec3 target_position;
        float target_yaw;
        glm::vec3 rest;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0.0f, {0, 5, -10}},
        {{3, 2, 1}, 0.0f, {3, 7, -9}},
        {{0, 0, 0}, 90.0f, {-10, 5, 0}},   // facing +X: behind is -X
        {{0, 0, 0}, 180.0f, {0, 5, 10}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.target.transform().set_position(c.target_position);
        rig.target.transform().set_euler_angles({0, c.target_yaw, 0});
        rig.camera.snap();
        EXPECT_TRUE(near(rig.camera_object.transform().position(), c.rest)) << "yaw " << c.target_yaw;
        const glm::vec3 to_target = glm::normalize(c.target_position - c.rest);
        EXPECT_TRUE(near(rig.camera_object.transform().forward(), to_target)) << "yaw " << c.target_yaw;
    }
}

TEST(FollowCamera, EasesOnGameTimeAndStandsStillWhileTheClockIsStopped) {
    Rig rig;
    rig.camera.snap();
    rig.target.transform().set_euler_angles({0, 90, 0});
    rig.target.transform().set_position({0, 4, 0});
    rig.frames(1);
    const glm::vec3 after_one = rig.camera_object.transform().position();
    // Part of the way round and up, not all of it.
    EXPECT_LT(after_one.y, 9.0f - 0.5f);
    EXPECT_GT(after_one.y, 5.0f);
    rig.engine.clock.time_scale = 0.0;
    rig.frames(30);
    EXPECT_TRUE(near(rig.camera_object.transform().position(), after_one));
    rig.engine.clock.time_scale = 1.0;
    rig.frames(600);
    EXPECT_TRUE(near(rig.camera_object.transform().position(), {-10, 9, 0}, 1e-2f));
    // The distance to the target never changes while it eases.
    const glm::vec3 flat = rig.camera_object.transform().position() - glm::vec3(0, 4, 0);
    EXPECT_NEAR(glm::length(glm::vec2(flat.x, flat.z)), 10.0f, 1e-3f);
}

TEST(FollowCamera, FollowsWhereTheTargetEndedTheFrame) {
    Rig rig;
    rig.target.add_component<Walker>();
    rig.camera.height_damping = 0.0f;
    rig.camera.rotation_damping = 0.0f;
    rig.camera.snap();
    rig.frames(3);  // the walker moves in the frame hooks, the camera after them
    EXPECT_TRUE(near(rig.target.transform().position(), {0, 0, 3}));
    EXPECT_TRUE(near(rig.camera_object.transform().position(), {0, 5, -7}));
}

TEST(FollowCamera, SwitchingTargetsAndTheAnchor) {
    Rig rig;
    SceneObject& anchor = rig.engine.create_object("PlayerCameraAnchor");
    anchor.transform().set_position({50, 20, 50});
    anchor.transform().set_euler_angles({35, 120, 0});
    SceneObject& behind_robot = rig.engine.create_object("CameraTarget");
    rig.camera.player_camera_anchor = Ref<SceneObject>(&anchor);

    rig.camera.use_player_camera_anchor();
    EXPECT_EQ(rig.camera.target.get(), &anchor);
    EXPECT_EQ(rig.camera.distance, 0.0f);
    EXPECT_EQ(rig.camera.height, 0.0f);
    rig.camera.snap();
    EXPECT_TRUE(near(rig.camera_object.transform().position(), {50, 20, 50}));
    // Mounted on the anchor, it looks the way the anchor does.
    EXPECT_TRUE(near(rig.camera_object.transform().forward(), anchor.transform().forward()));
    // It eases there when it is not snapped.
    rig.camera_object.transform().set_euler_angles({0, 0, 0});
    rig.frames(1);
    const float turned = glm::dot(rig.camera_object.transform().forward(), anchor.transform().forward());
    EXPECT_LT(turned, 0.999f);
    rig.frames(300);
    EXPECT_TRUE(near(rig.camera_object.transform().forward(), anchor.transform().forward()));

    rig.camera.CameraSwitch(Ref<SceneObject>(&behind_robot), 20.0f, 10.0f);
    EXPECT_EQ(rig.camera.target.get(), &behind_robot);
    EXPECT_EQ(rig.camera.distance, 20.0f);
    EXPECT_EQ(rig.camera.height, 10.0f);
    rig.camera.snap();
    EXPECT_TRUE(near(rig.camera_object.transform().position(), {0, 10, -20}));

    // Disabled, it stays put; a target that has gone leaves it where it is.
    rig.camera.set_enabled(false);
    behind_robot.transform().set_position({100, 0, 0});
    rig.frames(10);
    EXPECT_TRUE(near(rig.camera_object.transform().position(), {0, 10, -20}));
    rig.engine.destroy(behind_robot);
    rig.frames(1);
    rig.camera.set_enabled(true);
    rig.frames(10);
    EXPECT_TRUE(near(rig.camera_object.transform().position(), {0, 10, -20}));
}

// ---- Walls ------------------------------------------------------------------------

// A robot-like body (a capsule 2 across, centre 2 up) with the camera's
// target 3 up inside it, in a world with a floor at y = 0.
struct WalledRig : Rig {
    SceneObject& aim = engine.create_object("CameraTarget", &target);
    WalledRig() {
        auto& body = target.add_component<CapsuleCollider>();
        body.set_radius(1.0f);
        body.set_height(4.0f);
        body.set_center({0, 2, 0});
        aim.transform().set_local_position({0, 3, 0});
        camera.target = Ref<SceneObject>(&aim);
        wall("Ground", {0, -0.5f, 0}, {400, 1, 400});
    }
    SceneObject& wall(const std::string& name, glm::vec3 at, glm::vec3 size) {
        SceneObject& w = engine.create_object(name);
        w.transform().set_position(at);
        w.add_component<BoxCollider>().set_size(size);
        return w;
    }
    // Whether the line from the camera to the body's centre is clear of static colliders.
    bool sees_body() {
        const glm::vec3 eye = camera_object.transform().position();
        const glm::vec3 centre = target.transform().position() + glm::vec3(0, 2, 0);
        QueryFilter f;
        f.static_only = true;
        f.ignore = &target;
        const glm::vec3 line = centre - eye;
        return !PhysicsWorld::current().sphere_cast(eye, 0.01f, line, glm::length(line), f).has_value();
    }
    // How far the camera stands from where it looks: the target, or the
    // point beside it when a wall at its shoulder has slid it sideways.
    [[nodiscard]] float view_distance() const {
        const glm::vec3 look = aim.transform().position() + camera_object.transform().right() * camera.side_shift();
        return glm::length(camera_object.transform().position() - look);
    }
    [[nodiscard]] glm::vec3 wanted() const {
        const glm::vec3 t = aim.transform().position();
        return t - target.transform().forward() * camera.distance + glm::vec3(0, camera.height, 0);
    }
};

TEST(FollowCamera, ComesInFrontOfAWallAtOnceAndEasesBackOutWhenItHasGone) {
    WalledRig rig;
    // A block behind the robot, its near face 6 behind the body's centre line.
    SceneObject& block = rig.wall("Block", {0, 10, -11}, {30, 20, 10});
    rig.camera.snap();
    EXPECT_TRUE(rig.camera.pulled_in());
    EXPECT_TRUE(rig.sees_body());
    const glm::vec3 eye = rig.camera_object.transform().position();
    EXPECT_GT(eye.z, -6.0f + rig.camera.collision_radius);
    EXPECT_LT(eye.z, -6.0f + rig.camera.collision_radius + rig.camera.collision_margin + 0.1f);
    // Still looking at the target.
    EXPECT_TRUE(near(rig.camera_object.transform().forward(), glm::normalize(rig.aim.transform().position() - eye)));

    rig.frames(30);
    EXPECT_TRUE(near(rig.camera_object.transform().position(), eye, 1e-3f));

    // The wall goes: the camera eases out, a little each frame, never past its place.
    block.set_active(false);
    float last = glm::length(eye - rig.aim.transform().position());
    rig.frames(1);
    const float first_step = glm::length(rig.camera_object.transform().position() - rig.aim.transform().position());
    EXPECT_GT(first_step, last + 0.01f);
    EXPECT_LT(first_step, last + 1.0f);
    for (int i = 0; i < 240; ++i) {
        rig.frames(1);
        const float d = glm::length(rig.camera_object.transform().position() - rig.aim.transform().position());
        EXPECT_GE(d, last - 1e-4f);
        last = d;
    }
    EXPECT_FALSE(rig.camera.pulled_in());
    EXPECT_TRUE(near(rig.camera_object.transform().position(), rig.wanted(), 1e-4f));
}

TEST(FollowCamera, NeverGoesBelowTheGround) {
    WalledRig rig;
    rig.camera.height = -6.0f;  // the wanted place is under the floor
    rig.camera.snap();
    EXPECT_GT(rig.camera_object.transform().position().y, rig.camera.collision_radius - 1e-3f);
    EXPECT_TRUE(rig.sees_body());
}

TEST(FollowCamera, TurningBesideAWallItComesInAndGoesOutSmoothly) {
    WalledRig rig;
    // A long wall 3 to the robot's right: as the robot turns away from it,
    // the place behind it swings into the wall and out again.
    rig.wall("Facade", {4, 10, 0}, {2, 20, 100});
    rig.camera.snap();
    EXPECT_FALSE(rig.camera.pulled_in());
    float last = rig.view_distance();
    int reversals = 0;
    float last_change = 0.0f;
    bool met_wall = false;
    for (int i = 0; i < 600; ++i) {
        // 0.25° a frame away from the wall for 4 s, then back for 4 s.
        const float yaw = i < 240 ? -0.25f * static_cast<float>(i) : -60.0f + 0.25f * static_cast<float>(i - 240);
        rig.target.transform().set_euler_angles({0, std::min(yaw, 0.0f), 0});
        rig.frames(1);
        ASSERT_TRUE(rig.sees_body()) << "frame " << i;
        met_wall = met_wall || rig.camera.pulled_in();
        const float d = rig.view_distance();
        const float change = d - last;
        EXPECT_LT(std::abs(change), 0.5f) << "frame " << i;
        if (std::abs(change) > 1e-3f) {
            if (change * last_change < 0.0f) ++reversals;
            last_change = change;
        }
        last = d;
    }
    EXPECT_TRUE(met_wall);
    // In while turning away, out while turning back: one change of way.
    EXPECT_LE(reversals, 1);
    EXPECT_FALSE(rig.camera.pulled_in());
}

// Walking along a facade just beside the robot: the camera slides away from
// it toward the street, still looking the robot's way, and glides back
// behind the robot once the facade ends, never losing sight of the body.
TEST(FollowCamera, AlongAFacadeItSlidesAwayFromItAndBackWhereItEnds) {
    WalledRig rig;
    // Its face half a unit beside the body, from z = -30 to 30.
    rig.wall("Facade", {-2.5f, 10, 0}, {2, 20, 60});
    rig.camera.snap();
    rig.frames(120);
    EXPECT_FALSE(rig.camera.pulled_in());
    const glm::vec3 eye = rig.camera_object.transform().position();
    EXPECT_GT(eye.x, 2.0f) << "a couple of units out from behind the robot, away from the facade";
    EXPECT_LT(eye.x, rig.camera.side_room);
    EXPECT_TRUE(rig.sees_body());
    const glm::vec3 ahead = rig.camera_object.transform().forward();
    EXPECT_NEAR(ahead.x, 0.0f, 1e-3f) << "looking the robot's way, not turned toward the facade";
    EXPECT_NEAR(rig.view_distance(), glm::length(glm::vec2(rig.camera.distance, rig.camera.height)), 1e-2f);

    // Walks on, 6 units a second, past the facade's end.
    rig.target.add_component<Walker>().step = 0.1f;
    float last_x = eye.x;
    for (int i = 0; i < 900; ++i) {
        rig.frames(1);
        ASSERT_TRUE(rig.sees_body()) << "frame " << i;
        const float x = rig.camera_object.transform().position().x;
        EXPECT_LT(std::abs(x - last_x), 0.1f) << "frame " << i;
        last_x = x;
    }
    EXPECT_EQ(rig.camera.side_shift(), 0.0f);
    EXPECT_TRUE(near(rig.camera_object.transform().position(), rig.wanted(), 1e-2f));
}

// A sequence's switch from the far view (44, 10) to a close one (13, 4), and
// the mission start from the overview anchor: the camera glides in from
// behind, never looking down much steeper than either view.
TEST(FollowCamera, ASwitchToACloseViewGlidesInFromBehind) {
    Rig rig;
    SceneObject& close = rig.engine.create_object("CloseViewTarget", &rig.target);
    rig.camera.CameraSwitch(Ref<SceneObject>(&rig.target), 44.0f, 10.0f);
    rig.camera.snap();
    rig.camera.CameraSwitch(Ref<SceneObject>(&close), 13.0f, 4.0f);
    float steepest = 0.0f, last = 44.0f;
    for (int i = 0; i < 240; ++i) {
        rig.frames(1);
        const glm::vec3 to = rig.camera_object.transform().position();
        const float flat = glm::length(glm::vec2(to.x, to.z));
        steepest = std::max(steepest, glm::degrees(std::atan2(to.y, flat)));
        EXPECT_LE(flat, last + 1e-4f) << "frame " << i;
        last = flat;
    }
    EXPECT_LT(steepest, 20.0f);
    EXPECT_TRUE(near(rig.camera_object.transform().position(), {0, 4, -13}, 0.05f));

    // Off the anchor high over the city to behind the robot.
    SceneObject& anchor = rig.engine.create_object("PlayerCameraAnchor");
    anchor.transform().set_position({0, 70, -110});
    rig.camera.player_camera_anchor = Ref<SceneObject>(&anchor);
    rig.camera.use_player_camera_anchor();
    rig.camera.snap();
    rig.camera.CameraSwitch(Ref<SceneObject>(&rig.target), 20.0f, 10.0f);
    rig.frames(1);
    const glm::vec3 first = rig.camera_object.transform().position();
    EXPECT_LT(first.z, -90.0f) << "it starts from where it was, not over the robot";
    rig.frames(300);
    EXPECT_TRUE(near(rig.camera_object.transform().position(), {0, 10, -20}, 0.05f));
}

TEST(FollowCamera, AShakeAfterItDoesNotDisturbTheFollow) {
    Rig rig;
    rig.camera.snap();
    rig.target.transform().set_position({0, 0, 5});
    Rig steady;
    steady.camera.snap();
    steady.target.transform().set_position({0, 0, 5});
    for (int i = 0; i < 20; ++i) {
        rig.frames(1);
        steady.frames(1);
        // Offsets the camera after the follow, as a shake would.
        const glm::vec3 p = rig.camera_object.transform().position();
        rig.camera_object.transform().set_position(p + glm::vec3(i % 2 ? 0.4f : -0.4f, 0.3f, 0));
    }
    rig.frames(1);
    steady.frames(1);
    EXPECT_TRUE(near(rig.camera_object.transform().position(), steady.camera_object.transform().position(), 1e-4f));
    // A cut (a big move) is taken as its new place: it swings round and
    // comes down from there.
    rig.camera_object.transform().set_position({200, 50, 5});
    rig.frames(1);
    EXPECT_GT(rig.camera_object.transform().position().x, 5.0f);
    EXPECT_GT(rig.camera_object.transform().position().y, 40.0f);
}

}  // namespace
