// The vehicle kit: the control panels' inputs (held buttons, keys, the
// controller, a joystick), arcade driving of a rigid body on real physics
// (throttle to top speed, brakes, reverse, steering), the can-control flag,
// the motorbike's speed and lean, and the bike camera.
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/UI.h"
#include "kits/vehicles/BikeCamera.h"
#include "kits/vehicles/BikeController.h"
#include "kits/vehicles/BikePanel.h"
#include "kits/vehicles/VehicleController.h"
#include "kits/vehicles/VehiclePanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ish;

namespace {

// One step of the engine clock, in seconds. The expected speeds and angles below are worked out at
// this rate, so a different step would change how many frames a second of driving takes.
constexpr double kFrame = 1.0 / 60.0;

// The button is 100 units square with its pivot in the corner, so x places an edge and not the
// middle. The scene passes 20, 140, 260 and 380, which leaves gaps of 20, and a touch on one
// button's centre cannot land on its neighbour.
std::string button(const std::string& name, int x) {
    return R"({"name": ")" + name + R"(", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [100, 100],
       "position": [)" + std::to_string(x) + R"(, 20]},
      {"type": "Image"}, {"type": "Button"}]})";
}

// A car and a bike on solid ground, a vehicle panel with four buttons and a
// joystick, a bike panel, and a camera carrying the bike camera.
std::string scene() {
    // The numbers here are what the tests count on. The ground is 2 thick and centred at y -1, so
    // its top is at 0, and boxes 1.2 high centred at 0.6 start out resting on it. The bike stands
    // 40 along x, clear of the car's run along z. "Loose" has a wheel with no vehicle above it,
    // and the bike camera starts disabled so that a test can switch it on.
    return R"({"objects": [
  {"name": "Ground", "position": [0, -1, 0], "components": [{"type": "BoxCollider", "size": [2000, 2, 2000]}]},
  {"name": "Car", "position": [0, 0.6, 0], "components": [
     {"type": "RigidBody", "mass": 800},
     {"type": "BoxCollider", "size": [2, 1.2, 4]},
     {"type": "VehicleController", "panel": "Panel", "top_speed": 20, "acceleration": 10,
      "brake_deceleration": 30, "reverse_speed": 5, "rolling_drag": 4, "steer_speed": 60}],
   "children": [{"name": "CarWheel", "position": [1, -0.15, 1.5], "components": [{"type": "WheelSpin", "radius": 0.5}]}]},
  {"name": "Loose", "components": [{"type": "WheelSpin"}]},
  {"name": "Bike", "position": [40, 0.6, 0], "components": [
     {"type": "RigidBody", "mass": 200},
     {"type": "BoxCollider", "size": [0.8, 1.2, 2.2]},
     {"type": "BikeController", "lean_model": "BikeBody", "top_speed": 30, "acceleration": 15}],
   "children": [{"name": "BikeBody"}]},
  {"name": "Camera", "position": [0, 10, -10], "components": [{"type": "BikeCamera", "enabled": false, "bike": "Bike"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [
       {"type": "VehiclePanel", "ThrottleButton": "Throttle", "BrakeButton": "Brake", "LeftButton": "Left",
        "RightButton": "Right", "joystick": "Stick"}],
     "children": [)" + button("Throttle", 20) + "," + button("Brake", 140) + "," + button("Left", 260) + "," +
           button("Right", 380) + R"(,
       {"name": "Stick", "components": [
          {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [200, 200],
           "position": [600, 300]},
          {"type": "Image"}, {"type": "VirtualJoystick", "keyboard": false}]}]},
    {"name": "BikeControls", "components": [{"type": "BikePanel"}]}]}
]})";
}

