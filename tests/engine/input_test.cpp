// The per-frame input state: edges that hold for exactly one frame, key names,
// the primary pointer, touches and the game controller.
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/KeyNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class InputTest : public ::testing::Test {
protected:
    // Must stay above input: members are initialised in the order they are declared, and input is
    // taken from this engine. The test framework builds a new fixture for each test, so no key or
    // touch carries over from one test to the next.
    Engine engine;
    Input& input = *engine.get<Input>();
    // Pushed events are only queued; the step makes them readable. Each check on input therefore
    // speaks of the latest call to frame().
    void frame() { engine.step(kFrame); }
};

// What a key reads in one frame: went down, went up, held.
struct Edges {
    // The three are independent. A tap inside one frame reads down and up together with held
    // false, and a release followed by a new press reads all three true.
    bool down, up, held;
    friend bool operator==(const Edges&, const Edges&) = default;
};

// The test framework prints a failed comparison through this operator; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Edges& e) {
    return os << "{down " << e.down << ", up " << e.up << ", held " << e.held << "}";
}

struct KeyCase {
    const char* name;
    // Per frame: the pushes made before it ('d' down, 'u' up), then what it reads.
    std::vector<std::pair<std::string, Edges>> frames;
};

TEST_F(InputTest, KeyEdgesHoldForExactlyOneFrame) {
    const std::vector<KeyCase> cases = {
        {"press, hold, release",
         {{"d", {true, false, true}}, {"", {false, false, true}}, {"", {false, false, true}}, {"u", {false, true, false}},
          {"", {false, false, false}}}},
        {"tap inside one frame", {{"du", {true, true, false}}, {"", {false, false, false}}}},
        {"repeated downs while held count once",
         {{"d", {true, false, true}}, {"d", {false, false, true}}, {"dd", {false, false, true}}, {"u", {false, true, false}}}},
        {"release without press is no edge", {{"u", {false, false, false}}, {"", {false, false, false}}}},
        {"up and down again in one frame", {{"d", {true, false, true}}, {"ud", {true, true, true}}, {"", {false, false, true}}}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may leave the key held, as the last one in the table does. The first
        // frame takes in the release and shows its up edge, the second clears that edge, so each
        // case begins with the key at rest.
        input.release_all();
        frame();
        frame();
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            // Order within the string matters: "ud" on a held key ends held, "du" on a free one
            // ends released. An empty string pushes nothing and shows what a quiet frame reads.
            for (char op : c.frames[i].first) input.push_key("space", op == 'd');
            frame();
            const Edges got{input.key_down("space"), input.key_up("space"), input.key("space")};
            EXPECT_EQ(got, c.frames[i].second) << "frame " << i;
        }
    }
}

TEST_F(InputTest, EventsPushedDuringAFrameApplyAtTheNextOne) {
    frame();
    input.push_key("w", true);
    EXPECT_FALSE(input.key("w")) << "nothing changes before the next frame begins";
    frame();
    EXPECT_TRUE(input.key_down("w"));
    EXPECT_TRUE(input.any_key_down());
    frame();
    // The key is still held here, so this reads the down edge and not the held state.
    EXPECT_FALSE(input.any_key_down());
}

TEST_F(InputTest, KeyNamesAreCaseAndBlankInsensitiveAndEscapeIsTheBackKey) {
    // The three presses land in the same frame, and no further frame runs before the release, so
    // all the spellings below are asked about the same edges.
    input.push_key("Escape", true);
    input.push_key("Left Shift", true);
    input.push_key("F11", true);
    frame();
    for (const char* name : {"escape", "ESCAPE", " Escape ", "esc", "back", "AC Back"}) {
        EXPECT_TRUE(input.key_down(name)) << name;
    }
    EXPECT_TRUE(input.back_down());
    for (const char* name : {"left shift", "LEFT_SHIFT", "lshift", "left  shift"}) EXPECT_TRUE(input.key(name)) << name;
    EXPECT_TRUE(input.key_down("f11"));
    // The left and right keys stay apart: holding one does not make the other read as held.
    EXPECT_FALSE(input.key("right shift"));

    // The phone's back button arrives as "AC Back" and reads as Escape.
    input.release_all();
    // Uses up the release of Escape first. Without this frame the up edge checked below could come
    // from that release instead of the back button's own.
    frame();
    input.push_key("AC Back", true);
    input.push_key("AC Back", false);
    frame();
    EXPECT_TRUE(input.back_down());
    EXPECT_TRUE(input.back_up());
}

