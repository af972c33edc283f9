// Forms and transformations in "The City 1": the form table driven through
// the robot-to-form and the form-to-form sequences (slot, camera target,
// distance and height, lift, joystick speed, heading carried over), their
// timing and sounds, the air-form lock, and the requests that change nothing.
#include "PlayerCity.h"

#include "engine/animation/Animator.h"
#include "engine/ui/Image.h"
#include "game/enemies/DamageManager.h"
#include "kits/minimap/MinimapController.h"
#include "kits/vehicles/BikeController.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace playercity;

namespace {

struct FormRow {
    const char* form;           // the request
    int slot;                   // where it sits in `players`
    const char* camera_target;  // the follow camera's target once it shows
    float distance, height;
    float lift;                 // above the replaced form's position
    bool joystick;              // the main joystick is shown with it
    const char* panel;          // the vehicle panel shown with it, or nullptr
    std::optional<float> stick_speed;  // vertical-axis speed set, when the sequence sets one
};

class TransformationTest : public PlayerCityTest {
protected:
    // Turns the current form to `yaw` so the heading carried over is not a default.
    void face(float yaw) { current().transform().set_euler_angles({0.0f, yaw, 0.0f}); }

    // Asks for `form` and runs until it shows; the game seconds that took.
    double transform_to(const std::string& form) {
        request(form);
        return run_until([&] { return current().name == form && current().active_in_hierarchy(); }, 6.0);
    }

