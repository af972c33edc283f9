// The scenery helpers: spin, sky turn, look-at, drag-to-turn, the
// environment copy and the play area's bounds, each on a real engine with its game clock and input.
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSettings.h"
#include "game/dressing/Lookat.h"
#include "game/dressing/PlayAreaBounds.h"
#include "game/dressing/RotateController.h"
#include "game/dressing/Takingvalues.h"
#include "game/dressing/env.h"
#include "game/dressing/rotation.h"
#include "game/dressing/skyboxrotation.h"

#include <gtest/gtest.h>

#include <glm/gtx/quaternion.hpp>

#include <cmath>

using namespace ish;

namespace {

// The angle in degrees between two rotations.
float degrees_between(const glm::quat& a, const glm::quat& b) {
    // Two unit quaternions have a dot product equal to the cosine of half the angle between them,
    // hence the factor of 2 below. The absolute value is needed because q and -q stand for the
    // same rotation and would otherwise seem 360 degrees apart.
    const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    // Rounding can push the dot product of two equal rotations slightly above 1, where acos gives
    // NaN, so it is capped first.
    return glm::degrees(2.0f * std::acos(std::min(1.0f, d)));
}

TEST(Dressing, RotationSpinsAboutItsOwnXAxisAtAnyFrameRateAndStopsWithTheClock) {
    // Each rate runs on its own engine for one second of game time (24 frames of 1/24 s, 60 of
    // 1/60 s, 144 of 1/144 s), so a speed of 50 must give 50 degrees in each case. A turn by a
    // fixed amount per frame would pass at one rate at most.
    for (double fps : {24.0, 60.0, 144.0}) {
        SCOPED_TRACE(std::to_string(fps) + " frames a second");
        Engine engine;
        SceneObject& prop = engine.create_object("Prop");
        prop.transform().set_euler_angles({0, 30, 0});  // its own x axis is not the world's
        const glm::quat start = prop.transform().rotation();
        prop.add_component<rotation>();  // speed 50
        const int frames = static_cast<int>(fps);
        for (int i = 0; i < frames; ++i) engine.step(1.0 / fps);
        const glm::quat turned = prop.transform().rotation();
        EXPECT_NEAR(degrees_between(start, turned), 50.0f, 0.05f);
        // The turn is about the prop's own x axis: that axis did not move.
        const glm::vec3 own_x = start * glm::vec3(1, 0, 0);
        EXPECT_NEAR(glm::length(turned * glm::vec3(1, 0, 0) - own_x), 0.0f, 1e-4f);

        // The engine is still stepped, but game time no longer advances. A component that used the
        // raw step length would go on turning here and fail the check.
        engine.clock.time_scale = 0.0;
        engine.step(1.0 / fps);
        engine.step(1.0 / fps);
        EXPECT_NEAR(degrees_between(turned, prop.transform().rotation()), 0.0f, 1e-3f);
    }
}

TEST(Dressing, TheSkyAngleIsGameTimeTimesSpeed) {
    Engine engine;
    auto& sky = engine.create_object("Sky").add_component<skyboxrotation>();
    sky.speed = 2.0f;
    // 3600 frames of 1/60 s are 60 s of game time, and 60 * 2 gives the 120 degrees expected
    // below. The result stays under 360, so the check does not depend on whether the angle wraps.
    for (int i = 0; i < 60 * 60; ++i) engine.step(1.0 / 60.0);
    EXPECT_NEAR(RenderSettings::skybox_material().get_float("_Rotation"), 120.0f, 0.01f);
    engine.clock.time_scale = 0.0;
    // Two more seconds of steps would add 4 degrees if the angle followed anything but the scaled
    // clock.
    for (int i = 0; i < 120; ++i) engine.step(1.0 / 60.0);
    EXPECT_NEAR(RenderSettings::skybox_material().get_float("_Rotation"), 120.0f, 0.01f)
        << "the sky holds while the game clock is stopped";
}

TEST(Dressing, LookatFacesItsTargetAndKeepsItsRotationWhenOnIt) {
    Engine engine;
    SceneObject& target = engine.create_object("Target");
    target.transform().set_position({10, 5, 10});
    SceneObject& turret = engine.create_object("Turret");
    auto& look = turret.add_component<Lookat>();
    look.player = &target;
    engine.step(1.0 / 60.0);
    // The turret was never moved from the origin, so the target's position, once normalised, is
    // also the direction to it.
    const glm::vec3 towards = glm::normalize(glm::vec3(10, 5, 10));
    EXPECT_NEAR(glm::length(turret.transform().forward() - towards), 0.0f, 1e-4f);

    target.transform().set_position({-3, 0, 0});
    engine.step(1.0 / 60.0);
    EXPECT_NEAR(glm::length(turret.transform().forward() - glm::vec3(-1, 0, 0)), 0.0f, 1e-4f);

    const glm::quat before = turret.transform().rotation();
    // With both at one point the direction has zero length and cannot be normalised. The rotation
    // from the frame before has to stay, with no NaN and no jump to a default.
    target.transform().set_position(turret.transform().position());
    engine.step(1.0 / 60.0);
    EXPECT_NEAR(degrees_between(before, turret.transform().rotation()), 0.0f, 1e-3f);
}

// Gives each drag test its own engine with one tilted robot under a RotateController. The tests
// push pointer events and then call frame(), so that the controller meets them in the next engine
// step, and compare the robot's heading or rotation before and after.
class Drag : public ::testing::Test {
protected:
    void SetUp() override {
        robot = &engine.create_object("Robot");
        robot->transform().set_euler_angles({10, 0, 0});  // tilted: the turn is still about the world's vertical
        robot->add_component<RotateController>();
        // One frame passes before a test pushes its first event, so the press does not fall into
        // the controller's very first frame.
        engine.step(1.0 / 60.0);
    }
    Input& input() { return *engine.get<Input>(); }
    // The robot's heading: the angle of its forward axis about the vertical.
    float heading() const {
        // The angle is 0 facing +Z and 90 facing +X. The 10 degree tilt scales x and z by the same
        // factor, so it does not affect the result. atan2 answers within -180..180, so a test that
        // subtracts two headings must keep the turn from crossing that seam.
        const glm::vec3 f = robot->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    void frame() { engine.step(1.0 / 60.0); }

    Engine engine;
    SceneObject* robot = nullptr;
};

TEST_F(Drag, ADragToTheRightTurnsOneDegreePerPixelInTotal) {
    const float start = heading();
    const float pitch_before = robot->transform().euler_angles().x;
    input().push_pointer({400, 300}, true);
    // The press gets a frame to itself, so the controller has 400 as its starting point before the
    // pointer moves.
    frame();
    // The moves are 10, 30, 20 and 30 pixels, 90 in total. Turning each frame by the distance from
    // the press point instead would add up to 10 + 40 + 60 + 90 = 200 degrees, so the uneven steps
    // tell the two apart.
    for (int x : {410, 440, 460, 490}) {
        input().push_pointer_move({static_cast<float>(x), 300});
        frame();
    }
    // The release is at the last position, so it adds no movement of its own to the 90 pixels.
    input().push_pointer({490, 300}, false);
    frame();
    EXPECT_NEAR(heading() - start, 90.0f, 0.01f);
    EXPECT_NEAR(robot->transform().euler_angles().x, pitch_before, 0.01f) << "the tilt is kept";
    EXPECT_EQ(robot->get_component<RotateController>()->startPos, glm::vec2(0.0f)) << "a release resets it";
}

TEST_F(Drag, VerticalMovementAndAStillPressTurnNothing) {
    const glm::quat before = robot->transform().rotation();
    input().push_pointer({400, 300}, true);
    frame();
    frame();
    // x stays at 400 throughout while y goes both down and up, so a controller that mixed the
    // vertical distance into the turn would show it here.
    for (int y : {320, 380, 200}) {
        input().push_pointer_move({400, static_cast<float>(y)});
        frame();
    }
    input().push_pointer({400, 200}, false);
    frame();
    EXPECT_NEAR(degrees_between(before, robot->transform().rotation()), 0.0f, 1e-3f);
    // Moving the mouse with no button held turns nothing either.
    input().push_pointer_move({900, 200});
    // This is 500 pixels to the right of the release. Counted as a drag it would be 500 degrees,
    // 140 past a full turn, so it could not pass as no turn at all.
    frame();
    EXPECT_NEAR(degrees_between(before, robot->transform().rotation()), 0.0f, 1e-3f);
}

TEST(Dressing, EnvPlacesAnActiveCopyOfAnInactiveTemplate) {
    Engine engine;
    const nlohmann::json doc = nlohmann::json::parse(R"({"objects": [
        {"name": "BlockTemplate", "active": false, "position": [0, -50, 0],
         "children": [{"name": "Tower", "position": [2, 3, 0], "components": [{"type": "Takingvalues"}]}]},
        {"name": "Placer", "position": [30, 0, 10], "rotation": [0, 90, 0],
         "components": [{"type": "env", "enver": "BlockTemplate"}]}
    ]})");
    // The built objects belong to no running scene until their roots are handed over to the
    // engine, so this has to come before the step in which the placer makes its copy.
    auto built = build_scene(doc, "env test", engine);
    engine.attach_trees(std::move(built->roots));
    engine.step(1.0 / 60.0);
    SceneObject* copy = engine.find("BlockTemplate(Clone)");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->active_in_hierarchy());
    // The position is the placer's. The template's own height of -50 must not carry over to the
    // copy.
    EXPECT_NEAR(glm::length(copy->transform().position() - glm::vec3(30, 0, 10)), 0.0f, 1e-4f);
    // The copy carries the placer's turn: the tower 2 units to the template's
    // right now stands 2 units toward -Z of the placer.
    const glm::vec3 tower = copy->transform().child(0)->position();
    // A yaw of 90 degrees takes the tower's local (2, 3, 0) to (0, 3, -2), and adding the placer's
    // (30, 0, 10) gives (30, 3, 8).
    EXPECT_NEAR(glm::length(tower - glm::vec3(30, 3, 8)), 0.0f, 1e-4f);
    EXPECT_NE(copy->transform().child(0)->object().get_component<Takingvalues>(), nullptr);
    EXPECT_FALSE(engine.find_any("BlockTemplate")->active_self()) << "the template itself stays inactive";
}

