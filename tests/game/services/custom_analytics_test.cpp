// The analytics logger: event names built from its arguments, its log
// lines, its failures kept from the caller, the consent cache, the event
// file of the default sink and the start-up check.
#include "engine/analytics/Analytics.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/services/AnalyticsDependencyCheck.h"
#include "game/services/AnalyticsService.h"
#include "game/services/CustomAnalytics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace ish;

namespace {

std::filesystem::path fresh_dir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("ish_analytics_" + name);
    std::filesystem::remove_all(dir);
    return dir;
}

std::vector<nlohmann::json> read_lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(CustomAnalytics, EventNamesAndLogLines) {
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string event;
        std::vector<std::string> log;  // the logger's lines, in order
    };
    const std::vector<Case> cases = {
        // The two-argument start form cleans nothing: the menu labels keep their blank.
        {"menu label with an empty detail", [] { CustomAnalytics::logLevelStarted("Play ", ""); }, "Play _",
         {"level  Play ", "Analytics: level_startedPlay _"}},
        {"level choice", [] { CustomAnalytics::logLevelStarted("Select_Level", "0"); }, "Select_Level_0",
         {"level  Select_Level", "Analytics: level_startedSelect_Level_0"}},
        {"scene name kept", [] { CustomAnalytics::logLevelStarted("The City 1", "4"); }, "The City 1_4",
         {"level  The City 1", "Analytics: level_startedThe City 1_4"}},
        {"exit cancelled", [] { CustomAnalytics::logLevelStarted("Exit_No", ""); }, "Exit_No_",
         {"level  Exit_No", "Analytics: level_startedExit_No_"}},
        // The other forms clean their level argument (blanks only) and
        // leave the world and the number alone.
        {"start, three arguments", [] { CustomAnalytics::logLevelStarted("Main World", "The City 1", "4"); },
         "level_started_The_City_1_4", {"Analytics: level_startedThe_City_1_4"}},
        {"failure", [] { CustomAnalytics::logLevelFailed("The City 1", "4"); }, "level_failed_The_City_1_4",
         {"Analytics: level_failed_The_City_1_4"}},
        {"failure with a world", [] { CustomAnalytics::logLevelFailed("Main World", "The City 1", "4"); },
         "level_failed_The_City_1_4",
         {"Analytics: level_failed_The_City_1_4", "Analytics: logLevelFailed:Main World:The_City_1:4"}},
        {"completion", [] { CustomAnalytics::logLevelCompleted("Mission Two", "7 b"); }, "level_completed_Mission_Two_7 b",
         {"Analytics: level_completed_Mission_Two_7 b"}},
        {"completion with a world", [] { CustomAnalytics::logLevelCompleted("W", "Mission Two", "7"); },
         "level_completed_Mission_Two_7", {"Analytics: level_completed_Mission_Two_7"}},
        {"design event", [] { CustomAnalytics::logDesignEvent("Boss Fight Won"); }, "Boss_Fight_Won",
         {"Analytics: Boss_Fight_Won"}},
        // Only U+0020 is replaced; runs of blanks stay runs, case and other
        // characters stay as they are.
        {"cleaning edge", [] { CustomAnalytics::logDesignEvent(" Two  Blanks\tTab "); }, "_Two__Blanks\tTab_",
         {"Analytics: _Two__Blanks\tTab_"}},
        {"empty design event", [] { CustomAnalytics::logDesignEvent(""); }, "", {"Analytics: "}},
    };
    for (const Case& c : cases) {
        Engine engine;
        LogCapture log;
        c.call();
        EXPECT_EQ(Analytics::current().sent(), std::vector<std::string>{c.event}) << c.what;
        EXPECT_EQ(log.lines(), c.log) << c.what;
    }
}