// Each test gets a fresh engine holding the whole scene. Tests push raw input, step whole frames
// and then read the components. The accessors look their object up by name on each call and
// dereference the result unchecked, so a name must exist in scene() and carry the component asked
// for.
class VehicleTest : public ::testing::Test {
protected:
    VehicleTest() {
        auto built = build_scene(nlohmann::json::parse(scene()), "vehicles.json", engine);
        // The roots are moved into the engine, so `built` no longer holds the trees afterwards;
        // tests reach objects through object().
        engine.attach_trees(std::move(built->roots));
        run(0.5);  // settle on the ground
    }
    void frame() { engine.step(kFrame); }
    void run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest whole frame. 0.2 / kFrame comes to
        // about 12, and a result a hair under 12 would otherwise be cut to 11.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) frame();
    }
    SceneObject& object(const std::string& name) { return *engine.find_any(name); }
    VehicleController& car() { return *object("Car").get_component<VehicleController>(); }
    BikeController& bike() { return *object("Bike").get_component<BikeController>(); }
    VehiclePanel& panel() { return *object("Panel").get_component<VehiclePanel>(); }
    Input& input() { return Input::current(); }
    void key(const std::string& k, bool down) {
        input().push_key(k, down);
        frame();
    }
    // A finger held on a button's centre (id `finger`).
    void press(const std::string& name, int finger) {
        // The centre comes from the UI's own layout, so the buttons can move in scene() without a
        // change here. A failed ASSERT leaves this helper but not the test that called it.
        const auto c = UI::current().centre(object(name));
        ASSERT_TRUE(c.has_value());
        input().push_touch(finger, *c, TouchPhase::Began);
        frame();
    }
    // `finger` must be the id given to press(), since the id is what ties the end of a touch to
    // its beginning. Frames are run before returning so that the panel can be read straight away.
    void lift(const std::string& name, int finger) {
        input().push_touch(finger, *UI::current().centre(object(name)), TouchPhase::Ended);
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    Engine engine;
};

TEST_F(VehicleTest, ThePanelTurnsButtonsKeysAndItsJoystickIntoDrivingInput) {
    // Reads the panel as it stands and steps nothing, so a caller that has just pushed input must
    // run a frame first.
    auto expect_input = [&](DriveInput want, const char* what) {
        const DriveInput got = panel().input();
        EXPECT_NEAR(got.throttle, want.throttle, 1e-4f) << what;
        EXPECT_NEAR(got.brake, want.brake, 1e-4f) << what;
        EXPECT_NEAR(got.steer, want.steer, 1e-4f) << what;
    };
    expect_input({0, 0, 0}, "nothing held");

    press("Throttle", 1);
    press("Right", 2);
    expect_input({1, 0, 1}, "throttle and right buttons held");
    lift("Throttle", 1);
    lift("Right", 2);
    expect_input({0, 0, 0}, "released");

    struct KeyCase {
        std::vector<std::string> keys;
        DriveInput want;
    };
    // Letters and arrows are both covered. In the last row "d" and "a" are held together and
    // cancel to a steer of 0, while "s" still brakes in full.
    const std::vector<KeyCase> keys = {
        {{"w"}, {1, 0, 0}}, {{"up", "left"}, {1, 0, -1}}, {{"space"}, {0, 1, 0}}, {{"s", "d", "a"}, {0, 1, 0}},
    };
    for (const auto& c : keys) {
        for (const auto& k : c.keys) input().push_key(k, true);
        frame();
        expect_input(c.want, c.keys.front().c_str());
        // Released, with a frame to take effect, so that one row's keys do not add to the next
        // row's.
        for (const auto& k : c.keys) input().push_key(k, false);
        frame();
    }

    // The joystick: up throttles, down brakes, sideways steers, in part.
    const auto stick = UI::current().screen_rect(object("Stick"));
    ASSERT_TRUE(stick.has_value());
    // The touch begins at the centre and is then dragged, with a frame for each event. The stick
    // is 200 across, so 100 is full travel: an offset of 50 right gives a steer of 0.5, and 100
    // down gives a brake of 1. Touch y grows downward.
    input().push_touch(4, stick->centre(), TouchPhase::Began);
    frame();
    input().push_touch(4, stick->centre() + glm::vec2(50, 100), TouchPhase::Moved);  // right half, full down
    frame();
    expect_input({0, 1, 0.5f}, "joystick down and right");

    // Finger 4 is still down, so the stick's brake and steer must stay as they were while the
    // trigger adds a throttle of 0.6. This shows that the sources combine and do not replace each
    // other.
    input().set_controller_connected(true);
    input().set_axis("righttrigger", 0.6f);
    frame();
    expect_input({0.6f, 1, 0.5f}, "controller trigger with the joystick");

    // A hidden panel gives nothing, whatever is held.
    object("Panel").set_active(false);
    // No frame is run after hiding, so the panel has to answer with zeros at once, although the
    // stick and the trigger are both still held.
    expect_input({0, 0, 0}, "hidden");
}