TEST(PlayArea, AFlyingFormTurnsBackNearTheEdgeAndNothingLeavesOrFallsThrough) {
    Engine engine;
    SceneObject& area = engine.create_object("PlayArea");
    PlayAreaBounds& bounds = area.add_component<PlayAreaBounds>();
    // The area reaches 400 units from the centre each way, and the turning band is its outer 100,
    // from 300 to 400.
    bounds.half_size = 400;
    bounds.margin = 100;
    bounds.ceiling = 150;
    SceneObject& plane = engine.create_object("plane");
    plane.set_tag("Player");
    // Flying east (+x), 20 units into the edge band.
    plane.transform().set_position({320, 60, 0});
    plane.transform().set_euler_angles({0, 90, 0});
    SceneObject& walker = engine.create_object("robot");
    walker.set_tag("Player");
    walker.transform().set_position({0, 0, 0});
    SceneObject& scenery = engine.create_object("Lamp");  // not a form: left alone
    scenery.transform().set_position({900, -50, 0});
    // This is 1 while the plane heads straight for the east edge and falls as it turns either way,
    // so the test does not fix the side it turns to.
    auto heading_x = [&] { return plane.transform().forward().x; };
    // Without a turn these 60 units would take the plane from 320 to 380, still inside the edge.
    // The change of heading therefore comes from the band and not from being stopped at 400.
    for (int i = 0; i < 60; ++i) {
        plane.transform().translate({0, 0, 1.0f}, Space::Self);  // a fly mover's step
        engine.step(1.0 / 60.0);
    }
    EXPECT_LT(heading_x(), 0.99f) << "it has begun to turn";
    for (int i = 0; i < 600; ++i) {
        plane.transform().translate({0, 0, 1.0f}, Space::Self);
        engine.step(1.0 / 60.0);
        // Checked after each step and not just at the end, since a plane that left the area and
        // came back would otherwise go unnoticed. The slack is for float rounding.
        ASSERT_LE(std::abs(plane.transform().position().x), 400.0f + 1e-3f);
        ASSERT_LE(std::abs(plane.transform().position().z), 400.0f + 1e-3f);
    }
    EXPECT_LT(std::abs(plane.transform().position().x), 400.0f) << "came round, not pinned to the edge";
    // The ceiling, the floor, the edge for any form; the ground form in the middle is untouched.
    plane.transform().set_position({0, 400, 0});
    walker.transform().set_position({10, -30, 500});
    engine.step(1.0 / 60.0);
    EXPECT_FLOAT_EQ(plane.transform().position().y, 150.0f);
    // The three axes are handled apart: x is in range and stays 10, y is below the floor and
    // becomes 1, and z is cut from 500 to 400.
    EXPECT_EQ(walker.transform().position(), glm::vec3(10, 1, 400));
    EXPECT_EQ(scenery.transform().position(), glm::vec3(900, -50, 0));
    walker.transform().set_position({5, 0, 5});
    walker.transform().set_euler_angles({0, 90, 0});
    engine.step(1.0 / 60.0);
    // Height 0 is left as it is, so the lift to 1 seen above applies to a form that has sunk below
    // the floor and not to one standing on it.
    EXPECT_EQ(walker.transform().position(), glm::vec3(5, 0, 5));
    EXPECT_NEAR(walker.transform().forward().x, 1.0f, 1e-5f);
}

}  // namespace
