// A few levels back to back in one process, as a player who keeps playing:
// nothing of one level may outlive it (the same scene comes up with the same
// objects each time it loads), and a normal play from the first screen on
// writes no line of a callback stopped by a missing scene reference or by
// another exception. The long version, with memory, is bench_soak.
#include "AppRun.h"

#include "app/App.h"
#include "app/Soak.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace ish {
namespace {

using testing::TempDir;

std::filesystem::path game_assets() { return std::filesystem::path(ISH_SOURCE_DIR) / "assets"; }

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST(LongSession, LevelsBackToBackLeaveNoObjectsBehind) {
    TempDir dir;
    SoakOptions options;
    // Both cities, each loaded twice, with a menu scene or a restart between
    // levels (the bot presses Next or Restart on every result).
    options.cycle = {0, 10, 1};
    options.plays = 6;
    options.seed = 3;
    const SoakReport report = Soak::run(game_assets(), dir.path(), options);
    ASSERT_EQ(report.plays.size(), 6u);
    for (const SoakPlay& p : report.plays) {
        SCOPED_TRACE("play " + std::to_string(p.number));
        // Every level comes to a result: a win, a loss or the clock's end.
        EXPECT_TRUE(p.finished) << "level index " << p.level_index << " after " << p.frames << " frames";
        EXPECT_GT(p.objects_after_load, 100u);
    }
    EXPECT_EQ(report.plays[0].scene, "The City 1");
    EXPECT_EQ(report.plays[1].scene, "The City 3");
    EXPECT_TRUE(report.object_count_changes().empty()) << joined(report.object_count_changes());
    EXPECT_EQ(report.missing_reference_count, 0u) << joined(report.missing_references);
    EXPECT_EQ(report.failure_count, 0u) << joined(report.failures);
}

TEST(LongSession, ANormalPlayFromTheFirstScreenLogsNoStoppedCallback) {
    TempDir dir;
    const std::filesystem::path log_file = dir.path() / "run.log";
    std::ostringstream out, err;
    // From the consent screen of a first run through the menus, two levels
    // won one after the other (the bot goes on from the result dialog).
    const int code = App::run({"--headless", "--autoplay", "--autoplay-levels", "2", "--assets", game_assets().string(),
                               "--data-dir", (dir.path() / "data").string(), "--seed", "2", "--log",
                               log_file.string(), "--seconds", "2400"},
                              out, err);
    // The bot may lose a level to the enemies (and give up after three
    // tries: exit code 3); what matters is that it played through menus,
    // a level won and the menus again.
    EXPECT_TRUE(code == 0 || code == 3) << code << "\n" << err.str() << out.str();
    EXPECT_NE(out.str().find("level 1: won"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("level 2: started"), std::string::npos) << out.str();

    // The log file holds every line of the run (the report keeps only the last ones).
    std::ifstream in(log_file);
    std::size_t lines = 0;
    std::vector<std::string> stopped;
    for (std::string line; std::getline(in, line); ++lines) {
        const bool missing = line.find("MissingReference") != std::string::npos;
        const bool failed = line.find(" on '") != std::string::npos && line.find("' failed") != std::string::npos;
        if (missing || failed) stopped.push_back(line);
    }
    EXPECT_GT(lines, 50u);
    EXPECT_TRUE(stopped.empty()) << joined(stopped);
}

}  // namespace
}  // namespace ish