TEST_F(VehicleTest, ThrottleBrakeAndReverse) {
    const float start_z = object("Car").transform().position().z;
    input().push_key("w", true);
    run(1.0);
    EXPECT_NEAR(car().speed(), 10.0f, 0.5f) << "10 units a second² for one second";
    // The top speed is reached after 2 of the 4 seconds. Those cover about 20 units and the
    // remaining 2 seconds about 40 more, so some 60 in all, well over the 40 asked for below.
    run(3.0);
    EXPECT_NEAR(car().speed(), 20.0f, 0.05f) << "held at the top speed";
    EXPECT_GT(object("Car").transform().position().z - start_z, 40.0f) << "it went forward";
    EXPECT_NEAR(object("Car").transform().position().x, 0.0f, 0.05f) << "straight";

    input().push_key("w", false);
    run(1.0);
    EXPECT_NEAR(car().speed(), 16.0f, 0.5f) << "rolling drag of 4 a second²";

    input().push_key("s", true);
    // Half a second at 30 takes 15 off the 16 left by rolling, which leaves about 1. The same key
    // must then carry the car through zero into reverse during the next run.
    run(0.5);
    EXPECT_NEAR(car().speed(), 1.0f, 0.3f) << "30 a second² of brakes";
    run(1.5);
    EXPECT_NEAR(car().speed(), -5.0f, 0.05f) << "then reverse, up to its limit";
    input().push_key("s", false);
    // Rolling drag of 4 brings a reverse speed of 5 to rest in 1.25 seconds, so 2 seconds is
    // enough.
    run(2.0);
    EXPECT_NEAR(car().speed(), 0.0f, 0.05f);
    const glm::vec3 e = object("Car").transform().euler_angles();
    // Euler angles may come back just under 360 for a tiny negative tilt. Shifting by 180,
    // wrapping and shifting back turns 359.99 into -0.01, which then compares as near zero.
    EXPECT_NEAR(std::fmod(e.x + 180.0f, 360.0f) - 180.0f, 0.0f, 0.01f) << "kept upright";
    EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0.0f, 0.01f);
}