TEST(KeyNames, NormaliseAndKnownNames) {
    // A lone blank is the space key, although blanks around a name are dropped, and Enter and
    // Return are one key.
    const std::vector<std::pair<const char*, const char*>> names = {
        {"Escape", "escape"}, {"Return", "return"}, {"Enter", "return"}, {"Space", "space"}, {" ", "space"},
        {"Left", "left"},     {"Up Arrow", "up"},   {"A", "a"},          {"-", "minus"},    {"Keypad +", "keypad plus"},
        {"Page_Down", "page down"}, {"F24", "f24"},
    };
    for (const auto& [in, out] : names) EXPECT_EQ(KeyNames::normalise(in), out) << in;
    for (const char* known : {"escape", "w", "space", "left", "f11", "Left Shift", "keypad 5", "Back"}) {
        EXPECT_TRUE(KeyNames::is_known(known)) << known;
    }
    // Near misses are refused, not matched to the closest name, and a combination is not a key.
    for (const char* unknown : {"escpe", "f25", "", "leftt", "ctrl+c"}) EXPECT_FALSE(KeyNames::is_known(unknown)) << unknown;
    // Controller names lose their blanks and underscores altogether, while key names keep a single
    // blank, as in "page down".
    EXPECT_EQ(KeyNames::normalise_control("Left_X"), "leftx");
    EXPECT_EQ(KeyNames::normalise_control("dpad up"), "dpup");
    EXPECT_TRUE(KeyNames::is_known_button("A"));
    EXPECT_TRUE(KeyNames::is_known_axis("right trigger"));
    EXPECT_FALSE(KeyNames::is_known_axis("middle trigger"));
    EXPECT_TRUE(KeyNames::is_known_axis("righttrigger"));
}

TEST_F(InputTest, PointerPressMoveAndRelease) {
    input.push_pointer({100, 200}, true);
    frame();
    EXPECT_TRUE(input.pointer_down());
    EXPECT_TRUE(input.pointer_held());
    EXPECT_FALSE(input.pointer_up());
    EXPECT_EQ(input.pointer_position(), glm::vec2(100, 200));

    // From (100, 200) the two moves are (30, -10) each, so the delta of the frame is (60, -20) and
    // the position is the last one pushed.
    input.push_pointer_move({130, 190});
    input.push_pointer_move({160, 180});
    frame();
    EXPECT_FALSE(input.pointer_down());
    EXPECT_EQ(input.pointer_delta(), glm::vec2(60, -20)) << "moves within a frame add up";
    EXPECT_EQ(input.pointer_position(), glm::vec2(160, 180));

    frame();
    EXPECT_EQ(input.pointer_delta(), glm::vec2(0, 0));
    input.push_pointer({170, 180}, false);
    frame();
    EXPECT_TRUE(input.pointer_up());
    EXPECT_FALSE(input.pointer_held());
    frame();
    EXPECT_FALSE(input.pointer_up());

    // A click pushed whole before one frame shows both edges in that frame.
    input.push_pointer({5, 5}, true);
    input.push_pointer({5, 5}, false);
    frame();
    EXPECT_TRUE(input.pointer_down());
    EXPECT_TRUE(input.pointer_up());
    EXPECT_FALSE(input.pointer_held());
}

