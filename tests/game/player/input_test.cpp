// The player's input handlers in "The City 1": the robot's walk blend,
// flight pose and footstep loop from the joystick "playerjoystick", the
// leopard's run and idle from "player2joystick", the filtering of the
// process-wide joystick events by name, and the animation trigger buttons.
#include "PlayerCity.h"

#include "engine/animation/Animator.h"
#include "game/player/AnimationController.h"
#include "game/player/JoyStickHandler.h"
#include "game/player/LeopardJoyStick.h"

#include <vector>

using namespace playercity;

namespace {

// Most tests here push a real finger through ish::Input with hold and lift, so screen rectangle,
// joystick and handler are all exercised; others emit the joystick events directly, which needs no
// frame. held_ and at_ carry finger 5 from one call to the next, so lift has to come before a
// different stick is held.
class InputHandlerTest : public PlayerCityTest {
protected:
    ish::Animator& robot_anim() { return *object("robot").get_component<ish::Animator>(); }
    ish::Animator& leopard_anim() { return *object("leopard").get_component<ish::Animator>(); }
    JoyStickHandler& robot_handler() { return *object("robot").get_component<JoyStickHandler>(); }
    glm::vec2 blend() { return {robot_anim().get_float("horizontal"), robot_anim().get_float("vertical")}; }
    // Null means the clip is not sounding, which the tests use as their check for silence.
    const ish::RecordingAudioBackend::Heard* footsteps() {
        return ish::Audio::current().recording()->hearing("footsteps");
    }

    // A finger on the real joystick `name`, pushed to `axes` of its half size.
    void hold(const std::string& name, glm::vec2 axes) {
        const auto rect = ish::UI::current().screen_rect(object(name));
        // A fatal assertion leaves only this helper, not the calling test; held_ and at_ then keep
        // their old values.
        ASSERT_TRUE(rect.has_value());
        const glm::vec2 centre = rect->centre();
        // The vertical axis is negated because screen y grows downward while pushing the stick up
        // counts as positive. Axes {0.5, 1.0} land a quarter of the width right of the centre and
        // half the height above it.
        const glm::vec2 to = centre + glm::vec2(axes.x * rect->width() * 0.5f, -axes.y * rect->height() * 0.5f);
        ish::Input& input = ish::Input::current();
        // A new touch begins at the centre and gets a frame of its own before it moves, so the
        // first hold takes two frames. Further holds without a lift only move the same finger and
        // take one.
        if (!held_) input.push_touch(5, centre, ish::TouchPhase::Began);
        else input.push_touch(5, to, ish::TouchPhase::Moved);
        frame();
        if (!held_) {
            input.push_touch(5, to, ish::TouchPhase::Moved);
            frame();
        }
        held_ = true;
        at_ = to;
    }
    void lift() {
        // The touch ends where it last was, so the release itself adds no movement.
        ish::Input::current().push_touch(5, at_, ish::TouchPhase::Ended);
        frames(2);
        held_ = false;
    }

