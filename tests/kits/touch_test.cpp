// The virtual joystick: axes from a finger on its base (through the real UI
// and input), the knob, keys and the controller's stick, the process-wide
// moved/released events, and the object it turns and moves.
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"
#include "kits/touch/VirtualJoystick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace ish;

namespace {

// With a fixed step, frame counts convert straight to game time: frame(60) is one second and
// frame(30) half a second.
constexpr double kFrame = 1.0 / 60.0;

// Names the object a joystick should move; the test switches it.
class TargetPicker : public Component, public JoystickTargetSource {
public:
    // Written directly by the test, and handed out as it stands on each call, so a change is seen
    // the next time the joystick asks.
    Ref<SceneObject> pick;
    [[nodiscard]] Ref<SceneObject> joystick_target() const override { return pick; }
};

// Registering the type lets the scene text below name it as a component. The body is empty because
// nothing is read from the scene; the test fills in the pick itself.
ISH_REGISTER_TYPE(TargetPicker) {}

// Two joysticks at the bottom corners of a 1280×720 canvas. "playerjoystick"
// spans x 100..300, y 470..670 (centre 200, 570; half size 100 pixels).
constexpr const char* kScene = R"({"objects": [
  {"name": "Target", "position": [0, 0, 0]},
  {"name": "Other", "position": [50, 0, 0]},
  {"name": "Picker", "components": [{"type": "TargetPicker"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "playerjoystick", "components": [
       {"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [0, 1], "pivot": [0, 1],
        "size": [200, 200], "position": [100, -50]},
       {"type": "Image", "colour": [1, 1, 1, 0.4]},
       {"type": "VirtualJoystick", "controlled": "Target", "knob": "Knob", "horizontal_speed": 90,
        "vertical_speed": 10}],
     "children": [
       {"name": "Knob", "components": [{"type": "RectTransform", "size": [80, 80]},
                                       {"type": "Image", "raycast_target": false}]}]},
    {"name": "player2joystick", "components": [
       {"type": "RectTransform", "anchor_min": [1, 1], "anchor_max": [1, 1], "pivot": [1, 1],
        "size": [200, 200], "position": [-100, -50]},
       {"type": "Image"},
       {"type": "VirtualJoystick", "keyboard": false}]}
  ]}
]})";

// The middle of "playerjoystick" in window pixels, y down. It is anchored to the bottom left
// corner: x = 100 + 200 / 2 = 200, and its lower edge is at 720 - 50 = 670, so y = 670 - 200 / 2 =
// 570. It has to change along with the scene text.
constexpr glm::vec2 kCentre{200.0f, 570.0f};

// One event as it arrived. The tests rely on the order of the list as well as its contents, for
// instance that a release comes last.
struct Heard {
    std::string what;  // "moved" or "released"
    std::string name;
    glm::vec2 axes;
};

// Runs the scene in a real engine and records what both joysticks announce. The events belong to
// the class and not to one joystick, so the name in each record is what tells the speakers apart.
// The connections are declared last and therefore destroyed first, before the list their handlers
// write to.
class JoystickTest : public ::testing::Test {
protected:
    JoystickTest() {
        auto built = build_scene(nlohmann::json::parse(kScene), "joystick.json", engine);
        engine.attach_trees(std::move(built->roots));
        // Steps the scene once before the handlers are connected, so the list starts empty
        // whatever happens in that first frame.
        frame();
        moved_ = VirtualJoystick::moved().connect([this](const JoystickEvent& e) { heard.push_back({"moved", e.name, e.axes}); });
        released_ =
            VirtualJoystick::released().connect([this](const JoystickEvent& e) { heard.push_back({"released", e.name, e.axes}); });
    }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }
    SceneObject& object(const std::string& name) { return *engine.find_any(name); }
    VirtualJoystick& stick(const std::string& name = "playerjoystick") {
        return *object(name).get_component<VirtualJoystick>();
    }
    Input& input() { return Input::current(); }

    // A finger goes down on the centre of "playerjoystick" and moves to `offset` pixels from it.
    void hold(glm::vec2 offset) {
        // Going down and moving are pushed in separate frames, so a hold takes two frames before
        // it returns. The finger always starts on the base, which is why an offset far outside it,
        // such as (300, -250), still drives this joystick.
        input().push_touch(7, kCentre, TouchPhase::Began);
        frame();
        input().push_touch(7, kCentre + offset, TouchPhase::Moved);
        frame();
    }
    // Lifts the same finger, number 7, that hold() put down. Two frames are stepped, so the
    // release has been handled and the knob is back when it returns.
    void lift() {
        input().push_touch(7, kCentre, TouchPhase::Ended);
        frame(2);
    }

    Engine engine;
    std::vector<Heard> heard;
    Connection moved_, released_;
};