// A wheel turns as a wheel of its radius rolls at the car's speed: at 20 a
// second, 40 radians a second for a radius of 0.5; backward when reversing;
// not at all without a vehicle above it.
TEST_F(VehicleTest, WheelsTurnWithTheCarsSpeed) {
    Transform& wheel = object("CarWheel").transform();
    // Taken from the quaternion's x and w, which holds for a rotation about the x axis alone. It
    // avoids Euler angles, whose pitch folds back past 90 degrees while the wheel keeps going
    // round.
    const auto pitch = [&] { return glm::degrees(2.0f * std::atan2(wheel.local_rotation().x, wheel.local_rotation().w)); };
    input().push_key("w", true);
    run(4.0);  // at its top speed of 20
    ASSERT_NEAR(car().speed(), 20.0f, 0.05f);
    float before = pitch();
    // Three frames at 40 radians a second turn the wheel 2 radians, about 115 degrees. The count
    // must stay small: std::remainder gives the shortest way round, so at five frames the turn
    // would be about 191 degrees and would read as -169.
    frames(3);
    float turned = std::remainder(pitch() - before, 360.0f);
    EXPECT_NEAR(turned, glm::degrees(20.0f / 0.5f * static_cast<float>(3 * kFrame)), 1.0f) << "forward";
    input().push_key("w", false);
    input().push_key("s", true);
    // From 20, braking at 30 takes about 0.7 seconds, and the rest of the run gets the car up to
    // its reverse speed.
    run(3.0);
    ASSERT_LT(car().speed(), -4.0f);
    before = pitch();
    frames(3);
    turned = std::remainder(pitch() - before, 360.0f);
    EXPECT_NEAR(turned, glm::degrees(car().speed() / 0.5f * static_cast<float>(3 * kFrame)), 1.0f) << "backward";
    input().push_key("s", false);
    // Checked after all the driving, so a wheel that picked up some other vehicle's speed would
    // have turned by now.
    EXPECT_EQ(object("Loose").transform().local_rotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(VehicleTest, SteeringBitesWithSpeedAndTurnsTheOtherWayBackingUp) {
    auto yaw = [&] { return object("Car").transform().euler_angles().y; };
    const float still = yaw();
    input().push_key("d", true);
    run(1.0);
    EXPECT_NEAR(yaw(), still, 0.01f) << "no turning at a standstill";
    input().push_key("w", true);
    run(2.0);
    input().push_key("w", false);
    // Adding 360 before the wrap puts the turn between 0 and 360, so a right turn reads as a small
    // angle and a left turn of 40 reads as 320. That is why under 180 means right here, and over
    // 180 means left in the reversing check.
    const float forward_turn = std::fmod(yaw() - still + 360.0f, 360.0f);
    EXPECT_GT(forward_turn, 30.0f) << "right turns right going forward";
    EXPECT_LT(forward_turn, 180.0f);
    // Steering is let go before the car stops and backs up, so the heading noted below is not
    // still being steered when the reverse turn is measured.
    input().push_key("d", false);

    input().push_key("s", true);
    run(3.0);  // stop, then reverse
    const float before = yaw();
    input().push_key("d", true);
    run(1.0);
    const float reverse_turn = std::fmod(yaw() - before + 360.0f, 360.0f);
    EXPECT_GT(reverse_turn, 180.0f) << "backing up, right swings the nose left";
}

TEST_F(VehicleTest, NoDrivingWithoutControlSwitchedOffOrFrozen) {
    struct Case {
        const char* name;
        void (*set)(VehicleController&, RigidBody&);
    };
    // Each row switches off one thing the drive depends on. The lambdas capture nothing, which is
    // what lets them convert to the plain function pointer in Case.
    const std::vector<Case> cases = {
        {"can_control off", [](VehicleController& c, RigidBody&) { c.set_can_control(false); }},
        {"controller disabled", [](VehicleController& c, RigidBody&) { c.set_enabled(false); }},
        {"body kinematic", [](VehicleController&, RigidBody& b) { b.set_kinematic(true); }},
        {"flying without gravity", [](VehicleController&, RigidBody& b) { b.set_use_gravity(false); }},
    };
    // Held for the whole loop, so in each case the car would drive off if the switch did not stop
    // it.
    input().push_key("w", true);
    frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& body = *object("Car").get_component<RigidBody>();
        c.set(car(), body);
        const glm::vec3 before = object("Car").transform().position();
        run(1.0);
        // Measured on x and z alone, so a change in height does not count as driving.
        EXPECT_LT(glm::length(glm::vec2(object("Car").transform().position().x - before.x,
                                        object("Car").transform().position().z - before.z)),
                  0.05f);
        // All four switches are put back, whichever one the row used. With "w" still held the car
        // drives again during the 0.2 seconds, so its velocity is cleared once more for the next
        // row to start from rest.
        car().set_can_control(true);
        car().set_enabled(true);
        body.set_kinematic(false);
        body.set_use_gravity(true);
        body.set_velocity(glm::vec3(0.0f));
        run(0.2);
        body.set_velocity(glm::vec3(0.0f));
    }
}

TEST_F(VehicleTest, TheBikeRidesOnlyOnceHandedOverAndLeansIntoTurns) {
    object("Panel").set_active(false);  // only the bike panel listens
    EXPECT_FALSE(bike().can_control);
    input().push_key("w", true);
    run(1.0);
    EXPECT_NEAR(bike().current_speed(), 0.0f, 1e-4f) << "not handed over yet";

    // "w" has been down since before the handover and is not pressed again, so the bike must act
    // on a held key. One second at 15 then gives the speed of 15 checked below.
    bike().set_can_control(true);
    run(1.0);
    EXPECT_NEAR(bike().current_speed(), 15.0f, 0.6f);
    input().push_key("d", true);
    run(1.0);
    EXPECT_GT(bike().lean(), 5.0f) << "banks right";
    const float roll = object("BikeBody").transform().local_euler_angles().z;
    // lean() counts a bank to the right as positive, while the same bank is a negative roll about
    // z on the lean model, hence the minus sign. The wrap handles a roll reported as, say, 350
    // instead of -10.
    EXPECT_NEAR(std::fmod(roll + 180.0f, 360.0f) - 180.0f, -bike().lean(), 0.01f) << "right side down";
    input().push_key("d", false);
    run(2.0);
    EXPECT_LT(std::abs(bike().lean()), 1.0f) << "and straightens up";
}

TEST_F(VehicleTest, TheBikeCameraChasesTheBikeWhileEnabled) {
    auto& cam = *object("Camera").get_component<BikeCamera>();
    const glm::vec3 parked = object("Camera").transform().position();
    run(0.5);
    EXPECT_EQ(object("Camera").transform().position(), parked) << "off: it leaves the camera alone";
    cam.set_enabled(true);
    // A yaw of 90 turns the bike's forward from +Z to +X, so "behind" becomes a smaller x. This
    // tells a camera that follows the heading from one that keeps a fixed offset along z.
    object("Bike").transform().set_euler_angles({0, 90, 0});
    // The camera gets 3 seconds to come round from its parked place. Its own distance and height
    // are used below, so changed defaults do not break the test.
    run(3.0);
    const glm::vec3 bike_at = object("Bike").transform().position();
    const glm::vec3 at = object("Camera").transform().position();
    EXPECT_NEAR(at.x, bike_at.x - cam.distance, 0.2f) << "behind a bike heading +X";
    EXPECT_NEAR(at.y, bike_at.y + cam.height, 0.2f);
    EXPECT_NEAR(at.z, bike_at.z, 0.2f);
}

}  // namespace