    bool held_ = false;
    glm::vec2 at_{0.0f};
};

TEST_F(InputHandlerTest, TheRobotWalksWithTheStickAndItsFootstepsStartFromTheSecondWalk) {
    load(1);
    start_mission();
    EXPECT_TRUE(robot_handler().footstep_flag()) << "the footstep flag starts set";

    hold("playerjoystick", {0.5f, 1.0f});
    EXPECT_FALSE(robot_anim().get_bool("flymode"));
    EXPECT_NEAR(blend().x, 0.5f, 1e-4f);
    EXPECT_NEAR(blend().y, 1.0f, 1e-4f);
    // There is no lift in between, so this is a second move of the same touch rather than a new
    // walk.
    hold("playerjoystick", {-0.25f, 0.75f});
    EXPECT_NEAR(blend().x, -0.25f, 1e-4f) << "every move event passes the axes";
    EXPECT_NEAR(blend().y, 0.75f, 1e-4f);
    // The flag is set while no new loop may start: it begins true, so this walk is silent; the
    // release clears it; the next walk starts the loop and sets it again.
    EXPECT_EQ(footsteps(), nullptr) << "the first walk is silent";

    lift();
    EXPECT_FALSE(robot_handler().footstep_flag());
    EXPECT_EQ(blend(), glm::vec2(0.0f)) << "the release passes the resting axes";

    hold("playerjoystick", {0.0f, 1.0f});
    const auto* loop = footsteps();
    ASSERT_NE(loop, nullptr) << "from the second walk on the footsteps loop";
    EXPECT_TRUE(loop->loop);
    EXPECT_NEAR(object("robot").get_component<ish::AudioSource>()->volume, 0.1f, 1e-6f);
    EXPECT_TRUE(robot_handler().footstep_flag());
    lift();
    EXPECT_EQ(footsteps(), nullptr) << "a release stops them";
}

TEST_F(InputHandlerTest, InFlightTheStickLeavesTheWalkAndTheFootstepsAlone) {
    load(1);
    start_mission();
    hold("playerjoystick", {0.0f, 1.0f});
    // The release on the ground clears the flag. Without it the silence checked in flight would
    // prove nothing, since a first walk is silent anyway.
    lift();  // footsteps armed
    fly(true);
    run(2.2);
    EXPECT_TRUE(robot_anim().get_bool("flymode")) << "the flight pose, set every frame";
    hold("playerjoystick", {0.8f, 0.3f});
    EXPECT_TRUE(robot_anim().get_bool("flymode"));
    // The ground release left the blend at zero, so any axes passed on in flight would show up
    // here as 0.8 and 0.3.
    EXPECT_EQ(blend(), glm::vec2(0.0f));
    EXPECT_EQ(footsteps(), nullptr);
    lift();
    EXPECT_EQ(blend(), glm::vec2(0.0f));
    EXPECT_FALSE(robot_handler().footstep_flag()) << "unchanged by the release in flight";
    EXPECT_EQ(robot_anim().current_state(), "fly");
}

TEST_F(InputHandlerTest, EachHandlerHearsOnlyItsOwnJoystick) {
    load(1);
    start_mission();
    using ish::VirtualJoystick;
    // The leopard's stick moving never reaches the robot's walk.
    VirtualJoystick::moved().emit({"player2joystick", {0.6f, 0.6f}});
    // The release carries non-zero axes on purpose: a handler that ignored the name would leave
    // 0.6 in the robot's blend.
    VirtualJoystick::released().emit({"player2joystick", {0.6f, 0.6f}});
    EXPECT_EQ(blend(), glm::vec2(0.0f));
    EXPECT_FALSE(robot_anim().get_bool("flymode")) << "not flying: another stick's release does nothing";
    // A release of the robot's own stick would have cleared the flag.
    EXPECT_TRUE(robot_handler().footstep_flag());

    // The one cross effect: in flight another stick's release sets the flight pose.
    RoboTransformControler::flymode = true;
    // The parameter is cleared by hand and no frame runs before the emit, because the per-frame
    // update in flight would set it again and hide what the release does.
    robot_anim().set_bool("flymode", false);
    VirtualJoystick::released().emit({"player2joystick", {0.0f, 0.0f}});
    EXPECT_TRUE(robot_anim().get_bool("flymode"));
    // This flag is static and shared by the forms; left true, it would make the leopard ignore its
    // stick in the checks below.
    RoboTransformControler::flymode = false;

    // The leopard, current: its own stick runs and idles it; the robot's does not.
    request("leopard");
    run(2.7);
    ASSERT_TRUE(active("leopard"));
    EXPECT_EQ(leopard_anim().current_state(), "idle");
    VirtualJoystick::moved().emit({"playerjoystick", {0.0f, 1.0f}});
    EXPECT_EQ(leopard_anim().current_state(), "idle");
    VirtualJoystick::moved().emit({"player2joystick", {0.0f, 1.0f}});
    // The state is read straight after the emit, so the handler has to switch the animation within
    // the event itself.
    EXPECT_EQ(leopard_anim().current_state(), "run");
    VirtualJoystick::released().emit({"playerjoystick", {0.0f, 0.0f}});
    EXPECT_EQ(leopard_anim().current_state(), "run");
    VirtualJoystick::released().emit({"player2joystick", {0.0f, 0.0f}});
    EXPECT_EQ(leopard_anim().current_state(), "idle");

    // Hidden, the robot hears nothing at all.
    const glm::vec2 before = blend();
    VirtualJoystick::moved().emit({"playerjoystick", {1.0f, 1.0f}});
    EXPECT_EQ(blend(), before);
}

TEST_F(InputHandlerTest, TheLeopardRunsWhileItsStickIsHeldAndPlaysFootstepsFromTheSecondRun) {
    load(1);
    start_mission();
    request("leopard");
    run(2.7);
    // The stick has to be active too, because hold needs its screen rectangle.
    ASSERT_TRUE(active("player2joystick"));
    auto& handler = *object("leopard").get_component<LeopardJoyStick>();
    EXPECT_TRUE(handler.footstep_flag());

    hold("player2joystick", {0.0f, 1.0f});
    run(0.3);
    EXPECT_EQ(leopard_anim().current_state(), "run");
    EXPECT_GT(leopard_anim().normalized_time(), 0.5) << "the run goes on instead of restarting every frame";
    EXPECT_EQ(footsteps(), nullptr);
    lift();
    EXPECT_EQ(leopard_anim().current_state(), "idle");

    hold("player2joystick", {0.3f, 1.0f});
    ASSERT_NE(footsteps(), nullptr);
    lift();
    EXPECT_EQ(footsteps(), nullptr);

    // In flight the stick leaves the leopard's animation alone.
    fly(true);
    run(0.2);
    // Idle is forced as a known starting state, so a switch to run could only come from the event
    // that follows.
    leopard_anim().play("idle");
    ish::VirtualJoystick::moved().emit({"player2joystick", {0.0f, 1.0f}});
    EXPECT_EQ(leopard_anim().current_state(), "idle");
}

TEST_F(InputHandlerTest, TheMoveButtonsSetTheirTriggers) {
    load(1);
    start_mission();
    auto& controller = *object("robot").get_component<AnimationController>();
    // Each word is both the name of the method called and the name of the trigger it sets.
    for (const char* op : {"go", "back", "left", "right"}) {
        SCOPED_TRACE(op);
        // Clearing first means a trigger seen after the call was set by that call.
        robot_anim().reset_trigger(op);
        ASSERT_TRUE(engine().call(controller, op));
        // This is checked before any frame runs, since the animator clears the trigger once it
        // takes it.
        EXPECT_TRUE(robot_anim().get_trigger(op));
        run(1.5);
        EXPECT_FALSE(robot_anim().get_trigger(op)) << "the move played and took the trigger";
    }
}

}  // namespace