    void expect_shown_form(const FormRow& row, const glm::vec3& saved_position, float saved_yaw) {
        SCOPED_TRACE(row.form);
        ish::SceneObject& form = current();
        EXPECT_EQ(&form, controller().players[static_cast<std::size_t>(row.slot)].get());
        EXPECT_TRUE(form.active_in_hierarchy());
        // In its place; a ground form whose collider reaches lower than the
        // replaced form's is lifted clear of the ground (never by more than
        // resting on it takes).
        const glm::vec3 want = saved_position + glm::vec3(0, row.lift, 0);
        const glm::vec3 got = form.transform().position();
        EXPECT_NEAR(got.x, want.x, 1e-3f) << "position x";
        EXPECT_NEAR(got.z, want.z, 1e-3f) << "position z";
        EXPECT_GE(got.y, want.y - 1e-3f) << "position y";
        EXPECT_LE(got.y, want.y + 0.15f) << "position y";
        EXPECT_NEAR(angle_between(form.transform().euler_angles().y, saved_yaw), 0.0f, 0.01f) << "heading";
        EXPECT_EQ(camera().target.get(), &object(row.camera_target));
        EXPECT_FLOAT_EQ(camera().distance, row.distance);
        EXPECT_FLOAT_EQ(camera().height, row.height);
        EXPECT_EQ(active("playerjoystick"), row.joystick);
        for (const char* panel : {"VehiclePanel", "BikePanel"}) {
            EXPECT_EQ(active(panel), row.panel != nullptr && std::string(row.panel) == panel) << panel;
        }
        if (row.joystick) {
            EXPECT_EQ(stick().vertical_mode, ish::JoystickVerticalMode::Forward);
        }
        EXPECT_EQ(object("Minimap").get_component<ish::MinimapController>()->player.get(), &form);
        EXPECT_TRUE(active("GameControls")) << "the in-level controls come back";
        EXPECT_FALSE(active("Animrobot"));
        EXPECT_FALSE(active("TransformFlash"));
        EXPECT_FALSE(active("TransformSmoke"));
        if (auto* body = form.get_component<ish::RigidBody>()) {
            EXPECT_FALSE(body->is_kinematic);
        }
    }
};

TEST_F(TransformationTest, RobotToEachFormThroughTheAnimationModel) {
    const std::vector<FormRow> rows = {
        {"leopard", 1, "LeopardCameraTarget", 15.8f, 7.58f, 0.0f, false, "VehiclePanel", std::nullopt},
        {"bike", 2, "bike", 9.0f, 4.0f, 0.0f, false, "BikePanel", std::nullopt},
        {"helicopter", 3, "helicopter", 44.0f, 10.0f, 24.0f, true, nullptr, std::nullopt},
        {"plane", 4, "plane", 15.0f, 5.0f, 34.0f, true, nullptr, std::nullopt},
    };
    for (const FormRow& row : rows) {
        SCOPED_TRACE(row.form);
        load(5);
        face(37.0f);
        frame();
        stick().set_vertical_speed(17.0f);
        const glm::vec3 saved = object("robot").transform().position();
        const float yaw = object("robot").transform().euler_angles().y;

        request(row.form);
        // At once: the robot goes, the model plays in its place, the new form
        // is current but not yet shown, the camera closes in.
        EXPECT_FALSE(active("robot"));
        EXPECT_FALSE(active("playerjoystick"));
        EXPECT_FALSE(active("GameControls"));
        EXPECT_TRUE(active("Animrobot"));
        expect_vec(object("Animrobot").transform().position(), saved, 1e-4f, "model");
        EXPECT_EQ(current().name, row.form);
        EXPECT_FALSE(current().active_in_hierarchy());
        EXPECT_EQ(camera().target.get(), &object("CloseViewTarget"));
        EXPECT_FLOAT_EQ(camera().distance, 13.0f);
        EXPECT_FLOAT_EQ(camera().height, 4.0f);
        EXPECT_EQ(active("BikePanel"), std::string(row.form) == "bike") << "the bike's panel shows at once";

        // One second in, the effects burn five units above the robot's place.
        run_until([&] { return active("TransformFlash"); }, 2.0);
        expect_vec(object("TransformFlash").transform().position(), saved + glm::vec3(0, 5, 0), 1e-4f, "effect");
        EXPECT_TRUE(active("TransformSmoke"));

        const double shown_after = 1.0 + run_until([&] { return current().active_in_hierarchy(); }, 3.0);
        EXPECT_NEAR(shown_after, 2.5, 0.05);
        expect_shown_form(row, saved, yaw);
        EXPECT_FLOAT_EQ(stick().vertical_speed, 17.0f) << "this sequence leaves the stick's speed alone";
        if (std::string(row.form) == "bike") {
            EXPECT_TRUE(current().get_component<ish::BikeController>()->can_control);
        }
    }
}

TEST_F(TransformationTest, FormToFormKeepsTheOldFormFrozenUntilTheNewOneReplacesIt) {
    const std::vector<std::pair<const char*, FormRow>> rows = {
        {"leopard", {"robot", 0, "CameraTarget", 44.0f, 10.0f, 2.0f, true, nullptr, 10.0f}},
        {"bike", {"leopard", 1, "LeopardCameraTarget", 15.8f, 7.56f, 0.0f, false, "VehiclePanel", std::nullopt}},
        {"leopard", {"bike", 2, "bike", 9.0f, 4.0f, 0.0f, false, "BikePanel", std::nullopt}},
        {"leopard", {"helicopter", 3, "helicopter", 45.34f, 10.34f, 24.0f, true, nullptr, 30.0f}},
        {"helicopter", {"plane", 4, "plane", 15.0f, 5.0f, 34.0f, true, nullptr, 50.0f}},
    };
    for (const auto& [from, row] : rows) {
        SCOPED_TRACE(std::string(from) + " to " + row.form);
        load(5);
        face(-64.0f);
        stick().set_vertical_speed(17.0f);
        ASSERT_LT(transform_to(from), 3.0);
        run(0.5);
        ish::SceneObject& old = current();
        const glm::vec3 saved = old.transform().position();
        const float yaw = old.transform().euler_angles().y;

        request(row.form);
        EXPECT_EQ(&current(), &old) << "the current form changes only after the effects";
        EXPECT_TRUE(old.active_in_hierarchy()) << "the old form stays in view";
        if (auto* body = old.get_component<ish::RigidBody>()) {
            EXPECT_TRUE(body->is_kinematic) << "and frozen";
        }
        EXPECT_FALSE(active("VehiclePanel"));
        EXPECT_FALSE(active("BikePanel"));
        EXPECT_FALSE(active("playerjoystick"));
        EXPECT_FALSE(active("Animrobot")) << "no animation model between two vehicle forms";
        expect_vec(object("robot").transform().position(), saved, 1e-4f, "the robot waits at the old place");
        EXPECT_EQ(camera().target.get(), &object("CloseViewTarget"));
        EXPECT_FLOAT_EQ(camera().distance, 13.0f);
        EXPECT_FLOAT_EQ(camera().height, 4.0f);

        run_until([&] { return active("TransformFlash"); }, 3.0);
        expect_vec(object("TransformFlash").transform().position(), saved + glm::vec3(0, 1, 0), 1e-4f, "effect");
        EXPECT_TRUE(old.active_in_hierarchy());

        const double shown_after = 2.0 + run_until([&] { return &current() != &old; }, 3.0);
        EXPECT_NEAR(shown_after, 3.5, 0.05);
        EXPECT_FALSE(old.active_in_hierarchy());
        expect_shown_form(row, saved, yaw);
        if (row.stick_speed) {
            EXPECT_FLOAT_EQ(stick().vertical_speed, *row.stick_speed);
        } else {
            EXPECT_FLOAT_EQ(stick().vertical_speed, 17.0f);
        }
    }
}

TEST_F(TransformationTest, TheSoundFallsAtTwoFiveAndSixSecondsFromTheRobotAndAtTwoFromAForm) {
    load(5);
    auto whines = [&] {
        std::vector<double> at;
        for (const auto& e : ish::Audio::current().recording()->events_for("transform_whine")) at.push_back(e.game_time);
        return at;
    };
    const double t0 = engine().clock.time;
    request("leopard");
    run(6.5);
    const auto first = whines();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_NEAR(first[0] - t0, 2.0, 0.02);
    EXPECT_NEAR(first[1] - t0, 5.0, 0.02);
    EXPECT_NEAR(first[2] - t0, 6.0, 0.02);

    const double t1 = engine().clock.time;
    request("bike");
    run(4.0);
    const auto second = whines();
    ASSERT_EQ(second.size(), 4u);
    EXPECT_NEAR(second[3] - t1, 2.0, 0.02);
}

TEST_F(TransformationTest, APausedGameHoldsTheSequence) {
    load(1);
    request("leopard");
    run(1.0);
    engine().clock.time_scale = 0.0;
    run(5.0);
    EXPECT_FALSE(active("leopard"));
    EXPECT_TRUE(active("Animrobot"));
    EXPECT_EQ(transform_sounds(), 0u);
    engine().clock.time_scale = 1.0;
    const double rest = run_until([&] { return active("leopard"); }, 3.0);
    EXPECT_NEAR(rest, 1.5, 0.05) << "the sequence goes on where it stood";
}

TEST_F(TransformationTest, AirFormsOpenFromTheSixthLevel) {
    struct Case {
        int level;
        const char* form;
        bool opens;
    };
    const std::vector<Case> cases = {
        {0, "helicopter", false}, {4, "helicopter", false}, {4, "plane", false},
        {5, "helicopter", true},  {5, "plane", true},       {9, "plane", true},
        {4, "bike", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.form);
        load(c.level);
        fly(true);
        run(0.5);
        request(c.form);
        if (!c.opens) {
            EXPECT_TRUE(active("UnlockAirText"));
            EXPECT_TRUE(RoboTransformControler::flymode) << "a refused request does not land";
            EXPECT_EQ(current().name, "robot");
            EXPECT_TRUE(active("robot"));
            EXPECT_FALSE(active("Animrobot"));
            run(1.9);
            EXPECT_TRUE(active("UnlockAirText"));
            run(0.15);
            EXPECT_FALSE(active("UnlockAirText")) << "the message shows for 2 seconds";
            run(4.5);
            EXPECT_EQ(transform_sounds(), 0u);
            EXPECT_EQ(current().name, "robot");
        } else {
            EXPECT_FALSE(active("UnlockAirText"));
            EXPECT_FALSE(RoboTransformControler::flymode);
            run(3.0);
            EXPECT_EQ(current().name, c.form);
            EXPECT_TRUE(active(c.form));
        }
    }
}

TEST_F(TransformationTest, AskingForTheCurrentFormOrForNoFormChangesNothing) {
    for (const char* start : {"robot", "leopard"}) {
        SCOPED_TRACE(start);
        load(5);
        if (std::string(start) != "robot") {
            ASSERT_LT(transform_to(start), 3.0);
        }
        run(4.0);  // past the last sound of that change
        fly(true);
        run(3.0);
        const ish::SceneObject* target = camera().target.get();
        const float distance = camera().distance;
        const std::size_t sounds = transform_sounds();
        ish::LogCapture log;

        request(start);
        request("tank");
        run(4.0);
        EXPECT_TRUE(RoboTransformControler::flymode) << "still flying";
        EXPECT_EQ(current().name, start);
        EXPECT_TRUE(current().active_in_hierarchy());
        EXPECT_EQ(camera().target.get(), target);
        EXPECT_EQ(camera().distance, distance);
        EXPECT_EQ(transform_sounds(), sounds);
        EXPECT_TRUE(log.contains("no form is called \"tank\": transformation refused"));
    }
}

TEST_F(TransformationTest, ARequestInFlightLandsFirst) {
    load(1);
    fly(true);
    run(3.0);
    ASSERT_TRUE(RoboTransformControler::flymode);
    ASSERT_FALSE(object("robot").get_component<ish::RigidBody>()->use_gravity);
    ish::LogCapture log;
    request("leopard");
    EXPECT_FALSE(RoboTransformControler::flymode);
    EXPECT_TRUE(object("robot").get_component<ish::RigidBody>()->use_gravity);
    EXPECT_TRUE(object("TakeOffButton").active_self());
    EXPECT_FALSE(object("LandButton").active_self());
    EXPECT_TRUE(log.contains("nextleopardcurrrobot"));
    EXPECT_TRUE(log.contains("hello"));
    run(2.6);
    EXPECT_TRUE(active("leopard"));
    EXPECT_FALSE(RoboTransformControler::flymode) << "a new form never starts in flight";
}

}  // namespace