TEST_F(InputTest, MouseEmulatesOneTouchWhoseEndComesAFrameAfterItsStart) {
    // The pointer can show both edges in one frame, but a touch has a single phase. The end is
    // held back: Began in the first frame, Ended in the second, gone in the third.
    input.push_pointer({10, 20}, true);
    input.push_pointer({10, 20}, false);
    frame();
    ASSERT_EQ(input.touch_count(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    EXPECT_TRUE(input.touches()[0].from_mouse);
    EXPECT_EQ(input.pointer_touch_id(), input.touches()[0].id);
    frame();
    ASSERT_EQ(input.touch_count(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(input.touch_count(), 0);

    // With the switch off the mouse still drives the pointer, but no touch is made from it.
    input.mouse_emulates_touch = false;
    input.push_pointer({10, 20}, true);
    frame();
    EXPECT_TRUE(input.pointer_down());
    EXPECT_EQ(input.touch_count(), 0);
}

TEST_F(InputTest, TouchesTakeTheLowestFreeIdAndTheFirstFingerDrivesThePointer) {
    // The first argument is the finger's own number; the id read back is the lowest one free, so
    // 501 and 502 become 0 and 1.
    input.push_touch(501, {100, 100}, TouchPhase::Began);
    input.push_touch(502, {200, 100}, TouchPhase::Began);
    frame();
    ASSERT_EQ(input.touch_count(), 2);
    EXPECT_EQ(input.touches()[0].id, 0);
    EXPECT_EQ(input.touches()[1].id, 1);
    EXPECT_TRUE(input.pointer_down());
    EXPECT_EQ(input.pointer_position(), glm::vec2(100, 100)) << "the first finger is the primary pointer";

    // Finger 502 goes from (200, 100) to (220, 130), a delta of (20, 30), while its start position
    // stays. When the first finger lifts, the pointer goes up and is not handed to the finger
    // still down.
    input.push_touch(502, {220, 130}, TouchPhase::Moved);
    input.push_touch(501, {100, 100}, TouchPhase::Ended);
    frame();
    EXPECT_EQ(input.touch(1)->phase, TouchPhase::Moved);
    EXPECT_EQ(input.touch(1)->delta, glm::vec2(20, 30));
    EXPECT_EQ(input.touch(1)->start_position, glm::vec2(200, 100));
    EXPECT_EQ(input.touch(0)->phase, TouchPhase::Ended);
    EXPECT_TRUE(input.pointer_up());
    EXPECT_EQ(input.pointer_position(), glm::vec2(100, 100)) << "the second finger does not move the pointer";

    frame();
    // An ended touch is listed for one frame and then dropped; from here touch(0) gives null and
    // its id can be taken again.
    EXPECT_EQ(input.touch(0), nullptr);
    EXPECT_EQ(input.touch(1)->phase, TouchPhase::Stationary);
    input.push_touch(503, {300, 300}, TouchPhase::Began);
    frame();
    EXPECT_EQ(input.touch(0)->position, glm::vec2(300, 300)) << "id 0 is free again";
    EXPECT_TRUE(input.pointer_down()) << "nothing drove the pointer, so the new finger does";

    // Events of unknown fingers and a finger already down are ignored.
    input.push_touch(999, {1, 1}, TouchPhase::Moved);
    input.push_touch(999, {1, 1}, TouchPhase::Ended);
    input.push_touch(503, {0, 0}, TouchPhase::Began);
    frame();
    EXPECT_EQ(input.touch_count(), 2);
    EXPECT_EQ(input.touch(0)->position, glm::vec2(300, 300));
}

TEST_F(InputTest, AtMostTenTouches) {
    // Fingers 100 to 111 ask for a place; the first ten get ids 0 to 9 and the last two are turned
    // away.
    for (int i = 0; i < 12; ++i) input.push_touch(100 + i, {float(i), 0}, TouchPhase::Began);
    frame();
    EXPECT_EQ(input.touch_count(), Input::kMaxTouches);
    input.push_touch(100, {0, 0}, TouchPhase::Ended);
    input.push_touch(111, {11, 0}, TouchPhase::Began);  // the ended touch still shows this frame: no room
    frame();
    // The first frame lists the ended touch, the second drops it and leaves nine. The refused
    // finger was not kept waiting, so it must begin again, and then takes id 0.
    frame();
    EXPECT_EQ(input.touch_count(), 9);
    input.push_touch(111, {11, 0}, TouchPhase::Began);
    frame();
    EXPECT_EQ(input.touch_count(), 10);
    EXPECT_EQ(input.touch(0)->position, glm::vec2(11, 0));
}

TEST_F(InputTest, ReleaseAllEndsEverythingHeld) {
    input.push_key("w", true);
    input.push_button("a", true);
    input.push_touch(7, {50, 50}, TouchPhase::Began);
    frame();
    // Keys and buttons get an ordinary up edge, but the touch ends as Canceled, so a reader can
    // tell it from a finger that was lifted. It too stays listed for one frame.
    input.release_all();
    frame();
    EXPECT_TRUE(input.key_up("w"));
    EXPECT_FALSE(input.key("w"));
    EXPECT_TRUE(input.button_up("a"));
    ASSERT_EQ(input.touch_count(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Canceled);
    EXPECT_TRUE(input.pointer_up());
    frame();
    EXPECT_EQ(input.touch_count(), 0);
}

TEST_F(InputTest, ControllerAxesAndButtons) {
    input.set_controller_connected(true);
    // Values are stored and read under the normalised name, so "left_x" set here is "leftx" below.
    // An axis that was never set reads 0.
    input.set_axis("left_x", 0.5f);
    input.set_axis("lefty", -3.0f);
    input.set_axis("righttrigger", std::numeric_limits<float>::quiet_NaN());
    input.push_button("Left Shoulder", true);
    frame();
    EXPECT_TRUE(input.controller_connected());
    EXPECT_FLOAT_EQ(input.axis("leftx"), 0.5f);
    EXPECT_FLOAT_EQ(input.axis("LeftY"), -1.0f) << "clamped";
    EXPECT_FLOAT_EQ(input.axis("righttrigger"), 0.0f) << "NaN reads as rest";
    EXPECT_FLOAT_EQ(input.axis("rightx"), 0.0f);
    EXPECT_TRUE(input.button_down("leftshoulder"));
    EXPECT_TRUE(input.button("left_shoulder"));
    frame();
    EXPECT_FALSE(input.button_down("leftshoulder"));
    EXPECT_TRUE(input.button("leftshoulder"));

    // No release is pushed for the shoulder button, which is still held here: the disconnect
    // itself must give the up edge and bring the axes back to rest.
    input.set_controller_connected(false);
    frame();
    EXPECT_TRUE(input.button_up("leftshoulder")) << "a pad pulled out releases its buttons";
    EXPECT_FLOAT_EQ(input.axis("leftx"), 0.0f);
}

TEST_F(InputTest, ScreenSizeRefusesNonsense) {
    EXPECT_EQ(input.screen_size(), glm::vec2(1280, 720));
    input.set_screen_size({1920, 1080});
    EXPECT_EQ(input.screen_size(), glm::vec2(1920, 1080));
    // A bad size is refused as a pair: the valid 1080 or 10 beside the bad width is not taken
    // either.
    input.set_screen_size({0, 1080});
    input.set_screen_size({std::numeric_limits<float>::quiet_NaN(), 10});
    EXPECT_EQ(input.screen_size(), glm::vec2(1920, 1080));
}

TEST_F(InputTest, WheelNotchesAddUpForOneFrame) {
    input.push_scroll(1.0f);
    input.push_scroll(2.0f);
    frame();
    EXPECT_FLOAT_EQ(input.scroll_delta(), 3.0f);
    frame();
    EXPECT_FLOAT_EQ(input.scroll_delta(), 0.0f);
}

}  // namespace
