// The command line: every option read into its field, repeats (a script's
// "# args:" first, the real command line after it), and bad values refused
// with a message naming the option and the value.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ish;

namespace {

using Args = std::vector<std::string>;

// The values differ from the defaults tested below (0.02 against 1/60 for --dt, 800 against 1280
// for --width), so an option that was accepted but not stored would show.
TEST(CommandLine, ReadsEveryOption) {
    const ParsedCommandLine p = CommandLine::parse(
        {"--headless", "--scene", "The City 1", "--level", "7", "--frames", "120", "--seconds", "2.5", "--dt", "0.02",
         "--data-dir", "/tmp/d", "--assets", "/tmp/a", "--script", "s.script", "--report", "-", "--seed", "42", "--log",
         "run.log", "--width", "800", "--height", "600"});
    // Fatal, because the fields below mean nothing if parsing stopped at an error.
    ASSERT_TRUE(p.ok()) << p.error;
    const AppOptions& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "The City 1");
    EXPECT_EQ(o.level, 7);
    EXPECT_EQ(o.frames, 120);
    // The optional is dereferenced because EXPECT_DOUBLE_EQ takes plain doubles, so this line
    // relies on --seconds having been stored.
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_DOUBLE_EQ(o.dt, 0.02);
    EXPECT_EQ(o.data_dir, "/tmp/d");
    EXPECT_EQ(o.assets, "/tmp/a");
    EXPECT_EQ(o.script, "s.script");
    EXPECT_EQ(o.report, "-");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.log, "run.log");
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
}

TEST(CommandLine, DefaultsAndOptionalValues) {
    const ParsedCommandLine p = CommandLine::parse({});
    ASSERT_TRUE(p.ok()) << p.error;
    const AppOptions& o = p.options;
    EXPECT_FALSE(o.headless);
    // For an optional such as `seconds`, conversion to bool asks whether the option was given, not
    // whether its value is nonzero.
    EXPECT_FALSE(o.scene || o.level || o.frames || o.seconds || o.script || o.report || o.seed || o.log);
    EXPECT_DOUBLE_EQ(o.dt, 1.0 / 60.0);
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
}

TEST(CommandLine, ValuesInEveryAcceptedSpelling) {
    struct Case {
        Args args;
        int level;
        int64_t frames;
        uint64_t seed;
    };
    // The rows cover both "--name=value" and "--name value", an explicit plus sign, and a minus
    // sign for the level. "010" must be read as decimal 10, not as octal 8, and
    // 18446744073709551615 is the largest value a 64-bit unsigned seed can hold.
    const Case cases[] = {
        {{"--level=5", "--frames=0", "--seed=0"}, 5, 0, 0},
        {{"--level", "-1", "--frames", "+3", "--seed", "18446744073709551615"}, -1, 3, 18446744073709551615ull},
        {{"--level", "010", "--frames", "1000000", "--seed", "7"}, 10, 1000000, 7},
        // The last of a repeated option wins: the command line overrides a script's "# args:".
        {{"--level", "3", "--frames", "9", "--seed", "1", "--level", "4", "--frames", "2", "--seed", "2"}, 4, 2, 2},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine p = CommandLine::parse(c.args);
        // Fatal, so the first row that does not parse ends the test; the row's first argument
        // labels the failure.
        ASSERT_TRUE(p.ok()) << c.args.front() << ": " << p.error;
        EXPECT_EQ(p.options.level, c.level) << c.args.front();
        EXPECT_EQ(p.options.frames, c.frames) << c.args.front();
        EXPECT_EQ(p.options.seed, c.seed) << c.args.front();
    }
    // Flags may repeat too (a script asking for --headless that the runner also gives).
    EXPECT_TRUE(CommandLine::parse({"--headless", "--headless"}).options.headless);
}

TEST(CommandLine, RefusesBadValuesNamingOptionAndValue) {
    struct Case {
        Args args;
        std::string message;
    };
    // Numbers must be used up whole, so "5s" and "0x10" are refused rather than read as 5 and 0.
    // 2147483648 is one more than a 32-bit int holds, and 18446744073709551616 one more than a
    // 64-bit seed. A following word that starts with two dashes means the value is missing,
    // whereas "-1" is taken as the value and then judged by its range. An empty word after
    // --data-dir and an empty "--data-dir=" get different messages.
    const Case cases[] = {
        {{"--frames", "-1"}, "--frames -1: must be a whole number, 0 or more"},
        {{"--frames", "ten"}, "--frames ten: must be a whole number"},
        {{"--frames", "5s"}, "--frames 5s: must be a whole number"},
        {{"--frames", "0x10"}, "--frames 0x10: must be a whole number"},
        {{"--seconds", "-0.5"}, "--seconds -0.5: must be a number of seconds, 0 or more"},
        {{"--seconds", "nan"}, "--seconds nan: must be a number of seconds"},
        {{"--seconds", "inf"}, "--seconds inf: must be a number of seconds"},
        {{"--dt", "0"}, "--dt 0: must be more than 0 and at most 1"},
        {{"--dt", "1.5"}, "--dt 1.5: must be more than 0 and at most 1"},
        {{"--dt", "fast"}, "--dt fast: must be more than 0"},
        {{"--level", "two"}, "--level two: must be a whole number"},
        {{"--level", "2147483648"}, "--level 2147483648: must be a whole number"},
        {{"--level", "1.5"}, "--level 1.5: must be a whole number"},
        {{"--seed", "-1"}, "--seed -1: must be a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"}, "--seed 18446744073709551616: must be a whole number"},
        {{"--width", "0"}, "--width 0: must be a whole number of pixels from 1 to 16384"},
        {{"--height", "big"}, "--height big: must be a whole number of pixels"},
        {{"--scene", ""}, "--scene: needs a scene name or a build index"},
        {{"--report", ""}, "--report: needs a file name, or - for standard output"},
        {{"--data-dir", ""}, "--data-dir: needs a folder"},
        {{"--data-dir="}, "--data-dir: needs a value"},
        // A value that is missing, at the end or before the next option.
        {{"--frames"}, "--frames: needs a value"},
        {{"--frames", "--report", "r.json"}, "--frames: needs a value"},
        {{"--scene", "--headless"}, "--scene: needs a value"},
        // Words the program does not know.
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine p = CommandLine::parse(c.args);
        EXPECT_FALSE(p.ok()) << c.message;
        // The expected text is only a part of the error, so a row may leave out the end of a long
        // message. Both checks are non-fatal, and the remaining rows still run.
        EXPECT_NE(p.error.find(c.message), std::string::npos) << "got: " << p.error << "\nwanted: " << c.message;
    }
}

TEST(CommandLine, HelpListsTheOptions) {
    const ParsedCommandLine p = CommandLine::parse({"--help"});
    EXPECT_TRUE(p.help);
    // Asking for help is not an error: the text travels in `help_text` and `error` stays empty.
    EXPECT_TRUE(p.error.empty());
    // Each name may stand anywhere in the text, which leaves wording and layout free to change.
    for (const char* option : {"--headless", "--scene", "--level", "--frames", "--seconds", "--dt", "--data-dir",
                               "--assets", "--script", "--report", "--seed", "--log"}) {
        EXPECT_NE(p.help_text.find(option), std::string::npos) << option;
    }
}

}  // namespace