// The HUD bar shows the controlled form's share of its hit points in every
// frame of a sequence: the form being replaced keeps its hit points while it
// is gone or frozen, and the new one comes in whole.
TEST_F(TransformationTest, TheHealthBarShowsTheTrueShareThroughEverySequence) {
    load(5);
    auto& bar = *object("HealthFill").get_component<ish::Image>();
    const auto share = [&](const char* form) {
        return static_cast<float>(object(form).get_component<DamageManager>()->HP) / 3000.0f;
    };
    struct Step {
        const char* from;
        const char* to;
        int hp_left;  // of `from` when it is asked to change
    };
    for (const Step& s : {Step{"robot", "helicopter", 1800}, Step{"helicopter", "robot", 1200}}) {
        SCOPED_TRACE(std::string(s.from) + " to " + s.to);
        object(s.from).get_component<DamageManager>()->HP = s.hp_left;
        frame();
        EXPECT_NEAR(bar.fill_amount(), share(s.from), 1e-4f);
        request(s.to);
        bool shown = false;
        for (int f = 0; f < 6 * 60 && !shown; ++f) {
            frame();
            shown = current().name == s.to && current().active_in_hierarchy();
            const float want = shown ? 1.0f : s.hp_left / 3000.0f;
            ASSERT_NEAR(bar.fill_amount(), want, 1e-4f) << "frame " << f;
        }
        EXPECT_TRUE(shown);
        EXPECT_NEAR(bar.fill_amount(), share(s.to), 1e-4f);
    }
}

