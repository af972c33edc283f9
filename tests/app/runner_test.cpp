// Input scripts played in-process against tests/app/data's scenes: every
// expectation passing and failing with the script line named, clicks going
// through the UI's hit-testing, keys, joysticks, script errors, and runs
// that go on across scene loads.
#include "AppDriver.h"
#include "AppRun.h"

#include "engine/store/SettingsStore.h"
#include "kits/touch/VirtualJoystick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ish;
using namespace ish::testing;

namespace {

// "<script>:<line>: " as messages begin.
std::string at(const RunResult& r, int line) { return r.script.string() + ":" + std::to_string(line) + ": "; }

class Runner : public ::testing::Test {
protected:
    AppRunner app;
};

// Each expectation after a few set-up lines: the check is always on the
// script's last line, and a failure names that line and says what was found.
TEST_F(Runner, ExpectationsPassAndFailNamingTheLine) {
    struct Case {
        std::string setup;        // lines before the check (may be empty)
        std::string check;        // the expectation
        bool passes;
        std::string found;        // what a failure says it found
    };
    const Case cases[] = {
        {"", "expect scene Menu", true, ""},
        {"", "expect scene Play", false, "the scene is \"Menu\""},
        {"click PlayButton", "expect scene Play", true, ""},
        {"", "expect active PlayButton", true, ""},
        {"", "expect active HiddenText", false, "\"HiddenText\" is inactive: its parent \"HiddenPanel\" is switched off"},
        {"", "expect active OffButton", false, "\"OffButton\" is inactive"},
        {"", "expect inactive HiddenText", true, ""},
        {"", "expect inactive PlayButton", false, "\"PlayButton\" is active"},
        // A text under a hidden panel still has its text; rich text matches as
        // written or as shown.
        {"", "expect text HiddenText \"Level 5\"", true, ""},
        {"", "expect text HiddenText \"Level 6\"", false, "\"HiddenText\" shows \"Level 5\""},
        {"", "expect text StatementText \"5 cars left\"", true, ""},
        {"", "expect text StatementText \"<size=35>5</size> cars left\"", true, ""},
        {"", "expect text StatementText \"5 cars\"", false, "\"StatementText\" shows \"<size=35>5</size> cars left\""},
        // Absent keys read as 0 or "".
        {"", "expect saved Tank1 0", true, ""},
        {"", "expect saved GameId \"\"", true, ""},
        {"", "expect saved Tank1 3", false, "\"Tank1\" is not saved"},
        {"click SaveButton", "expect saved Tank1 3", true, ""},
        {"click SaveButton", "expect saved Tank1 +3", true, ""},
        {"click SaveButton", "expect saved Tank1 4", false, "\"Tank1\" holds 3"},
        {"click SaveButton", "expect saved GameId pack/", true, ""},
        {"click SaveButton", "expect saved GameId pack", false, "\"GameId\" holds the text \"pack/\""},
        {"", "expect event Play _", false, "no event was sent in this run"},
        {"click SaveButton", "expect event Play _", true, ""},
        {"click SaveButton", "expect event Save_3", true, ""},
        {"click SaveButton", "expect event Play", false, "not sent in this run (the events sent: \"Save_3\", \"Play _\")"},
        {"click PauseButton", "expect log \"paused\"", true, ""},
        {"click PauseButton", "expect log \"pause\"", false, "no diagnostic line of this run is equal to it (lines containing it: \"paused\")"},
        {"", "expect log \"paused\"", false, "no diagnostic line of this run is equal to it"},
        {"", "expect timescale 1", true, ""},
        {"", "expect timescale 0", false, "the time scale is 1"},
        {"click PauseButton", "expect timescale 0", true, ""},
        {"click PauseButton", "expect timescale 1", false, "the time scale is 0"},
    };
    for (const Case& c : cases) {
        const std::string script = "# a check after its set-up\n" + (c.setup.empty() ? "frames 1" : c.setup) + "\n" +
                                   c.check + "\n";
        const RunResult r = app.run(script);
        SCOPED_TRACE(c.setup + " / " + c.check);
        if (c.passes) {
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(r.report["end"], "script done");
            continue;
        }
        EXPECT_EQ(r.code, 3) << r.err;
        EXPECT_EQ(r.report["end"], "expectation failed");
        const std::string wanted = at(r, 3) + "expectation failed: " + c.check + ": " + c.found;
        EXPECT_NE(r.err.find(wanted), std::string::npos) << "got: " << r.err << "\nwanted: " << wanted;
    }
}

TEST_F(Runner, ScriptErrorsNameTheLineAndExitWithTwo) {
    struct Case {
        std::string command;
        std::string problem;
    };
    const Case cases[] = {
        {"click Nobody", "no object named \"Nobody\" in scene \"Menu\""},
        {"click OffButton", "\"OffButton\" is not active in scene \"Menu\""},
        {"click HiddenText", "\"HiddenText\" is not active in scene \"Menu\""},
        {"click Twin", "2 active objects in scene \"Menu\" are named \"Twin\"; the name must be unique"},
        {"click Driver", "\"Driver\" is not a UI element"},
        {"expect active Twin", "2 objects in scene \"Menu\" are named \"Twin\""},
        {"expect inactive Nobody", "no object named \"Nobody\""},
        {"expect text PlayButton \"Play\"", "\"PlayButton\" has no Text"},
        {"probe Nobody", "no object named \"Nobody\""},
        {"stick PlayButton 0 1",
         "no joystick named \"PlayButton\" (the object \"PlayButton\" carries no enabled joystick component)"},
        {"stick Nobody 0 1", "no joystick named \"Nobody\""},
        {"release Stick", "joystick \"Stick\" is not held"},
    };
    for (const Case& c : cases) {
        const RunResult r = app.run("frames 1\n\n" + c.command + "\nexpect scene Nowhere\n");
        SCOPED_TRACE(c.command);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.report["end"], "script error");
        const std::string wanted = at(r, 3) + c.command + ": " + c.problem;
        EXPECT_NE(r.err.find(wanted), std::string::npos) << "got: " << r.err << "\nwanted: " << wanted;
    }
}

