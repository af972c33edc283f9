// Reading input scripts: each command and its arguments (the last one is the
// rest of the line), comments and the "# args:" line, and bad lines reported
// with their line numbers before anything runs.
#include "app/Script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ish;

namespace {

// Each row goes through Script::parse_line on its own, and every field of the resulting command is
// compared, including those the command doesn't use. A value landing in the wrong field therefore
// fails just as a missing one does.
TEST(Script, ReadsEachCommand) {
    struct Case {
        std::string line;
        ScriptOp op;
        std::string name;
        std::string text;
        // The trailing members have defaults, so a row that stops early still expects zeros there.
        // `wait` and `expect timescale` put their value in number, while `stick` puts X in number
        // and Y in number2.
        double number = 0.0;
        double number2 = 0.0;
        // Whole counts are kept apart from the doubles. As this member comes last, the `frames 12`
        // row has to spell out two zeros before its 12.
        int64_t count = 0;
    };
    // Names may hold blanks, so arguments after a name are found from the far end: `stick my stick
    // -0.5 +0.25` gives the name "my stick", then -0.5 and 0.25. Key names come out in lower case,
    // with "back" turned into "escape"; object names keep their case.
    const Case cases[] = {
        {"wait 1.5", ScriptOp::Wait, "", "", 1.5},
        {"wait 0", ScriptOp::Wait, "", "", 0.0},
        {"frames 12", ScriptOp::Frames, "", "", 0, 0, 12},
        {"click PlayButton", ScriptOp::Click, "PlayButton", ""},
        {"click Main Camera", ScriptOp::Click, "Main Camera", ""},
        {"key down Escape", ScriptOp::KeyDown, "escape", ""},
        {"key up LEFT SHIFT", ScriptOp::KeyUp, "left shift", ""},
        {"key tap back", ScriptOp::KeyTap, "escape", ""},
        {"key tap a", ScriptOp::KeyTap, "a", ""},
        {"stick playerjoystick 0 1", ScriptOp::Stick, "playerjoystick", "", 0.0, 1.0},
        {"stick my stick -0.5 +0.25", ScriptOp::Stick, "my stick", "", -0.5, 0.25},
        {"release player2joystick", ScriptOp::Release, "player2joystick", ""},
        {"probe TimerText", ScriptOp::Probe, "TimerText", ""},
        {"expect scene The City 1", ScriptOp::ExpectScene, "The City 1", ""},
        {"expect active BriefingPanel", ScriptOp::ExpectActive, "BriefingPanel", ""},
        {"expect inactive PausePanel", ScriptOp::ExpectInactive, "PausePanel", ""},
        {"expect text LevelText \"Level 5\"", ScriptOp::ExpectText, "LevelText", "Level 5"},
        // The name ends before the first quote; inside the quotes \" is a quote.
        {"expect text Main Title \"say \\\"hi\\\"\"", ScriptOp::ExpectText, "Main Title", "say \"hi\""},
        {"expect text StatementText \"two\\nlines\"", ScriptOp::ExpectText, "StatementText", "two\nlines"},
        {"expect text Empty \"\"", ScriptOp::ExpectText, "Empty", ""},
        {"expect saved Tank1 2", ScriptOp::ExpectSaved, "Tank1", "2"},
        {"expect saved GameId startup/", ScriptOp::ExpectSaved, "GameId", "startup/"},
        {"expect saved GameId \"\"", ScriptOp::ExpectSaved, "GameId", ""},
        {"expect event Play _", ScriptOp::ExpectEvent, "Play _", ""},
        {"expect event LevelStart_4", ScriptOp::ExpectEvent, "LevelStart_4", ""},
        {"expect log \"misionsucess\"", ScriptOp::ExpectLog, "", "misionsucess"},
        {"expect log Currlevelindex 4", ScriptOp::ExpectLog, "", "Currlevelindex 4"},
        // Quotes keep blanks at the ends of a last argument.
        {"expect log \"  padded \"", ScriptOp::ExpectLog, "", "  padded "},
        {"expect timescale 0", ScriptOp::ExpectTimescale, "", "", 0.0},
        {"  expect timescale 1  ", ScriptOp::ExpectTimescale, "", "", 1.0},
    };
    for (const Case& c : cases) {
        // An empty string after the call is the sign that the line was accepted, so each row
        // starts with a new one.
        std::string problem;
        const ScriptCommand cmd = Script::parse_line(c.line, 3, problem);
        // A refused line ends the whole test here, before the fields of its command are compared;
        // later rows are then not tried.
        ASSERT_TRUE(problem.empty()) << c.line << ": " << problem;
        EXPECT_EQ(cmd.op, c.op) << c.line;
        EXPECT_EQ(cmd.name, c.name) << c.line;
        EXPECT_EQ(cmd.text, c.text) << c.line;
        EXPECT_DOUBLE_EQ(cmd.number, c.number) << c.line;
        EXPECT_DOUBLE_EQ(cmd.number2, c.number2) << c.line;
        EXPECT_EQ(cmd.count, c.count) << c.line;
        // The number handed to parse_line must come back in the command.
        EXPECT_EQ(cmd.line, 3) << c.line;
    }
}

// Each line breaks one rule of the syntax, and the message has to tell near misses apart: `stick 0
// 1` has too few arguments, while `stick "" 0 1` has enough but an empty name.
TEST(Script, RefusesBadLines) {
    struct Case {
        std::string line;
        // A fragment that must occur somewhere in the problem, so wording around it can change
        // without breaking the row.
        std::string message;
    };
    // Bounds are tested from the refused side: -1 seconds here against the accepted `wait 0`
    // above, and a stick axis of 2 against the limit of 1. Command words are case-sensitive, so
    // "Click" is unknown although key names may be written in capitals.
    const Case cases[] = {
        {"jump", "unknown command \"jump\""},
        {"Click PlayButton", "unknown command \"Click\""},
        {"wait", "wait needs a number of seconds"},
        {"wait -1", "wait needs a number of seconds"},
        {"wait soon", "wait needs a number of seconds"},
        {"frames 1.5", "frames needs a whole number"},
        {"frames -2", "frames needs a whole number"},
        {"click", "needs a name: click NAME"},
        {"probe \"\"", "needs a name: probe NAME"},
        {"screenshot", "needs a name: screenshot FILE"},
        {"key press a", "key needs down, up or tap"},
        {"key tap", "key tap needs a key name"},
        {"key tap hyperdrive", "unknown key \"hyperdrive\""},
        {"stick playerjoystick", "stick needs a name and two numbers"},
        {"stick playerjoystick 0", "stick needs a name and two numbers"},
        {"stick \"\" 0 1", "needs a name: stick NAME X Y"},
        {"stick playerjoystick 2 0", "stick needs X and Y from -1 to 1"},
        {"stick 0 1", "stick needs a name and two numbers"},
        {"expect", "expect needs what to check"},
        {"expect visible Panel", "unknown expectation \"expect visible\""},
        {"expect scene", "needs a name: expect scene NAME"},
        {"expect text LevelText Level 5", "expect text needs a name and a quoted text"},
        {"expect text LevelText \"Level 5", "the quoted text is not closed"},
        {"expect text \"Level 5\"", "needs a name: expect text NAME"},
        {"expect saved Tank1", "expect saved needs a key and a value"},
        {"expect event", "expect event needs an event name"},
        {"expect log", "expect log needs a line"},
        {"expect timescale half", "expect timescale needs a number"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a message from an earlier row can't satisfy a later
        // one.
        std::string problem;
        (void)Script::parse_line(c.line, 1, problem);
        // A line wrongly accepted leaves the problem empty, which fails here too, since no
        // expected fragment is empty.
        EXPECT_NE(problem.find(c.message), std::string::npos) << c.line << "\ngot: " << problem;
    }
}

TEST(Script, SkipsCommentsAndNamesBadLinesByNumber) {
    const Script s = Script::parse(
        "# args: --scene \"The City 1\" --level 5 --data-dir '/tmp/a b' --seed\\ x\n"
        "\n"
        "   # a comment\n"
        "frames 2\r\n"
        "# args: --level 9\n"
        "bogus line\n"
        "click PlayButton\n"
        "wait later\n",
        "flow.script");
    EXPECT_EQ(s.args, (std::vector<std::string>{"--scene", "The City 1", "--level", "5", "--data-dir", "/tmp/a b",
                                                "--seed x"}));
    // Stops the test on a wrong count, as the checks below index into the list. Good lines are
    // kept even when others in the script are bad.
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].op, ScriptOp::Frames);
    EXPECT_EQ(s.commands[0].line, 4);
    EXPECT_EQ(s.commands[1].op, ScriptOp::Click);
    EXPECT_EQ(s.commands[1].line, 7);
    // Every bad line is listed, so a script can be mended in one go; an
    // "# args:" line after the first is only a comment.
    ASSERT_EQ(s.problems.size(), 2u);
    // rfind with position 0 can only match at the start, so this checks a prefix: file name, line
    // number and message in that order, with any ending.
    EXPECT_EQ(s.problems[0].text().rfind("flow.script:6: unknown command \"bogus\"", 0), 0u) << s.problems[0].text();
    EXPECT_EQ(s.problems[1].text().rfind("flow.script:8: wait needs", 0), 0u) << s.problems[1].text();
}

// The first three scripts leave something open at the end of the args line: a double quote, a
// single quote, and a backslash with nothing after it to escape.
TEST(Script, ArgsLineProblems) {
    EXPECT_FALSE(Script::parse("# args: --scene \"The City 1\n", "a.script").ok());
    EXPECT_FALSE(Script::parse("# args: --scene 'x\n", "a.script").ok());
    EXPECT_FALSE(Script::parse("# args: --scene x\\\n", "a.script").ok());
    // A script without commands is valid, not an error.
    const Script empty = Script::parse("", "a.script");
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.commands.empty());
    // A file that can't be read is reported through the same problems list as a bad line.
    const Script missing = Script::load("/nonexistent/ish/flow.script");
    ASSERT_EQ(missing.problems.size(), 1u);
    // The whole text is compared: with no line to blame, the message follows the path directly,
    // without a number between them.
    EXPECT_EQ(missing.problems[0].text(), "/nonexistent/ish/flow.script: cannot read the script file: no such file");
}

}  // namespace