void expect_near(glm::vec3 got, glm::vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

// Axes are the offset divided by the half size of 100 with y turned over: (-50, 50) gives (-0.5,
// -0.5). Each axis is clamped by itself, so (300, -250) gives (1, 1) and is not shortened to
// length 1. The offset (3, -4) is only 5 pixels long and reads as zero, yet the joystick still
// counts as held.
TEST_F(JoystickTest, AxesFollowTheFingerAcrossTheBaseAndTheKnobRidesOnThem) {
    struct Case {
        const char* name;
        glm::vec2 offset;  // window pixels from the centre (y down)
        glm::vec2 axes;    // y up
    };
    const std::vector<Case> cases = {
        {"centre", {0, 0}, {0, 0}},
        {"right edge", {100, 0}, {1, 0}},
        {"top edge reads up", {0, -100}, {0, 1}},
        {"half way down-left", {-50, 50}, {-0.5f, -0.5f}},
        {"past the edge is clamped", {300, -250}, {1, 1}},
        {"inside the dead zone", {3, -4}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hold(c.offset);
        EXPECT_TRUE(stick().held());
        EXPECT_NEAR(stick().axes().x, c.axes.x, 1e-4f);
        EXPECT_NEAR(stick().axes().y, c.axes.y, 1e-4f);
        const glm::vec2 knob = object("Knob").get_component<RectTransform>()->position;
        // The knob is placed from the axes and not from the finger, so it stops at the edge when
        // the finger goes past it. Its y is turned back to canvas direction: an axis of -0.5 puts
        // it 50 units down.
        EXPECT_NEAR(knob.x, c.axes.x * 100.0f, 1e-3f);
        EXPECT_NEAR(knob.y, -c.axes.y * 100.0f, 1e-3f);
        lift();
        EXPECT_FALSE(stick().held());
        EXPECT_EQ(stick().axes(), glm::vec2(0.0f));
        EXPECT_EQ(object("Knob").get_component<RectTransform>()->position, glm::vec2(0.0f)) << "the knob springs back";
    }
}

// A hold reports on each frame, even while the finger rests at the centre: two frames inside
// hold() and three more make five. Letting go is reported a single time, as the last event, with
// the axes already back at zero.
TEST_F(JoystickTest, MovedEveryHeldFrameReleasedOnceWithTheRestingAxes) {
    hold({0, -100});
    frame(3);
    lift();
    ASSERT_FALSE(heard.empty());
    int moves = 0;
    for (const Heard& h : heard) {
        EXPECT_EQ(h.name, "playerjoystick");
        if (h.what == "moved") ++moves;
    }
    // Held for the frame of the move and the three after it.
    EXPECT_EQ(moves, 5) << "the frame the finger went down counts too";
    EXPECT_EQ(heard.back().what, "released");
    EXPECT_EQ(heard.back().axes, glm::vec2(0.0f));
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const Heard& h) { return h.what == "released"; }), 1);

    // Hidden while held: the hold ends and says so once; nothing more comes.
    heard.clear();
    hold({100, 0});
    // The finger is still down when the joystick is hidden, so the release has to come from the
    // hiding and not from the finger.
    object("playerjoystick").set_active(false);
    frame(3);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().what, "released");
    EXPECT_EQ(heard.back().name, "playerjoystick");
    // Lifting the finger afterwards must not announce a second release, so the number of events
    // has to stay as it is.
    const std::size_t after_hide = heard.size();
    input().push_touch(7, kCentre, TouchPhase::Ended);
    frame(2);
    EXPECT_EQ(heard.size(), after_hide);
}

