// Flight in "The City 1": the fly movers' fixed per-frame steps and their
// static flags, take-off and landing for each form kind, the hand-over of
// altitude to the stick, and the tilt of the current form by the stick.
#include "PlayerCity.h"

#include "game/player/BikeflyContrloler.h"
#include "game/player/Carflycontroler.h"
#include "game/player/Helicoptercontroler.h"
#include "game/player/PlaneControler.h"
#include "game/player/Roboflycontroler.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "kits/vehicles/VehicleController.h"

#include <vector>

using namespace playercity;

namespace {

// These tests fly the player's forms and compare positions, camera, stick and controls with
// worked-out values. Each form's mover reads a pair of static flags, one for cruising and one for
// climbing, and the tests reach them through pointers so that one loop can serve different forms.
// A flight runs in a fixed order: take-off raises both flags, the climb flag drops after two
// seconds and the stick takes over altitude, and landing clears the cruise. Since the flags are
// static they outlive a scene, and a mover clears its own when it starts, so a test that sets them
// by hand does so after the form has appeared.
struct MoverFlags {
    bool* cruise;
    bool* climb;
};

// The ten flags, by the form they move.
MoverFlags flags_of(const std::string& form) {
    if (form == "robot") return {&Roboflycontroler::car_trans_check, &Roboflycontroler::car_trans_up_check};
    if (form == "leopard") return {&Carflycontroler::car_trans_check, &Carflycontroler::car_trans_up_check};
    if (form == "bike") return {&BikeflyContrloler::bike_trans_check, &BikeflyContrloler::bike_trans_up_check};
    if (form == "helicopter") return {&Helicoptercontroler::heli_trans_check, &Helicoptercontroler::heli_trans_up_check};
    // Any name not matched above ends up here, so a misspelt form would quietly give the plane's
    // flags.
    return {&PlaneControler::plane_trans_check, &PlaneControler::plane_trans_up_check};
}

// Names must match the scene's object names as well as the cases of flags_of, because become()
// compares them with the current form's name.
const std::vector<std::string> kForms = {"robot", "leopard", "bike", "helicopter", "plane"};

class FlightTest : public PlayerCityTest {
protected:
    void become(const std::string& form) {
        // The robot is the form a scene starts with, so there is nothing to request or wait for.
        if (form == "robot") return;
        request(form);
        // The change of form takes time. The wait needs both the name and the active state, as the
        // new form may be current before it is shown, and it is limited to 6 seconds.
        run_until([&] { return current().name == form && current().active_in_hierarchy(); }, 6.0);
        run(0.3);
    }
};

// Movers step by fixed distances per frame, whatever the frame's length. The
// air forms have no rigid body, so nothing but the mover moves them.
TEST_F(FlightTest, MoversStepAFixedDistancePerFrameAlongTheirOwnAxes) {
    struct Row {
        const char* form;
        float cruise, climb;
    };
    const std::vector<Row> rows = {{"helicopter", 0.7f, 0.2f}, {"plane", 1.0f, 0.2f}};
    for (const Row& row : rows) {
        for (double dt : {1.0 / 60.0, 1.0 / 30.0}) {
            SCOPED_TRACE(std::string(row.form) + " at " + std::to_string(1.0 / dt) + " fps");
            load(5);
            become(row.form);
            ish::Transform& t = current().transform();
            t.set_euler_angles({-20.0f, 70.0f, 0.0f});  // nose up, heading off the world axes
            // The axes are read once, before any movement. The flags are set directly instead of
            // through fly(), so flight mode and its tilt by the stick stay out of the measurement.
            const glm::vec3 forward = t.forward(), up = t.up();
            const MoverFlags f = flags_of(row.form);
            for (auto [cruise, climb] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
                *f.cruise = cruise;
                *f.climb = climb;
                const glm::vec3 before = t.position();
                // Ten frames at 30 fps last twice as long as at 60 fps, yet the distance must be
                // equal: a helicopter cruising and climbing goes 7 units along its forward axis
                // and 2 along its own up axis in both cases.
                for (int i = 0; i < 10; ++i) engine().step(dt);
                const glm::vec3 want = before + forward * (cruise ? row.cruise * 10 : 0.0f) + up * (climb ? row.climb * 10 : 0.0f);
                expect_vec(t.position(), want, 1e-3f, std::string("cruise ") + (cruise ? "on" : "off") + ", climb " + (climb ? "on" : "off"));
            }
            *f.cruise = *f.climb = false;
        }
    }
}

TEST_F(FlightTest, TheStepsOfEveryMoverAndTheFlagsTheyStartWith) {
    // The constants each class steps by, per frame.
    EXPECT_FLOAT_EQ(BikeflyContrloler::kCruiseStep, 0.7f);
    EXPECT_FLOAT_EQ(BikeflyContrloler::kClimbStep, 0.3f);
    EXPECT_FLOAT_EQ(Carflycontroler::kCruiseStep, 0.8f);
    EXPECT_FLOAT_EQ(Carflycontroler::kClimbStep, 0.2f);
    // The robot hardly cruises: 60 frames bring it only 0.06 units forward, while its climb step
    // equals the leopard's.
    EXPECT_FLOAT_EQ(Roboflycontroler::kCruiseStep, 0.001f);
    EXPECT_FLOAT_EQ(Roboflycontroler::kClimbStep, 0.2f);
    EXPECT_FLOAT_EQ(PlaneControler::kCruiseStep, 1.0f);
    EXPECT_FLOAT_EQ(Helicoptercontroler::kCruiseStep, 0.7f);

    // Flags left set from an earlier scene are cleared when the movers start;
    // the classes' flags are their own, though two carry the same names.
    for (const auto& form : kForms) *flags_of(form).cruise = *flags_of(form).climb = true;
    load(5);
    // Only the form that is active at load has its mover started, so a stale flag of another form
    // stays set until that form first appears.
    EXPECT_FALSE(Roboflycontroler::car_trans_check) << "the robot's mover started with the scene";
    EXPECT_TRUE(Carflycontroler::car_trans_check) << "the leopard's has not started yet";
    become("leopard");
    EXPECT_FALSE(Carflycontroler::car_trans_check);
    EXPECT_FALSE(Carflycontroler::car_trans_up_check);

    // Every take-off and landing clears all ten.
    for (const auto& form : kForms) *flags_of(form).cruise = *flags_of(form).climb = true;
    // The call goes by name through the engine, the way a button binding reaches the controller,
    // so the name is checked along with the effect.
    ASSERT_TRUE(engine().call(controller(), "off_alltranslate"));
    for (const auto& form : kForms) {
        EXPECT_FALSE(*flags_of(form).cruise) << form;
        EXPECT_FALSE(*flags_of(form).climb) << form;
    }
}

TEST_F(FlightTest, RobotTakeOffClimbsForTwoSecondsThenTheStickHoldsAltitude) {
    load(1);
    run(1.0);  // settled on the ground
    ish::Transform& robot = object("robot").transform();
    // A heading of 90 degrees points the robot's forward axis along +X, so its creep can be read
    // from x alone.
    robot.set_euler_angles({0.0f, 90.0f, 0.0f});
    const glm::vec3 start = robot.position();
    fly(true);
    EXPECT_TRUE(RoboTransformControler::flymode);
    EXPECT_TRUE(Roboflycontroler::car_trans_check);
    EXPECT_TRUE(Roboflycontroler::car_trans_up_check);
    EXPECT_FALSE(object("robot").get_component<ish::RigidBody>()->use_gravity);
    EXPECT_FALSE(active("GameControls")) << "the controls go away for the climb";
    EXPECT_FALSE(object("TakeOffButton").active_self());
    EXPECT_TRUE(object("LandButton").active_self());
    EXPECT_TRUE(active("playerjoystick"));

    frames(60);
    const glm::vec3 after_second = robot.position();
    EXPECT_NEAR(after_second.y - start.y, 60 * 0.2f, 0.05f) << "0.2 units a frame";
    EXPECT_NEAR(after_second.x - start.x, 60 * 0.001f, 0.005f) << "creeping forward (+X) 0.001 a frame";
    EXPECT_EQ(stick().vertical_mode, ish::JoystickVerticalMode::Forward) << "still climbing";

    // Together with the 60 frames above this makes 2.1 seconds, just past the two-second climb.
    run(1.1);
    EXPECT_FALSE(Roboflycontroler::car_trans_up_check);
    EXPECT_TRUE(Roboflycontroler::car_trans_check) << "cruising on";
    EXPECT_EQ(stick().vertical_mode, ish::JoystickVerticalMode::WorldVertical);
    EXPECT_TRUE(active("GameControls"));
    EXPECT_TRUE(active("LandButton"));
    const float top = robot.position().y;
    // The full climb is 2 x 60 x 0.2 = 24 units. The tolerance of 0.5 leaves room for about two
    // frames more or less at the moment the climb ends.
    EXPECT_NEAR(top - start.y, 2.0f * 60 * 0.2f, 0.5f);
    run(1.0);
    EXPECT_NEAR(robot.position().y, top, 0.01f) << "no more climbing, no falling";

    // The stick now moves it up and down.
    ish::Input::current().push_key("w", true);
    run(1.0);
    ish::Input::current().push_key("w", false);
    frame();
    // The key was held for one second, so the rise should equal the stick's vertical speed in
    // units per second.
    EXPECT_NEAR(robot.position().y - top, stick().vertical_speed * 1.0f, 0.5f);

    fly(false);
    EXPECT_FALSE(RoboTransformControler::flymode);
    EXPECT_TRUE(object("robot").get_component<ish::RigidBody>()->use_gravity);
    EXPECT_EQ(stick().vertical_mode, ish::JoystickVerticalMode::Forward);
    EXPECT_TRUE(object("TakeOffButton").active_self());
    EXPECT_FALSE(object("LandButton").active_self());
    EXPECT_FALSE(Roboflycontroler::car_trans_check);
    // Landing gives the robot its gravity back, and these four seconds let it come down to the
    // height it started from.
    run(4.0);
    EXPECT_NEAR(robot.position().y, start.y, 0.3f) << "back on the ground";
}

TEST_F(FlightTest, TakeOffAndLandingByForm) {
    struct Row {
        const char* form;
        const char* panel;           // hidden at take-off, shown at landing (nullptr: none)
        const char* fly_target;      // camera in flight (nullptr: unchanged)
        float fly_distance, fly_height;
        const char* land_target;     // camera after landing (nullptr: unchanged)
        float land_distance, land_height;
        // True for the forms without a panel, which go on using the stick on the ground. The
        // leopard and the bike get their own panel back instead.
        bool joystick_after_landing;
    };
    // Where a camera target is nullptr, the zeros beside it are placeholders that no check reads.
    const std::vector<Row> rows = {
        {"robot", nullptr, nullptr, 0, 0, nullptr, 0, 0, true},
        {"leopard", "VehiclePanel", "LeopardCameraTarget", 27, 6, "LeopardCameraTarget", 15.8f, 7.56f, false},
        {"bike", "BikePanel", "bike", 27, 8, "bike", 9, 4, false},
        {"helicopter", nullptr, nullptr, 0, 0, nullptr, 0, 0, true},
        {"plane", nullptr, nullptr, 0, 0, nullptr, 0, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        load(5);
        become(row.form);
        // Taken after the change of form, which may move the camera itself, so that only the
        // effect of the take-off is compared.
        const ish::SceneObject* target_before = camera().target.get();
        const float distance_before = camera().distance;
        // Capture begins after the form has appeared, so the line looked for in the bike's case
        // must come from the take-off.
        ish::LogCapture log;

        fly(true);
        const MoverFlags f = flags_of(row.form);
        EXPECT_TRUE(*f.cruise);
        EXPECT_TRUE(*f.climb);
        for (const auto& other : kForms) {
            if (other != row.form) {
                EXPECT_FALSE(*flags_of(other).climb) << other;
            }
        }
        EXPECT_TRUE(active("playerjoystick"));
        if (row.panel) {
            EXPECT_FALSE(active(row.panel));
        }
        if (row.fly_target) {
            EXPECT_EQ(camera().target.get(), &object(row.fly_target));
            EXPECT_FLOAT_EQ(camera().distance, row.fly_distance);
            EXPECT_FLOAT_EQ(camera().height, row.fly_height);
        } else {
            EXPECT_EQ(camera().target.get(), target_before);
            EXPECT_EQ(camera().distance, distance_before);
        }
        if (std::string(row.form) == "leopard") {
            EXPECT_FALSE(current().get_component<ish::VehicleController>()->enabled()) << "no driving in the air";
        }
        if (std::string(row.form) == "bike") {
            EXPECT_TRUE(log.contains("abc"));
        }

        // Long enough for the two-second climb to end while the cruise goes on.
        run(2.1);
        EXPECT_FALSE(*f.climb);
        EXPECT_TRUE(*f.cruise);
        EXPECT_EQ(stick().vertical_mode, ish::JoystickVerticalMode::WorldVertical);

        fly(false);
        EXPECT_FALSE(*f.cruise);
        EXPECT_EQ(active("playerjoystick"), row.joystick_after_landing);
        if (row.panel) {
            EXPECT_TRUE(active(row.panel));
        }
        if (row.land_target) {
            EXPECT_EQ(camera().target.get(), &object(row.land_target));
            EXPECT_FLOAT_EQ(camera().distance, row.land_distance);
            EXPECT_FLOAT_EQ(camera().height, row.land_height);
        }
        if (row.joystick_after_landing) {
            EXPECT_EQ(stick().vertical_mode, ish::JoystickVerticalMode::Forward);
        }
        if (std::string(row.form) == "leopard") {
            EXPECT_TRUE(current().get_component<ish::VehicleController>()->enabled()) << "it drives again after landing";
        }
    }
}

TEST_F(FlightTest, StoppingTheCruiseLeavesAltitudeOnTheStick) {
    load(5);
    become("plane");
    fly(true);
    // The climb has to be over before measuring, or its 0.2 a frame would add to the cruise
    // distance.
    run(2.2);
    ish::Transform& plane = current().transform();
    const glm::vec3 before = plane.position();
    frames(30);
    // The length of the whole move is compared, not one axis, so the plane's heading does not
    // matter: 30 frames at 1 unit make 30.
    EXPECT_NEAR(glm::length(plane.position() - before), 30.0f, 1.0f) << "1 unit a frame, stick or no stick";

    ASSERT_TRUE(engine().call(controller(), "off_playertranslate"));
    EXPECT_FALSE(PlaneControler::plane_trans_check);
    const glm::vec3 held = plane.position();
    frames(30);
    expect_vec(plane.position(), held, 1e-3f, "the plane hangs still");
    ish::Input::current().push_key("s", true);
    run(0.5);
    ish::Input::current().push_key("s", false);
    frame();
    // Half a second must bring it down more than 5 units, so this needs a stick speed of over 10
    // units a second.
    EXPECT_LT(plane.position().y, held.y - 5.0f) << "the stick still moves it down";
    EXPECT_TRUE(RoboTransformControler::flymode);
}

// The HUD's stop button, in both cities: shown only while the form flies
// past its climb, on screen and clear of every other control, and a press on
// it ends the cruise with the form still in the air.
TEST_F(FlightTest, TheHudStopButtonEndsTheCruiseInBothCities) {
    for (const auto& [scene, level] : {std::pair{"The City 1", 5}, std::pair{"The City 3", 10}}) {
        SCOPED_TRACE(scene);
        CityTest::load(level, scene);
        run(5.05);
        // The controls stay hidden until the mission has started, and this test is about what is
        // on the screen.
        start_mission();
        become("plane");
        ASSERT_EQ(current().name, "plane");
        EXPECT_FALSE(active("StopButton")) << "on the ground";
        fly(true);
        EXPECT_FALSE(active("StopButton")) << "climbing";
        run(2.2);
        ASSERT_TRUE(active("StopButton"));

        const ish::UI& ui = ish::UI::current();
        const auto stop = ui.screen_rect(object("StopButton"));
        ASSERT_TRUE(stop.has_value());
        EXPECT_GE(stop->min.x, 0.0f);
        EXPECT_GE(stop->min.y, 0.0f);
        // The limits here and below assume a screen of 1280 by 720.
        EXPECT_LE(stop->max.x, 1280.0f);
        EXPECT_LE(stop->max.y, 720.0f);
        for (ish::SceneObject* o : engine().all_objects()) {
            // Only buttons that are active right now count, since hidden ones may share the same
            // place.
            if (o->name == "StopButton" || o->get_component<ish::Button>() == nullptr || !o->active_in_hierarchy()) {
                continue;
            }
            const auto r = ui.screen_rect(*o);
            if (!r) continue;
            // Two rectangles are apart when one lies wholly to one side of the other on either
            // axis. Touching edges pass: a button that starts at x = 200 is clear of one that ends
            // there.
            const bool apart = r->max.x <= stop->min.x || stop->max.x <= r->min.x || r->max.y <= stop->min.y ||
                               stop->max.y <= r->min.y;
            EXPECT_TRUE(apart) << "StopButton lies over " << o->name;
        }

        // Here the cruise is ended through the button itself, not by calling the controller, so
        // the button's binding is tested too.
        press_and_lift("StopButton");
        frame();
        EXPECT_FALSE(PlaneControler::plane_trans_check);
        EXPECT_TRUE(RoboTransformControler::flymode);
        const glm::vec3 held = current().transform().position();
        frames(30);
        expect_vec(current().transform().position(), held, 1e-3f, "the plane hangs still");

        fly(false);
        EXPECT_FALSE(active("StopButton")) << "landed";
    }
}

TEST_F(FlightTest, TheStickTiltsTheFlyingFormKeepingItsHeading) {
    struct Case {
        const char* keys;  // held this frame
        float pitch, roll;  // expected local Euler angles (degrees, -180..180)
    };
    const std::vector<Case> cases = {
        {"", 0, 0}, {"w", -30, 0}, {"s", 30, 0}, {"d", 0, -45}, {"a", 0, 45}, {"wd", -30, -45},
    };
    load(5);
    become("helicopter");
    current().transform().set_euler_angles({0.0f, 123.0f, 0.0f});
    fly(true);
    run(2.2);
    // The expected heading carries over from case to case, so their order matters. Roll gives the
    // direction: "d" has roll -45, so the factor is +1 and the heading grows by one frame of the
    // stick's turning speed, while "a" takes the same amount off.
    float yaw = 123.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("keys \"") + c.keys + "\"");
        std::string keys = c.keys;
        for (char k : keys) ish::Input::current().push_key(std::string(1, k), true);
        // A single frame must give the full tilt, as the angles below are compared without any
        // time for easing in.
        frame();
        const glm::vec3 e = current().transform().local_euler_angles();
        // Euler angles may come back as 330 instead of -30. Their difference of 360 folds to 0 in
        // angle_between, where a plain comparison would fail.
        EXPECT_NEAR(angle_between(e.x, c.pitch), 0.0f, 0.01f);
        EXPECT_NEAR(angle_between(e.z, c.roll), 0.0f, 0.01f);
        // The tilt keeps the heading; only the stick's own turn changes it.
        yaw += -c.roll / 45.0f * stick().horizontal_speed * static_cast<float>(kFrame);
        EXPECT_NEAR(angle_between(e.y, yaw), 0.0f, 0.01f);
        for (char k : keys) ish::Input::current().push_key(std::string(1, k), false);
        frame();
    }

