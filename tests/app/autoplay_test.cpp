// The autoplay bot through the real game, headless: from any first screen
// it follows the menus to the highest open level (looking into each open
// mission group when several are open), and in a level it plays with the
// player's inputs only, printing one line per event and a summary.
#include "AppRun.h"

#include "app/App.h"
#include "engine/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace ish {
namespace {

using testing::TempDir;

std::filesystem::path game_assets() { return std::filesystem::path(ISH_SOURCE_DIR) / "assets"; }

struct BotRun {
    int code = -1;
    std::string out, err;
    std::map<std::string, int> saved;  // the progress keys after the run
};

BotRun run_bot(const std::filesystem::path& data, std::vector<std::string> args,
               const std::map<std::string, int>& saved_before = {}) {
    if (!saved_before.empty()) {
        SettingsStore store(data / "settings.db");
        for (const auto& [key, value] : saved_before) store.set_int(key, value);
    }
    std::vector<std::string> all = {"--headless", "--autoplay", "--assets", game_assets().string(), "--data-dir",
                                    data.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream out, err;
    BotRun r;
    r.code = App::run(all, out, err);
    r.out = out.str();
    r.err = err.str();
    SettingsStore store(data / "settings.db");
    for (const char* key : {"Tank1", "Tank2", "LevelOpen", "ConsentAd", "PrivacyPolicy"}) r.saved[key] = store.get_int(key);
    return r;
}

TEST(AutoplayMenus, FirstRunGoesFromTheConsentScreenToTheFirstLevel) {
    TempDir dir;
    const BotRun r = run_bot(dir.path(), {"--scene", "StartUp", "--seed", "4", "--seconds", "30"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("level 1: started\n", 0), 0u) << r.out;
    // The bot pressed through consent, the privacy notice and the selections.
    EXPECT_EQ(r.saved.at("ConsentAd"), 1);
    EXPECT_EQ(r.saved.at("PrivacyPolicy"), 1);
    EXPECT_EQ(r.saved.at("Tank1"), 1);
    EXPECT_EQ(r.saved.at("LevelOpen"), 1);
    EXPECT_NE(r.out.find("autoplay: won 0 levels"), std::string::npos) << r.out;
}

TEST(AutoplayMenus, PlaysTheHighestLevelOpenInAnyGroup) {
    const struct {
        const char* first_scene;
        std::map<std::string, int> saved;
        int level;  // the level number the bot starts
    } cases[] = {
        {"MainMenu3", {{"PrivacyPolicy", 1}, {"Tank1", 4}}, 4},
        {"Title", {{"PrivacyPolicy", 1}, {"Tank1", 10}}, 10},
        // Group 2 is the highest open group, but group 1 holds a higher level.
        {"LevelSelection", {{"Tank1", 9}, {"Tank2", 1}, {"LevelOpen", 2}}, 9},
        // Group 2's level screen holds the highest open level.
        {"LevelSelection", {{"Tank1", 7}, {"Tank2", 5}, {"LevelOpen", 2}}, 10},
        // A locked level is never pressed: the first of group 1 only.
        {"MissionOneLevels", {}, 1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        SCOPED_TRACE(std::string(c.first_scene) + " level " + std::to_string(c.level));
        const BotRun r = run_bot(dir.path(), {"--scene", c.first_scene, "--seed", "1", "--seconds", "40"}, c.saved);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.rfind("level " + std::to_string(c.level) + ": started\n", 0), 0u) << r.out;
    }
}

TEST(AutoplayLevels, WinsTwoLevelsAndSaysSoLineByLine) {
    TempDir dir;
    const BotRun r = run_bot(dir.path(), {"--scene", "StartUp", "--seed", "2", "--autoplay-levels", "2"});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 5u) << r.out;

    // Each level: started, its counter as the HUD shows it (rising, never
    // past the target count), then the win with the game time it took.
    std::size_t i = 0;
    for (int level = 1; level <= 2; ++level) {
        const std::string prefix = "level " + std::to_string(level) + ": ";
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(lines[i++], prefix + "started");
        int last = -1;
        while (i < lines.size() && lines[i].find(" targets") != std::string::npos) {
            int done = 0, count = 0;
            ASSERT_EQ(std::sscanf(lines[i].c_str(), ("level " + std::to_string(level) + ": %d/%d targets").c_str(), &done,
                                  &count), 2)
                << lines[i];
            EXPECT_EQ(count, 5);
            EXPECT_GT(done, last);
            EXPECT_LE(done, count);
            last = done;
            ++i;
        }
        ASSERT_LT(i, lines.size());
        double seconds = 0.0;
        EXPECT_EQ(std::sscanf(lines[i].c_str(), ("level " + std::to_string(level) + ": won in %lf s of game time").c_str(),
                              &seconds), 1)
            << lines[i];
        // Within the level's six minutes.
        EXPECT_GT(seconds, 0.0);
        EXPECT_LT(seconds, 360.0);
        ++i;
    }
    ASSERT_LT(i, lines.size());
    EXPECT_EQ(lines[i].rfind("autoplay: won 2 of 2 levels in 2 tries", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find("saved progress: Tank1=3 Tank2=0 LevelOpen=1"), std::string::npos) << lines[i];
    // The progress is really saved, by the game's own progression rule.
    EXPECT_EQ(r.saved.at("Tank1"), 3);
}

// What the player sees of the form while the bot fights a long level in
// each city: never a wall between the camera and the form, never the form in
// a wall, in any counted frame (the report's "camera" object).
TEST(AutoplayLevels, TheCameraAlwaysSeesTheFormAndTheFormStaysOutOfWalls) {
    for (const auto& [scene, level] : {std::pair{"The City 1", "9"}, std::pair{"The City 3", "10"}}) {
        SCOPED_TRACE(scene);
        TempDir dir;
        const std::filesystem::path report = dir.path() / "report.json";
        const BotRun r = run_bot(dir.path() / "data", {"--scene", scene, "--level", level, "--seed", "3",
                                                       "--autoplay-levels", "1", "--seconds", "600", "--report",
                                                       report.string()});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(": won in "), std::string::npos) << r.out;
        std::ifstream in(report);
        const nlohmann::json camera = nlohmann::json::parse(in).at("camera");
        EXPECT_GT(camera.at("frames").get<int>(), 300) << "the follow camera was watched";
        EXPECT_EQ(camera.at("blocked_frames").get<int>(), 0) << camera.dump(1);
        EXPECT_EQ(camera.at("form_in_wall_frames").get<int>(), 0) << camera.dump(1);
    }
}

TEST(AutoplayAdverts, ClosesFullScreenAdvertsAsAPlayerDoesAndWinsTwoLevels) {
    // A first run meets no interstitial in its first minutes; a returning
    // player meets the robot selection's, which the bot waits out and closes.
    for (const bool returning : {false, true}) {
        SCOPED_TRACE(returning ? "a returning player" : "a first run");
        TempDir dir;
        if (returning) std::ofstream(dir.path() / "house_ads.json") << R"({"runs": 3})";
        const std::filesystem::path report = dir.path() / "report.json";
        const BotRun r = run_bot(dir.path(), {"--scene", "StartUp", "--seed", "4", "--autoplay-levels", "2", "--ads",
                                              "house", "--report", report.string()});
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_NE(r.out.find("autoplay: won 2 of 2 levels"), std::string::npos) << r.out;
        std::ifstream in(report);
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(j.is_object());
        int before_level = 0;
        int full_screen = 0;
        for (const auto& a : j["ads_shown"]) {
            if (a["kind"] != "interstitial" && a["kind"] != "rewarded_video") continue;
            EXPECT_TRUE(a["drawn"].get<bool>());
            ++full_screen;
            if (a["scene"] != "The City 1") ++before_level;
        }
        EXPECT_EQ(before_level, returning ? 1 : 0);
        // Every one drawn was closed by the bot's press on its close button.
        std::size_t closed = 0;
        for (std::size_t at = r.out.find("advert: interstitial closed after"); at != std::string::npos;
             at = r.out.find("advert: interstitial closed after", at + 1)) {
            ++closed;
        }
        EXPECT_EQ(static_cast<int>(closed), full_screen) << r.out;
    }
}

}  // namespace
}  // namespace ish
