// The robot selection screen on its real scene file: the camera's blend
// between viewpoints (the shorter arc for angles), next and previous, and
// what confirming stores.
#include "MenuWorld.h"

#include "engine/core/Transform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menus/CameraController.h"

#include <cmath>

using namespace menus_test;

namespace {

// `a` and `b` name the same angle (degrees).
::testing::AssertionResult same_angle(float a, float b, float tolerance = 0.01f) {
    // remainder brings the difference into -180 to 180, so whole turns drop out: 359 and 1 differ
    // by 358, which becomes -2 and then 2.
    const float d = std::fabs(std::remainder(a - b, 360.0f));
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " is not the angle " << b;
}

TEST(RobotSelection, AnglesBlendAlongTheShorterArc) {
    struct Case {
        float from, to, t, expected;
    };
    // From 350 to 10 the plain difference is -340, which is 20 the short way round, so a quarter
    // of it gives 355. Results are compared as angles, so 360 passes where 0 is expected.
    const Case cases[] = {
        {350, 10, 0.5f, 0},     // through 0, not through 180
        {10, 350, 0.5f, 0},
        {350, 10, 0.25f, 355},
        {0, 90, 0.5f, 45},
        {270, 0, 0.5f, 315},
        {20, 200, 0.5f, 110},   // exactly half way round either way: the difference is kept
        {40, 80, 2.0f, 80},     // t clamps to 1: straight to the target, never past it
        {40, 80, -1.0f, 40},
        {-30, 30, 1.0f, 30},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same_angle(CameraController::lerp_angle(c.from, c.to, c.t), c.expected))
            << c.from << " -> " << c.to << " at " << c.t;
    }
}

TEST(RobotSelection, TheCameraStepTurnsThroughNorthWhenThatIsShorter) {
    // The step works on two bare transforms, so a plain engine will do and no menu scene is
    // loaded.
    ish::Engine engine;
    ish::Transform& camera = engine.create_object("Camera").transform();
    ish::Transform& view = engine.create_object("View").transform();
    camera.set_euler_angles({0, 350, 0});
    view.set_euler_angles({10, 10, 0});
    view.set_position({4, 0, 0});
    // Half of each gap: yaw goes from 350 through north to 0, pitch from 0 to 5 and x from 0 to 2.
    CameraController::step_towards(camera, view, 0.5f);
    EXPECT_TRUE(same_angle(camera.euler_angles().y, 0.0f, 0.05f)) << camera.euler_angles().y;
    EXPECT_TRUE(same_angle(camera.euler_angles().x, 5.0f, 0.05f));
    EXPECT_NEAR(camera.position().x, 2.0f, 1e-4f);
    // The factor is a share of the gap that is left, so 1 lands on the viewpoint from wherever the
    // first step stopped.
    CameraController::step_towards(camera, view, 1.0f);
    EXPECT_TRUE(same_angle(camera.euler_angles().y, 10.0f, 0.05f));
    EXPECT_NEAR(glm::distance(camera.position(), view.position()), 0.0f, 1e-4f);
}

TEST(RobotSelection, EveryVisitStartsAtRobotZeroAndNextPreviousWrap) {
    MenuWorld world("wrap");
    world.store().set_int("Robot", 2);
    // count is static and outlives scenes and tests. With 2 both here and in the store, the 0
    // after opening can only come from the visit starting over.
    CameraController::count = 2;
    world.open("PlayerSelection");
    EXPECT_EQ(CameraController::count, 0);
    world.press("PreviousButton");
    EXPECT_EQ(CameraController::count, 2) << "previous on the first robot goes to the third";
    world.press("NextButton");
    EXPECT_EQ(CameraController::count, 0) << "next on the third robot goes to the first";
    world.press("NextButton");
    EXPECT_EQ(CameraController::count, 1);
    // Only the start of the text is checked, so whatever follows the name is free to change.
    EXPECT_EQ(world.any("RobotName").get_component<ish::Text>()->plain_text().rfind("IRON GREEN", 0), 0u);
    EXPECT_EQ(world.store().get_int("Robot"), 2) << "moving between robots stores nothing";
    EXPECT_EQ(world.sounds(), 0u);
    EXPECT_TRUE(world.events().empty());
}