    // On the ground the stick tilts nothing, and landing levels the form.
    ish::Input::current().push_key("w", true);
    frame();
    // The key is still down at landing, so a form that kept following the stick would show a pitch
    // of -30 in the checks below.
    fly(false);
    frames(5);
    const glm::vec3 e = current().transform().local_euler_angles();
    EXPECT_NEAR(angle_between(e.x, 0.0f), 0.0f, 0.01f);
    EXPECT_NEAR(angle_between(e.z, 0.0f), 0.0f, 0.01f);
    ish::Input::current().push_key("w", false);
    frame();
}

// A form destroyed in flight leaves no current form: the frame step skips the
// tilt (no error line each frame) and still clamps the target counter.
TEST_F(FlightTest, AFormDestroyedInFlightLeavesTheFrameStepQuiet) {
    load(5);
    become("helicopter");
    fly(true);
    run(2.2);
    ASSERT_TRUE(RoboTransformControler::flymode);
    engine().destroy(current());
    // One frame lets the destruction take effect before the current form is expected to be empty.
    frame();
    ASSERT_TRUE(controller().getcurrent_objplayer().empty());

    // Capturing only from here leaves out whatever was logged while the form was being destroyed.
    ish::LogCapture log;
    // Three above the limit, so the check at the end can only pass if the frame step still reaches
    // its clamp without a form.
    RoboTransformControler::carshitcount = controller().target_count() + 3;
    frames(30);
    EXPECT_FALSE(log.contains_substring("RoboTransformControler.update")) << "no error line in flight without a form";
    EXPECT_EQ(RoboTransformControler::carshitcount, controller().target_count()) << "the counter is still clamped";
}

}  // namespace
