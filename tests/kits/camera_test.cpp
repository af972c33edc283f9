// The follow camera: where it rests behind and above its target, how it
// eases there on game time, and that it sees where the target ended the frame.
#include "engine/core/Engine.h"
#include "kits/camera/FollowCamera.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;

::testing::AssertionResult near(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// Moves its object along +Z by one unit in every frame hook.
class Walker : public Component {
public:
    void update() override { transform().translate(glm::vec3(0, 0, 1), Space::World); }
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

}  // namespace
