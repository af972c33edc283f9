// Whole runs of the program in-process: what the report holds, how a run
// ends (script done, --frames, --seconds, quit), what a script's "# args:"
// line and --level do, and that a failed check leaves the store whole.
#include "AppDriver.h"
#include "AppRun.h"

#include "engine/store/SettingsStore.h"
#include "game/mission/GlobalScripts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ish;
using namespace ish::testing;

namespace {

// googletest builds a new fixture for each test, so tests do not share an AppRunner. Runs within
// one test do share it, and all runs share the process with its static values.
class Report : public ::testing::Test {
protected:
    AppRunner app;
};

TEST_F(Report, HoldsTheRunsStateSavedKeysEventsAndProbes) {
    // The position of a line in this script matters: "probe HiddenText" is the third, and the
    // report must give 3 as its line.
    const RunResult r = app.run(
        "frames 4\n"
        "click SaveButton\n"
        "probe HiddenText\n"
        "probe StatementText\n",
        {"--level", "7", "--dt", "0.05", "--seed", "99"});
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json& j = r.report;
    EXPECT_EQ(j["scene"], "Menu");
    EXPECT_EQ(j["build_index"], 0);
    EXPECT_EQ(j["frames"], 6);  // 4, then a press frame and a release frame
    // 6 frames of 0.05 seconds; the probes take no frame of their own. 0.05 has no exact binary
    // form, so the sum is compared with a tolerance.
    EXPECT_NEAR(j["real_time"].get<double>(), 0.3, 1e-9);
    EXPECT_NEAR(j["game_time"].get<double>(), 0.3, 1e-9);
    EXPECT_EQ(j["time_scale"], 1.0);
    EXPECT_EQ(j["level_index"], 7);
    EXPECT_EQ(j["seed"], 99);
    // Only keys that hold a value, with the value's own type.
    EXPECT_EQ(j["saved"], nlohmann::json({{"Tank1", 3}, {"GameId", "pack/"}}));
    EXPECT_EQ(j["analytics"], nlohmann::json({"Save_3", "Play _"}));

    // Must hold before the two entries are used, since indexing a const JSON array past its end is
    // undefined. Probes are reported in script order.
    ASSERT_EQ(j["probes"].size(), 2u);
    const nlohmann::json& hidden = j["probes"][0];
    EXPECT_EQ(hidden["name"], "HiddenText");
    EXPECT_EQ(hidden["line"], 3);
    EXPECT_EQ(hidden["active"], false);
    EXPECT_EQ(hidden["text"], "Level 5");
    EXPECT_EQ(hidden["position"], nlohmann::json({1.0, 2.0, 3.0}));  // its hidden parent's place
    const nlohmann::json& statement = j["probes"][1];
    EXPECT_EQ(statement["active"], true);
    EXPECT_EQ(statement["text"], "<size=35>5</size> cars left");
    EXPECT_EQ(statement["screen_rect"], nlohmann::json({340.0, 530.0, 940.0, 590.0}));
}

TEST_F(Report, ListsEverySavedKeyOfTheGameAndNothingElse) {
    // This run only serves to create the data folder and its settings.db, which the test then
    // fills by hand.
    const RunResult first = app.run("frames 1\n");
    ASSERT_EQ(first.code, 0) << first.err;
    {
        // The block closes this store before the second run opens the same database.
        SettingsStore store(first.data_dir / "settings.db");
        const char* ints[] = {"Tank1", "Tank2", "Tank3", "LevelOpen", "Robot", "PrivacyPolicy", "ConsentAd",
                              "SelectedHorse", "Horse1", "bike", "Cash", "ConsentValue"};
        // Counting up gives each key its own value, 1 for "Tank1" to 12 for "ConsentValue", so two
        // keys mixed up in the report would show.
        int v = 1;
        for (const char* key : ints) store.set_int(key, v++);
        store.set_string("GameId", "startup/");
        store.set_int("tank1", 50);          // keys are exact, case included
        store.set_string("language", "en");  // a package's own key
    }
    // The same data folder again.
    std::ostringstream out, err;
    // Calls App::run directly to hand it the data folder of the first run. With "--report -" the
    // report goes to `out`, which must then hold nothing but JSON to be parsed.
    const int code = App::run({"--headless", "--assets", app_assets().string(), "--data-dir", first.data_dir.string(),
                               "--frames", "1", "--report", "-"},
                              out, err);
    ASSERT_EQ(code, 0) << err.str();
    const nlohmann::json j = nlohmann::json::parse(out.str());
    // Compares the whole object, so an extra key such as "tank1" or "language" fails it just as a
    // missing one does.
    EXPECT_EQ(j["saved"], nlohmann::json({{"Tank1", 1},
                                          {"Tank2", 2},
                                          {"Tank3", 3},
                                          {"LevelOpen", 4},
                                          {"Robot", 5},
                                          {"PrivacyPolicy", 6},
                                          {"ConsentAd", 7},
                                          {"GameId", "startup/"},
                                          {"SelectedHorse", 8},
                                          {"Horse1", 9},
                                          {"bike", 10},
                                          {"Cash", 11},
                                          {"ConsentValue", 12}}));
    // Keys keep the order of the game's table.
    std::vector<std::string> order;
    // nlohmann::json sorts its keys, so the text is parsed a second time into the type that keeps
    // them as written.
    const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(out.str());
    for (const auto& [key, value] : ordered["saved"].items()) order.push_back(key);
    EXPECT_EQ(order.front(), "Tank1");
    // "GameId" was stored after all the numbers but comes eighth, between "ConsentAd" and
    // "SelectedHorse", so the order is not that of writing.
    EXPECT_EQ(order[7], "GameId");
    EXPECT_EQ(order.back(), "ConsentValue");
}

TEST_F(Report, KeepsTheLastTwoThousandLogLinesOfThisRun) {
    // The button logs 2500 lines, "flood 0" to "flood 2499". The script's check still finds the
    // first of them, although the report keeps only the last 2000 and so starts at 2500 - 2000 =
    // 500.
    const RunResult r = app.run("click FloodButton\nexpect log \"flood 0\"\nexpect log \"flood 2499\"\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json& log = r.report["log"];
    ASSERT_EQ(log.size(), 2000u);
    EXPECT_EQ(log.front(), "flood 500");
    EXPECT_EQ(log.back(), "flood 2499");
    // A later run starts its own log.
    const RunResult next = app.run("frames 1\n");
    EXPECT_TRUE(next.report["log"].empty()) << next.report["log"].dump();
}

TEST_F(Report, RunsEndAtScriptEndFramesSecondsOrQuit) {
    struct Case {
        std::string script;
        std::vector<std::string> args;
        std::string end;
        int frames;
    };
    // The never-reached last line would fail: ending first is what passes.
    const std::string tail = "expect scene Nowhere\n";
    // Frame counts follow from the arguments: 0.5 seconds in steps of 0.1 are 5 frames, "wait 1"
    // at the same step takes 10, and 2 frames plus the click's press and release make 4. In the
    // last row script and limit are both met at frame 0, and the limit is the reason reported.
    const Case cases[] = {
        {"frames 3\n", {}, "script done", 3},
        {"", {"--frames", "7"}, "frames", 7},
        {"frames 3\nwait 100\n" + tail, {"--frames", "5"}, "frames", 5},
        {"wait 100\n" + tail, {"--seconds", "0.5", "--dt", "0.1"}, "seconds", 5},
        {"wait 1\n", {"--dt", "0.1"}, "script done", 10},
        {"frames 2\nclick QuitButton\n" + tail, {}, "quit", 4},
        {"frames 0\n", {"--frames", "0"}, "frames", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script + " " + (c.args.empty() ? "" : c.args.front()));
        const RunResult r = app.run(c.script, c.args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.report["end"], c.end);
        EXPECT_EQ(r.report["frames"], c.frames);
    }
}

TEST_F(Report, ArgsLineAndLevel) {
    GlobalScripts::CurrLevelIndex = 12;  // left over from an earlier run in this process
    const RunResult fresh = app.run("frames 1\n");
    EXPECT_EQ(fresh.report["level_index"], 4) << "a run starts from the initial level index";

    // Two frames of 0.25 seconds make 0.5 with no rounding, so the time below can be compared
    // exactly.
    const std::string script = "# args: --scene Play --level 9 --dt 0.25\nframes 2\nexpect scene Play\n";
    const RunResult from_args = app.run(script);
    ASSERT_EQ(from_args.code, 0) << from_args.err;
    EXPECT_EQ(from_args.report["level_index"], 9);
    EXPECT_EQ(from_args.report["real_time"], 0.5);
    // The real command line wins over the script's own arguments.
    const RunResult overridden = app.run(script, {"--level", "2", "--scene", "1"});
    // Code 0 also means the script's own "expect scene Play" held, so "--scene 1" was taken as a
    // build index and led to Play.
    ASSERT_EQ(overridden.code, 0) << overridden.err;
    EXPECT_EQ(overridden.report["level_index"], 2);
}

TEST_F(Report, FailedCheckLeavesTheStoreWhole) {
    // The last check is meant to fail, which ends the run with code 3 while the button is still
    // saving a pair of keys in each frame.
    const RunResult r = app.run("click AutosaveButton\nframes 5\nexpect saved Tank2 -1\n");
    ASSERT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(SettingsStore::integrity_check(r.data_dir / "settings.db"), "ok");
    SettingsStore store(r.data_dir / "settings.db");
    // Both keys of every frame's pair went in together, up to the last frame run.
    EXPECT_EQ(store.get_int("Tank2"), store.get_int("Tank3"));
    // The saved number stays one behind the frame count: after 7 frames it is 6. A lower one would
    // mean that the last pairs were lost.
    EXPECT_EQ(store.get_int("Tank2"), r.report["frames"].get<int>() - 1);
}

TEST_F(Report, StartProblemsExitWithTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Index 3 is the first one past the end of a build with scenes 0 to 2.
    const Case cases[] = {
        {{"--scene", "Nowhere"}, "--scene Nowhere: no scene of that name in build.json (scenes: \"Menu\", \"Play\", \"Listed\")"},
        {{"--scene", "3"}, "--scene 3: no build index 3 (the build has 3 scenes, 0 to 2)"},
        // Listed in the build order, but its file is missing: an error only when loaded.
        {{"--scene", "Listed"}, "cannot load the scene \"Listed\": " + (app_assets() / "scenes" / "Listed.json").string()},
        {{"--assets", "/nonexistent/ish"}, "--assets /nonexistent/ish: no build.json in that folder"},
        {{"--frames", "-3"}, "--frames -3: must be a whole number, 0 or more"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Should a case start after all, it ends after one frame instead of running on.
        args.insert(args.end(), {"--frames", "1"});
        // The case about --frames itself drops the added pair again, so that its -3 is the only
        // value given.
        if (c.args.front() == "--frames") args.resize(2);
        const RunResult r = app.run("", args);
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << "got: " << r.err << "\nwanted: " << c.message;
    }
    // A headless run draws nothing, so it has no screenshot to give.
    const RunResult shot = app.run("", {"--frames", "1", "--screenshot", (app.dir() / "shot.png").string()});
    EXPECT_EQ(shot.code, 2);
    EXPECT_NE(shot.err.find("--screenshot needs a window"), std::string::npos) << shot.err;
}

TEST_F(Report, LogFileGetsEveryLine) {
    const std::filesystem::path file = app.dir() / "run.log";
    const RunResult r = app.run("click PauseButton\n", {"--log", file.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<std::string> reported;
    for (const auto& line : r.report["log"]) reported.push_back(line);
    // The file and the report can be equal only because this run logs fewer lines than the 2000
    // the report keeps.
    EXPECT_EQ(lines, reported);
    // Two empty lists would also be equal, so one known line must be there.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "paused"), lines.end());
}

}  // namespace