// The transformation model plays the change into the form asked for: only
// that form's parts are shown, its animation's "form" names it, and it plays
// that form's state; the close view follows the form in play.
TEST_F(TransformationTest, TheModelFoldsIntoTheFormAskedForAndTheCloseViewStaysOnTheForm) {
    struct Row {
        const char* form;
        const char* variant;
        int number;
        const char* state;
        const char* scene = "The City 1";
        int level = 5;
    };
    const std::vector<Row> rows = {{"leopard", "Ground", 1, "transform_ground"},
                                   {"bike", "Bike", 2, "transform_bike"},
                                   {"helicopter", "Helicopter", 3, "transform_helicopter"},
                                   {"plane", "Plane", 4, "transform_plane"},
                                   {"car", "Car", 5, "transform_car", "The City 3", 10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        load(row.level, row.scene);
        object("robot").transform().set_euler_angles({0, 124, 0});
        ish::SceneObject& model = object("Animrobot");
        const glm::quat scene_rotation = model.transform().rotation();
        request(row.form);
        run(1.0);
        ASSERT_TRUE(model.active_in_hierarchy());
        for (const char* v : {"Ground", "Bike", "Helicopter", "Plane", "Car"}) {
            EXPECT_EQ(model.transform().find(v)->object().active_self(), std::string(v) == row.variant) << v;
        }
        // The robot folds and the form unfolds facing the robot's heading;
        // the model itself keeps the scene's rotation.
        for (const char* part : {"Model", row.variant}) {
            const ish::Transform& t = *model.transform().find(part);
            EXPECT_NEAR(angle_between(t.euler_angles().y, 124.0f), 0.0f, 0.5f) << part;
            EXPECT_NEAR(t.up().y, 1.0f, 1e-4f) << part << " upright";
        }
        EXPECT_NEAR(std::abs(glm::dot(model.transform().rotation(), scene_rotation)), 1.0f, 1e-5f);
        auto* anim = model.get_component<ish::Animator>();
        EXPECT_EQ(anim->get_int("form"), row.number);
        EXPECT_EQ(anim->current_state(), row.state);
    }

    // Form to form: the robot waits hidden with its old heading; the close
    // view is over the frozen old form, facing the old form's way.
    load(5);
    object("robot").transform().set_euler_angles({0, 0, 0});
    request("leopard");
    run_until([&] { return active("leopard"); }, 4.0);
    current().transform().set_euler_angles({0, 120, 0});
    run(0.5);
    request("bike");
    frames(3);
    const ish::Transform& view = object("CloseViewTarget").transform();
    expect_vec(view.position(), object("leopard").transform().position() + glm::vec3(0, 3, 0), 0.05f, "over the leopard");
    EXPECT_NEAR(angle_between(view.euler_angles().y, object("leopard").transform().euler_angles().y), 0.0f, 0.5f);
    EXPECT_EQ(camera().target.get(), &object("CloseViewTarget"));
}

// The moving parts of the air forms turn once the form is in play: the
// helicopter's main and tail rotors, the plane's propeller.
TEST_F(TransformationTest, RotorsAndThePropellerSpinOnceTheAirFormIsShown) {
    struct Row {
        const char* form;
        std::vector<const char*> parts;
    };
    for (const Row& row : {Row{"helicopter", {"Rotor", "TailRotor"}}, Row{"plane", {"Propeller"}}}) {
        SCOPED_TRACE(row.form);
        load(5);
        ASSERT_LT(transform_to(row.form), 6.0);
        for (const char* name : row.parts) {
            const ish::Transform& part = *current().transform().find(name);
            // Two frames apart: well short of a whole turn, or of the loop.
            const glm::quat before = part.local_rotation();
            frames(2);
            const glm::quat after = part.local_rotation();
            const float turned = glm::degrees(2.0f * std::acos(std::min(std::abs(glm::dot(before, after)), 1.0f)));
            EXPECT_GT(turned, 20.0f) << name;
        }
    }
}