TEST_F(Runner, BadLinesStopTheScriptBeforeItRuns) {
    const RunResult r = app.run("click SaveButton\nfly away\nwait later\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(at(r, 2) + "unknown command \"fly\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(at(r, 3) + "wait needs"), std::string::npos) << r.err;
    // Nothing ran: no report, no store file touched by the click.
    EXPECT_TRUE(r.report.is_null());

    const RunResult args = app.run("# args: --script other.script\nframes 1\n");
    EXPECT_EQ(args.code, 2);
    EXPECT_NE(args.err.find(at(args, 1) + "# args: --script cannot be given here"), std::string::npos) << args.err;
    const RunResult bad_value = app.run("# args: --frames many\nframes 1\n");
    EXPECT_EQ(bad_value.code, 2);
    EXPECT_NE(bad_value.err.find(at(bad_value, 1) + "# args: --frames many: must be a whole number"), std::string::npos)
        << bad_value.err;
}

// A click is a press and a release at the centre of the named element, and
// lands on whatever lies on top there; the log names who took it.
TEST_F(Runner, ClicksGoThroughHitTesting) {
    const RunResult r = app.run(
        "click LockedButton\n"
        "expect scene Menu\n"
        "click SaveButton\n"
        "expect saved Tank1 3\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // The cover lies over the locked button: it takes the press, the button never clicks.
    EXPECT_TRUE(r.logged_part("script:1: click \"LockedButton\" at (740, 160): the press went to \"LockCover\""))
        << r.report["log"].dump(1);
    EXPECT_FALSE(r.logged("locked button clicked"));
    EXPECT_TRUE(r.logged_part("script:3: click \"SaveButton\" at (490, 160): the press went to \"SaveButton\""));
}

TEST_F(Runner, GoesOnAcrossSceneLoads) {
    const RunResult r = app.run(
        "click PlayButton\n"
        "expect scene Play\n"
        "expect text LevelText \"Level 1\"\n"
        "click BackButton\n"
        "expect scene Menu\n"
        "click SaveButton\n"
        "expect saved Tank1 3\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.report["scene"], "Menu");
    EXPECT_EQ(r.report["build_index"], 0);
    // A name of the old scene is gone once the new one runs.
    const RunResult gone = app.run("click PlayButton\nclick SaveButton\n");
    EXPECT_EQ(gone.code, 2);
    EXPECT_NE(gone.err.find(at(gone, 2) + "click SaveButton: no object named \"SaveButton\" in scene \"Play\""),
              std::string::npos)
        << gone.err;
}

TEST_F(Runner, KeysGoDownAndUpInTheirOwnFrames) {
    const RunResult r = app.run(
        "key down ESCAPE\n"
        "expect log \"back key down\"\n"
        "key up escape\n"
        "expect log \"back key up\"\n"
        "key down space\n"
        "frames 3\n"
        "key up space\n"
        "key tap Back\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> keys;
    for (const auto& line : r.report["log"]) {
        if (line.get<std::string>().find("key") != std::string::npos || line == "space held") keys.push_back(line);
    }
    // space is held from the frame it goes down to the one before it goes up.
    EXPECT_EQ(keys, (std::vector<std::string>{"back key down", "back key up", "space held", "space held", "space held",
                                              "space held", "back key down", "back key up"}));
}

TEST_F(Runner, SticksMoveVirtualJoysticks) {
    std::vector<JoystickEvent> moved, released;
    Connection on_move = VirtualJoystick::moved().connect([&](const JoystickEvent& e) { moved.push_back(e); });
    Connection on_release = VirtualJoystick::released().connect([&](const JoystickEvent& e) { released.push_back(e); });
    const RunResult r = app.run(
        "stick Stick 1 0\n"
        "frames 1\n"
        "stick Stick 0 -1\n"
        "frames 1\n"
        "release Stick\n"
        "frames 1\n");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_FALSE(moved.empty());
    auto axes_after = [&](std::size_t index) { return moved.at(index).axes; };
    // Full right, then full down (+Y is up on a stick).
    bool right = false, down = false;
    for (std::size_t i = 0; i < moved.size(); ++i) {
        const glm::vec2 a = axes_after(i);
        right = right || (std::abs(a.x - 1.0f) < 1e-3f && std::abs(a.y) < 1e-3f);
        down = down || (std::abs(a.x) < 1e-3f && std::abs(a.y + 1.0f) < 1e-3f);
    }
    EXPECT_TRUE(right);
    EXPECT_TRUE(down);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].name, "Stick");
}

}  // namespace