TEST(CustomAnalytics, AFailureInsideIsLoggedAndNeverReachesTheCaller) {
    // No engine, so no service: every operation logs the failure and returns.
    ASSERT_EQ(Engine::current_or_null(), nullptr);
    LogCapture log;
    EXPECT_NO_THROW(CustomAnalytics::logLevelStarted("GP_Pause", "0"));
    EXPECT_NO_THROW(CustomAnalytics::logLevelFailed("W", "The City 1", "4"));
    EXPECT_NO_THROW(CustomAnalytics::logDesignEvent("x"));
    CustomAnalytics::ConsentValue = -1;
    EXPECT_EQ(CustomAnalytics::getConsentValue(), -1);
    const std::vector<std::string> expected = {
        "level  GP_Pause", "Analytics: Error in Analytics: no engine is running",
        "Analytics: Error in Analytics: no engine is running", "Analytics: Error in Analytics: no engine is running",
        "Analytics: Error in Analytics: no engine is running"};
    EXPECT_EQ(log.lines(), expected);
}

TEST(CustomAnalytics, ConsentIsCachedOnlyFromTwoUp) {
    Engine engine;
    SettingsStore& store = engine.store();
    CustomAnalytics::ConsentValue = -1;
    // Absent: 0, and the next call reads the store again.
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 0);
    store.set_int("ConsentValue", 1);
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 1);
    store.set_int("ConsentValue", 2);
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 2);
    // From 2 up the cached value is kept without reading again.
    store.set_int("ConsentValue", 0);
    EXPECT_EQ(CustomAnalytics::getConsentValue(), 2);
    EXPECT_FALSE(store.has_key("Cash"));
    CustomAnalytics::ConsentValue = -1;
}

TEST(AnalyticsService, EachEventIsOneJsonLineWithTimeAndSessionAndReachesTheReportList) {
    const auto dir = fresh_dir("sink");
    std::filesystem::create_directories(dir);
    std::string first_session;
    {
        Engine engine(EngineConfig{"assets", dir, true, 1});
        AnalyticsService& service = AnalyticsService::current();
        first_session = service.session_id();
        EXPECT_EQ(service.event_file(), dir / "events.jsonl");
        CustomAnalytics::logLevelStarted("Play ", "");
        CustomAnalytics::logLevelStarted("Say \"hi\"", "\\");
        service.log_event(std::string("bad \xff utf8"));
        EXPECT_EQ(Analytics::current().sent().size(), 3u);
    }
    {
        Engine second(EngineConfig{"assets", dir, true, 1});
        CustomAnalytics::logLevelStarted("GP_Pause", "0");
        EXPECT_NE(AnalyticsService::current().session_id(), first_session);
    }
    const auto lines = read_lines(dir / "events.jsonl");
    ASSERT_EQ(lines.size(), 4u);  // the second run appends
    EXPECT_EQ(lines[0]["name"], "Play _");
    EXPECT_EQ(lines[1]["name"], "Say \"hi\"_\\");
    EXPECT_EQ(lines[2]["name"], "bad \xEF\xBF\xBD utf8");
    EXPECT_EQ(lines[3]["name"], "GP_Pause_0");
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    const std::regex hex32("[0-9a-f]{32}");
    for (const auto& l : lines) {
        ASSERT_EQ(l.size(), 4u);
        EXPECT_TRUE(std::regex_match(l["time"].get<std::string>(), iso)) << l.dump();
        EXPECT_TRUE(std::regex_match(l["session"].get<std::string>(), hex32)) << l.dump();
    }
    // Every line carries its event's unique id: the session, then the event's
    // number in that run.
    EXPECT_EQ(lines[0]["id"], first_session + "-1");
    EXPECT_EQ(lines[2]["id"], first_session + "-3");
    EXPECT_EQ(lines[3]["id"], lines[3]["session"].get<std::string>() + "-1");
    EXPECT_EQ(lines[0]["session"], first_session);
    EXPECT_EQ(lines[2]["session"], first_session);
    EXPECT_NE(lines[3]["session"], first_session);
    std::filesystem::remove_all(dir);
}

