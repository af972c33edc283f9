// A player's conveniences: --version, the settings file (read, damaged,
// written with what it did not know kept), keys pressing on-screen buttons
// through the UI, the F1 help overlay, volume keys writing settings.json, and
// where the game looks for its assets.
#include "AppRun.h"

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/DesktopControls.h"
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ish {
namespace {

using testing::TempDir;

// Passed explicitly to each run made by run_game, so those runs don't depend on the search for an
// asset folder that the last test covers.
std::filesystem::path game_assets() { return std::filesystem::path(ISH_SOURCE_DIR) / "assets"; }

// A file that cannot be opened reads as an empty string, just like an empty file. Callers that
// parse the result as JSON then get a parse exception.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the text is written out before the
// program reads it. The parent folder must exist already, because a failed open passes silently
// here.
void write_file(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

// One run of the real game, headless, on a data folder the test keeps.
struct GameRun {
    int code = -1;
    std::string out, err;
};
// The script is put beside the data folder and named after it (data folder "a" gives "a.script"),
// so the data folder holds nothing the test did not put there on purpose. Only its parent has to
// exist beforehand. The script's `expect` lines are judged through the exit code, which is why
// callers check `code` and print `err`.
GameRun run_game(const std::filesystem::path& data, const std::string& script, std::vector<std::string> extra = {}) {
    const std::filesystem::path file = data.parent_path() / (data.filename().string() + ".script");
    write_file(file, script);
    std::vector<std::string> args = {"--headless", "--assets", game_assets().string(), "--data-dir", data.string(),
                                     "--script", file.string()};
    // Extra arguments go last, where a repeated option would override the ones above.
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    GameRun r;
    r.code = App::run(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(Version, PrintsTheProgramsVersionAndExits) {
    std::ostringstream out, err;
    EXPECT_EQ(App::run({"--version"}, out, err), 0);
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test.
    EXPECT_EQ(out.str().rfind("ironshift ", 0), 0u) << out.str();
    EXPECT_NE(out.str().find('.'), std::string::npos) << out.str();
    EXPECT_TRUE(err.str().empty());
}

TEST(CommandLine, RefusesConvenienceOptionsThatCannotWork) {
    // These are refused while parsing, before anything runs. Some values are wrong by themselves,
    // such as 0 levels; others are wrong only in company, such as --enemies with a benchmark other
    // than arena.
    const struct {
        std::vector<std::string> args;
        std::string error_part;
    } cases[] = {
        {{"--autoplay-levels", "2"}, "needs --autoplay"},
        {{"--autoplay", "--autoplay-levels", "0"}, "1 or more"},
        {{"--bench", "render-everything"}, "no such benchmark"},
        {{"--bench", "level", "--enemies", "10"}, "only --bench arena"},
        {{"--bench", "arena", "--enemies", "lots"}, "--enemies lots"},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine p = CommandLine::parse(c.args);
        EXPECT_NE(p.error.find(c.error_part), std::string::npos) << "error: " << p.error;
    }
    // The counterpart to the table: the same options pass once the one they depend on is there
    // too.
    const ParsedCommandLine ok = CommandLine::parse({"--autoplay", "--autoplay-levels", "2", "--bench", "arena",
                                                     "--enemies", "100"});
    EXPECT_TRUE(ok.ok()) << ok.error;
    EXPECT_TRUE(ok.options.autoplay);
    EXPECT_EQ(ok.options.autoplay_levels, 2);
    EXPECT_EQ(ok.options.enemies, 100);
}

TEST(SettingsFile, AbsentFileGivesTheDefaultsAndNoProblem) {
    TempDir dir;
    std::vector<std::string> problems;
    // Problems come back through the vector while the returned settings stay usable, so a caller
    // can report the former and carry on with the latter.
    const Settings s = SettingsFile::in(dir.path()).load(problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(s, Settings());
    EXPECT_EQ(s.keys.at("fire"), "e");
    EXPECT_EQ(s.keys.at("help"), "f1");
}

TEST(SettingsFile, BadValuesAreNamedAndTheRestStillApplies) {
    // Each row gives the file's text, a part of the first problem expected and the values that
    // should result. A bad field falls back alone: with a volume of 3 the music returns to its
    // default while the width of 1600 still applies, and a width of 12 becomes 1280 while the
    // height stays 900. Key names are matched without regard to case, "Space" being stored as
    // "space".
    const struct {
        std::string text;
        std::string problem_part;  // "" = no problem
        float music;
        int width;
        std::string fire;
    } cases[] = {
        {R"({"music_volume": 0.3, "window": {"width": 1600, "height": 900}, "keys": {"fire": "Space"}})", "", 0.3f,
         1600, "space"},
        {R"({"music_volume": 3, "window": {"width": 1600, "height": 900}})", "\"music_volume\": 3 is not a volume",
         Settings::kDefaultMusicVolume, 1600, "e"},
        {R"({"music_volume": 0.3, "window": {"width": 12, "height": 900}})", "\"window\".\"width\": 12", 0.3f, 1280,
         "e"},
        {R"({"music_volume": 0.3, "window": {"height": 900}, "keys": {"fire": "no such key", "jump": "j"}})",
         "\"keys\".\"fire\": \"no such key\" is not a key", 0.3f, 1280, "e"},
        {R"({"music_volume": 0.3, "window": {"height": 900}, "fullscreen": "yes"})", "\"fullscreen\": \"yes\"", 0.3f,
         1280, "e"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir.path() / "settings.json", c.text);
        std::vector<std::string> problems;
        const Settings s = SettingsFile::in(dir.path()).load(problems);
        // Attaches the row's text to the failures reported after this point in the loop body.
        SCOPED_TRACE(c.text);
        if (c.problem_part.empty()) {
            EXPECT_TRUE(problems.empty());
        } else {
            // Fatal, because front() on an empty vector is undefined.
            ASSERT_FALSE(problems.empty());
            EXPECT_NE(problems.front().find("settings.json"), std::string::npos) << problems.front();
            EXPECT_NE(problems.front().find(c.problem_part), std::string::npos) << problems.front();
        }
        // What was good still counts; what was bad keeps its default.
        EXPECT_FLOAT_EQ(s.music_volume, c.music);
        EXPECT_EQ(s.window_width, c.width);
        EXPECT_EQ(s.window_height, 900);
        EXPECT_EQ(s.keys.at("fire"), c.fire);
        // Holds for the row with "yes" as well: a string is not converted to a bool.
        EXPECT_FALSE(s.fullscreen);
    }
}

TEST(SettingsFile, DamagedFileIsNamedAtItsPlaceAndKeptAsideWhenSettingsChange) {
    TempDir dir;
    const std::string damaged = "{\n  \"music_volume\": 0.5,\n  \"fullscreen\": tru\n}\n";
    write_file(dir.path() / "settings.json", damaged);
    SettingsFile file = SettingsFile::in(dir.path());
    std::vector<std::string> problems;
    Settings s = file.load(problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("settings.json: parse error at line 3"), std::string::npos) << problems[0];
    // A syntax error costs the whole file, unlike a bad value: even the readable volume of 0.5 is
    // not taken over.
    EXPECT_EQ(s, Settings());
    // Reading loses nothing: the file is as the player left it.
    EXPECT_EQ(read_file(dir.path() / "settings.json"), damaged);

    s.music_volume = 0.2f;
    std::string problem;
    // Saving through the same object that met the damage must move the old text aside before the
    // new file takes its name; otherwise the player's hand-edited settings would be lost.
    ASSERT_TRUE(file.save(s, problem)) << problem;
    EXPECT_EQ(read_file(dir.path() / "settings.json.damaged"), damaged);
    problems.clear();
    // Read back through a fresh SettingsFile, so the value has to come from disk and not from the
    // object that saved it.
    EXPECT_FLOAT_EQ(SettingsFile::in(dir.path()).load(problems).music_volume, 0.2f);
    EXPECT_TRUE(problems.empty());
}

TEST(SettingsFile, WritingKeepsFieldsTheGameDoesNotKnow) {
    TempDir dir;
    // Only the unknown action is reported; "language" and the window's "x" pass without a word,
    // which is why one problem is expected below.
    write_file(dir.path() / "settings.json",
               R"({"language": "fr", "keys": {"fire": "q", "custom": "z"}, "window": {"width": 800, "x": 40}})");
    SettingsFile file = SettingsFile::in(dir.path());
    std::vector<std::string> problems;
    Settings s = file.load(problems);
    EXPECT_EQ(problems.size(), 1u);  // "custom" is no action
    s.effects_volume = 0.4f;
    std::string problem;
    ASSERT_TRUE(file.save(s, problem)) << problem;
    // Parsed as raw JSON because load() returns a Settings, which would not show whether the
    // unknown fields survived.
    const auto json = nlohmann::json::parse(read_file(dir.path() / "settings.json"));
    EXPECT_EQ(json["language"], "fr");
    EXPECT_EQ(json["keys"]["custom"], "z");
    EXPECT_EQ(json["keys"]["fire"], "q");
    EXPECT_EQ(json["window"]["x"], 40);
    EXPECT_EQ(json["window"]["width"], 800);
    // Compared as a double on purpose. The float 0.4f widened to double is about 0.400000006 and
    // would fail, so the file must hold the short decimal 0.4.
    EXPECT_DOUBLE_EQ(json["effects_volume"].get<double>(), 0.4);
    // No file of this name may be left next to the settings once saving has succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.json.new"));
}

TEST(DesktopKeys, ABoundKeyPressesTheButtonOnScreenThroughTheUi) {
    TempDir dir;
    // The title's button goes on to the main menu; Return is "confirm".
    GameRun r = run_game(dir.path() / "a", "frames 2\nkey tap return\nframes 3\nexpect scene MainMenu3\n",
                         {"--scene", "Title"});
    EXPECT_EQ(r.code, 0) << r.err;
    // Rebound to another key, Return does nothing and the new key works.
    std::filesystem::create_directories(dir.path() / "b");
    // Written before the run, since the binding has to be in place when the program loads its
    // settings. The folder is created first because an ofstream does not make one.
    write_file(dir.path() / "b" / "settings.json", R"({"keys": {"confirm": "k"}})");
    // A single script shows both halves: the scene is still Title after Return, then changes after
    // "k". Folder "b" keeps this run apart from whatever the first one saved.
    r = run_game(dir.path() / "b",
                 "frames 2\nkey tap return\nframes 3\nexpect scene Title\nkey tap k\nframes 3\nexpect scene MainMenu3\n",
                 {"--scene", "Title"});
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST(DesktopKeys, HelpOverlayListsTheBindingsAndVolumeKeysAreSaved) {
    TempDir dir;
    const std::filesystem::path data = dir.path() / "data";
    // The overlay is opened and closed by the same key, with the volume keys pressed while it is
    // showing. The data folder does not exist yet, so the program has to create it in order to
    // save.
    const GameRun r = run_game(data,
                               "frames 2\nexpect scene Title\nkey tap f1\nexpect active HelpOverlay\n"
                               "key tap f6\nkey tap f7\nkey tap f7\nkey tap f1\nexpect inactive HelpOverlay\n",
                               {"--scene", "Title"});
    // Fatal, since the JSON below can be parsed only if the run got as far as saving.
    ASSERT_EQ(r.code, 0) << r.err;
    const auto json = nlohmann::json::parse(read_file(data / "settings.json"));
    // One tap of F6 is expected to end at 0.9, a tenth above the 80 percent that the help text
    // gives for default settings.
    EXPECT_DOUBLE_EQ(json["music_volume"].get<double>(), 0.9);
    EXPECT_DOUBLE_EQ(json["effects_volume"].get<double>(), 0.8);
    // No settings file was there at the start, so the save writes the default bindings as well as
    // the changed volumes.
    EXPECT_EQ(json["keys"]["fire"], "e");

    // Built from default settings rather than those of the run above, hence 80 percent for the
    // music and not 90.
    const std::string help = DesktopControls::help_text(Settings());
    for (const char* part : {"Fire a rocket", "Take off", "Pause, resume", "W A S D", "rightshoulder", "F1", "Music 80%"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part << " in\n" << help;
    }
}

TEST(AssetFolder, BesideTheProgramThenInstalledThenTheSourceTree) {
    const auto c = App::asset_dir_candidates("/opt/game/bin");
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c[0], std::filesystem::path("/opt/game/bin/assets"));
    // The installed place is found by going up from "bin" and into "share", so it moves along with
    // the whole install folder.
    EXPECT_EQ(c[1], std::filesystem::path("/opt/game/share/ironshift"));
    EXPECT_EQ(c.back(), (std::filesystem::path(ISH_SOURCE_DIR) / "assets").lexically_normal());
    // Without a known program folder the install prefix and the source tree remain.
    EXPECT_EQ(App::asset_dir_candidates("").size(), 2u);
    // The test program itself runs from the build tree and finds the source assets.
    EXPECT_TRUE(std::filesystem::is_regular_file(App::default_asset_dir() / "build.json"));
}

}  // namespace
}  // namespace ish