TEST_F(JoystickTest, EachJoystickSpeaksUnderItsOwnName) {
    // The centre of the right-hand joystick: 1280 - 100 - 200 / 2 = 1080. The move to y 470 is 100
    // pixels up, its full half size, which reads as 1.
    input().push_touch(3, {1080.0f, 570.0f}, TouchPhase::Began);
    frame();
    input().push_touch(3, {1080.0f, 470.0f}, TouchPhase::Moved);
    frame();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().name, "player2joystick");
    EXPECT_NEAR(heard.back().axes.y, 1.0f, 1e-4f);
    EXPECT_FALSE(stick("playerjoystick").held()) << "the other joystick is not touched";
}

// Expected moves are speed times axis times one second: 10 * 1 = 10 units forward, 10 * -0.5 = -5
// for half way down, and 90 * 1 = 90 degrees of turn, from yaw 90 to 180. With the clock stopped
// the time is zero, and so are both results.
TEST_F(JoystickTest, MovesAndTurnsTheControlledObjectByGameTime) {
    struct Case {
        const char* name;
        JoystickVerticalMode mode;
        glm::vec2 offset;
        double time_scale;
        glm::vec3 moved;  // after one second of holding
        float yaw;        // degrees after one second
    };
    // Target faces +X (yaw 90), so its own forward axis is world +X.
    const std::vector<Case> cases = {
        {"up moves along its own forward axis", JoystickVerticalMode::Forward, {0, -100}, 1.0, {10, 0, 0}, 90},
        {"down backs it up", JoystickVerticalMode::Forward, {0, 50}, 1.0, {-5, 0, 0}, 90},
        {"world vertical climbs", JoystickVerticalMode::WorldVertical, {0, -100}, 1.0, {0, 10, 0}, 90},
        {"right turns right about the world vertical", JoystickVerticalMode::Forward, {100, 0}, 1.0, {0, 0, 0}, 180},
        {"stopped clock: nothing moves", JoystickVerticalMode::Forward, {100, -100}, 0.0, {0, 0, 0}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& t = object("Target").transform();
        t.set_position(glm::vec3(0.0f));
        t.set_euler_angles({0, 90, 0});
        stick().set_vertical_mode(c.mode);
        hold(c.offset);
        // The two frames inside hold() may already have moved or turned the target, by up to 10 /
        // 60 units of movement in a frame at full axis. Putting it back makes the count start at
        // exactly zero.
        t.set_position(glm::vec3(0.0f));  // count from here
        t.set_euler_angles({0, 90, 0});
        // Changed only after the hold is in place, and set back before the finger is lifted, so a
        // stopped clock does not carry over into the next case.
        engine.clock.time_scale = c.time_scale;
        frame(60);
        engine.clock.time_scale = 1.0;
        expect_near(t.position(), c.moved, "position");
        EXPECT_NEAR(t.euler_angles().y, c.yaw, 0.05f);
        lift();
    }
}

TEST_F(JoystickTest, KeysAndTheControllerDriveTheShownJoystickOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        glm::vec2 pad;  // controller left stick as reported (y down)
        glm::vec2 axes;
    };
    const std::vector<Case> cases = {
        {"w", {"w"}, {0, 0}, {0, 1}},
        {"arrow keys", {"left", "down"}, {0, 0}, {-1, -1}},
        {"opposite keys cancel", {"a", "d", "w"}, {0, 0}, {0, 1}},
        {"controller stick", {}, {0.5f, -1.0f}, {0.5f, 1.0f}},
        {"controller at rest", {}, {0.1f, 0.1f}, {0, 0}},
    };
    // The controller is marked as connected once for all cases; those that use only keys then feed
    // it a stick at zero.
    input().set_controller_connected(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& k : c.keys) input().push_key(k, true);
        // The stick reports y down, so -1 has to come out as an axis of +1. A small rest position
        // of 0.1 on both axes has to read as zero.
        input().set_axis("leftx", c.pad.x);
        input().set_axis("lefty", c.pad.y);
        frame();
        // Without a finger, being held follows from the axes alone: keys or a stick that add up to
        // zero do not hold it. This differs from a finger resting at the centre, which does.
        EXPECT_EQ(stick().held(), c.axes != glm::vec2(0.0f));
        EXPECT_NEAR(stick().axes().x, c.axes.x, 1e-4f);
        EXPECT_NEAR(stick().axes().y, c.axes.y, 1e-4f);
        // This is checked in the controller case as well, so switching the keyboard off also keeps
        // the controller's stick away from that joystick.
        EXPECT_FALSE(stick("player2joystick").held()) << "keyboard is off on the second joystick";
        // Keys stay down until they are let go, so each case releases its own and centres the
        // stick; otherwise they would add to the next case.
        for (const auto& k : c.keys) input().push_key(k, false);
        input().set_axis("leftx", 0);
        input().set_axis("lefty", 0);
        frame();
        EXPECT_FALSE(stick().held());
    }

    // A hidden joystick hears no keys and moves nothing.
    object("playerjoystick").set_active(false);
    const glm::vec3 before = object("Target").transform().position();
    // Cleared after the hiding, so the empty list below speaks only for the ten frames in which
    // the key is down.
    heard.clear();
    input().push_key("w", true);
    frame(10);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(object("Target").transform().position(), before);
}