TEST(RobotSelection, TheCameraClosesInOnTheViewpointWithoutOvershooting) {
    MenuWorld world("glide");
    world.open("PlayerSelection");
    ish::Transform& camera = world.any("Main Camera").transform();
    const ish::Transform& view2 = world.any("View2").transform();
    world.press("NextButton");
    // The press has already run two frames, so the camera may be on its way when this first
    // distance is taken.
    float last = glm::distance(camera.position(), view2.position());
    for (int i = 0; i < 240; ++i) {
        world.step();
        const float d = glm::distance(camera.position(), view2.position());
        // The distance may never grow from one frame to the next, which is how swinging out past
        // the viewpoint would show; 1e-4 leaves room for float rounding. The 240 frames make up 4
        // s.
        EXPECT_LE(d, last + 1e-4f) << "frame " << i;
        last = d;
    }
    EXPECT_LT(last, 0.01f);
    EXPECT_TRUE(same_angle(camera.euler_angles().y, view2.euler_angles().y, 0.1f));

    // A blend rate that covers the gap in one frame jumps straight there.
    world.any("Main Camera").get_component<CameraController>()->transitionSpeed = 1000.0f;
    world.press("NextButton");
    EXPECT_LT(glm::distance(camera.position(), world.any("View3").transform().position()), 1e-4f);
}

TEST(RobotSelection, ConfirmStoresTheRobotTheCameraHeadsFor) {
    MenuWorld world("confirm");
    world.open("PlayerSelection");
    world.press("NextButton");
    world.press("NextButton");
    ish::Transform& camera = world.any("Main Camera").transform();
    // With more than 2 units still to go, the robot stored below must come from the selection and
    // not from where the camera happens to be.
    EXPECT_GT(glm::distance(camera.position(), world.any("View3").transform().position()), 2.0f)
        << "the camera is still on its way";
    world.press("SelectButton");
    world.step();
    EXPECT_EQ(world.store().get_int("Robot"), 2);
    EXPECT_EQ(world.scene(), "LevelSelection");
}

TEST(RobotSelection, NextSceneAndBackStoreNothing) {
    MenuWorld world("no_store");
    // The stored 1 differs both from robot 0, where each visit starts, and from robot 2, reached
    // by two presses, so a stray write of either would show.
    world.store().set_int("Robot", 1);
    world.open("PlayerSelection");
    world.press("NextButton");
    world.press("NextButton");
    auto* screen = world.any("Main Camera").get_component<CameraController>();
    // Called directly instead of through SelectButton, so the scene moves on without the
    // confirming step that stores the robot.
    screen->nextScene();
    world.step();
    EXPECT_EQ(world.scene(), "LevelSelection");
    EXPECT_EQ(world.store().get_int("Robot"), 1);

    world.engine().scenes().load_now("PlayerSelection");
    world.step();
    world.press("BackButton");
    world.step();
    EXPECT_EQ(world.scene(), "MainMenu3");
    EXPECT_EQ(world.store().get_int("Robot"), 1);
}

TEST(RobotSelection, TheWorkshopLoadsBehindAFillingBarWithItsPercentage) {
    MenuWorld world("workshop");
    world.open("PlayerSelection");
    world.press("WorkshopButton");
    EXPECT_TRUE(world.active("Loading"));
    const double pressed = world.engine().clock.time;
    // Both references belong to objects of this scene, so they are read only before the switch to
    // HammerSelection.
    auto& text = *world.any("LoadingPercent").get_component<ish::Text>();
    auto& slider = *world.any("LoadingSlider").get_component<ish::Slider>();
    world.run_for(2.5 - (world.engine().clock.time - pressed));
    // Half full after 2.5 s means about 5 s for the whole bar. The tolerance of 0.02 is 0.1 s of
    // that, or six frames, and the label may read 49 or 50 for the same reason.
    EXPECT_NEAR(slider.value(), 0.5f, 0.02f);
    EXPECT_TRUE(text.text == "<size=35>49%</size>" || text.text == "<size=35>50%</size>") << text.text;
    // Comes to 4.9 s, just before the bar is full, so the scene must not have changed yet; the
    // next 0.3 s takes it to 5.2.
    world.run_for(2.4);
    EXPECT_EQ(world.scene(), "PlayerSelection");
    world.run_for(0.3);
    EXPECT_EQ(world.scene(), "HammerSelection");
    world.press("BackButton");
    world.step();
    EXPECT_EQ(world.scene(), "PlayerSelection");
}

}  // namespace