TEST(AnalyticsService, AnUnwritableEventFileCostsOneLogLineAndNoEvent) {
    const auto dir = fresh_dir("unwritable");
    std::filesystem::create_directories(dir);
    // A folder where the event file should be: it can never be opened.
    std::filesystem::create_directories(dir / "events.jsonl");
    Engine engine(EngineConfig{"assets", dir, true, 1});
    LogCapture log;
    CustomAnalytics::logLevelStarted("GP_Fail", "3");
    CustomAnalytics::logLevelStarted("GP_Fail_Home", "3");
    EXPECT_EQ(Analytics::current().sent(), (std::vector<std::string>{"GP_Fail_3", "GP_Fail_Home_3"}));
    // The file is written from the delivery worker; its complaint reaches the
    // log in a following frame.
    for (int i = 0; i < 2000 && !log.contains_substring("Analytics: cannot write"); ++i) {
        engine.step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::size_t complaints = 0;
    for (const auto& l : log.lines()) {
        if (l.starts_with("Analytics: cannot write")) ++complaints;
        EXPECT_FALSE(l.starts_with("Analytics: Error in Analytics")) << l;
    }
    EXPECT_EQ(complaints, 1u);
    std::filesystem::remove_all(dir);
}

// Runs frames until the check has finished (it works on a worker thread),
// for at most about ten seconds of wall-clock time.
bool run_until_checked(Engine& engine, AnalyticsDependencyCheck& check) {
    for (int i = 0; i < 10000 && !check.finished(); ++i) {
        engine.step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return check.finished();
}

TEST(AnalyticsDependencyCheck, ReportsReadyAndRepairsAMissingFolder) {
    const auto dir = fresh_dir("check_ok") / "not" / "yet";
    Engine engine(EngineConfig{"assets", dir, true, 1});
    LogCapture log;
    auto& check = engine.create_object("Services").add_component<AnalyticsDependencyCheck>();
    ASSERT_TRUE(run_until_checked(engine, check));
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_TRUE(log.contains("Analytics: the analytics app is ready"));
    EXPECT_FALSE(log.contains_substring("not to be used"));
    std::filesystem::remove_all(fresh_dir("check_ok"));
}

TEST(AnalyticsDependencyCheck, ReportsAFolderThatCannotBeUsed) {
    const auto base = fresh_dir("check_bad");
    std::filesystem::create_directories(base);
    std::ofstream(base / "plain-file") << "x";
    Engine engine(EngineConfig{"assets", base / "plain-file" / "data", true, 1});
    LogCapture log;
    auto& check = engine.create_object("Services").add_component<AnalyticsDependencyCheck>();
    ASSERT_TRUE(run_until_checked(engine, check));
    const std::vector<std::string> expected = {
        "Analytics: the analytics app is not to be used",
        "Analytics: could not resolve all analytics dependencies: the data folder cannot take the event file"};
    std::vector<std::string> lines;
    for (const auto& l : log.lines()) {
        if (l.starts_with("Analytics: the") || l.starts_with("Analytics: could")) lines.push_back(l);
    }
    EXPECT_EQ(lines, expected);
    // Events go out all the same.
    CustomAnalytics::logLevelStarted("Level_Started", "0");
    EXPECT_TRUE(Analytics::current().was_sent("Level_Started_0"));

    // Every scene asks again; the same outage is not told again in this run.
    for (int scene = 0; scene < 3; ++scene) {
        auto& again = engine.create_object("Services " + std::to_string(scene)).add_component<AnalyticsDependencyCheck>();
        ASSERT_TRUE(run_until_checked(engine, again));
    }
    std::size_t told = 0;
    for (const auto& l : log.lines()) told += l.starts_with("Analytics: could not resolve") ? 1 : 0;
    EXPECT_EQ(told, 1u);
    std::filesystem::remove_all(base);
}

}  // namespace