// The scene already names "Target" as the controlled object. A source takes precedence over that
// name, which is why "Target" stays at zero while the source picks "Other".
TEST_F(JoystickTest, ATargetSourceNamesTheObjectEachFrame) {
    auto& picker = *object("Picker").get_component<TargetPicker>();
    stick().controlled_source = Ref<Component>(&picker);
    picker.pick = Ref<SceneObject>(&object("Other"));
    // No frame has been stepped since the source was set: the object is looked up when asked for
    // and is not remembered from an earlier frame.
    EXPECT_EQ(stick().controlled_object(), &object("Other"));

    input().push_key("w", true);
    frame(30);
    // Half a second at 10 units a second is 5 units, along +Z because "Other" has not been turned.
    // The tolerance of 0.2 leaves room for one frame more or less, which is about 0.17.
    EXPECT_NEAR(object("Other").transform().position().z, 5.0f, 0.2f);
    EXPECT_EQ(object("Target").transform().position(), glm::vec3(0.0f));

    // The source switches: the stick moves the new object from the next frame on.
    picker.pick = Ref<SceneObject>(&object("Target"));
    // Read after the switch but before the next frame, with the key still down. The exact
    // comparison below therefore shows that the old object does not get even one more step.
    const glm::vec3 other = object("Other").transform().position();
    frame(30);
    EXPECT_EQ(object("Other").transform().position(), other);
    EXPECT_NEAR(object("Target").transform().position().z, 5.0f, 0.2f);

    // A source naming nothing moves nothing (and does not fall back).
    picker.pick = nullptr;
    EXPECT_EQ(stick().controlled_object(), nullptr);
    // The key is still held during these frames, so the joystick runs with axes to apply and no
    // object to apply them to.
    frame(5);
    input().push_key("w", false);
    frame();
}

// Needs no recorded events, so it builds the same scene in an engine of its own, without the
// fixture.
TEST(JoystickLookup, FindsTheActiveJoystickByName) {
    Engine engine;
    auto built = build_scene(nlohmann::json::parse(kScene), "joystick.json", engine);
    engine.attach_trees(std::move(built->roots));
    engine.step(kFrame);
    ASSERT_NE(VirtualJoystick::find("player2joystick"), nullptr);
    EXPECT_EQ(VirtualJoystick::find("player2joystick")->object().name, "player2joystick");
    EXPECT_EQ(VirtualJoystick::find("nosuchstick"), nullptr);
    // No frame is stepped after hiding it, so the lookup has to notice the change at once.
    engine.find_any("player2joystick")->set_active(false);
    EXPECT_EQ(VirtualJoystick::find("player2joystick"), nullptr) << "hidden joysticks are not found";
}

}  // namespace
