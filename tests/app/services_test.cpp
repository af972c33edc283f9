// The program's side of the outside services: the advert requests in the
// report, --ads house drawing the house adverts in a headless run (an
// interstitial holds the screen until it is closed), --analytics-url sending
// the run's events to a collector, and bad values refused.
#include "AppRun.h"
#include "tests/support/FreePort.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <mutex>
#include <thread>


using namespace ish::testing;

namespace {

const std::string kProjectAssets = std::string(ISH_SOURCE_DIR) + "/assets";

bool has_call(const nlohmann::json& report, const std::string& call, std::optional<int> index) {
    for (const auto& entry : report["ads"]) {
        if (entry["call"] != call) continue;
        if (!index && !entry.contains("index")) return true;
        if (index && entry.contains("index") && entry["index"] == *index) return true;
    }
    return false;
}

TEST(AppServices, TheReportListsTheAdvertRequestsOfTheRun) {
    AppRunner app;
    const RunResult r = app.run("", {"--assets", kProjectAssets, "--scene", "LevelSelection", "--frames", "20"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(r.report["ads"].is_array());
    EXPECT_TRUE(has_call(r.report, "initialise", std::nullopt));
    EXPECT_TRUE(has_call(r.report, "show_interstitial", 2));
    EXPECT_TRUE(has_call(r.report, "show_banner", 2));
    EXPECT_TRUE(has_call(r.report, "hide_banner", std::nullopt));
    for (const auto& entry : r.report["ads"]) {
        EXPECT_TRUE(entry["call"].is_string()) << entry.dump();
        if (entry["call"] == "hide_banner" || entry["call"] == "initialise") {
            EXPECT_FALSE(entry.contains("index"));
        }
    }
}

TEST(AppServices, WithAdsHouseAnInterstitialHoldsTheScreenUntilItIsClosed) {
    const std::string script =
        "frames 30\n"
        "expect active HouseInterstitial\n"
        "click Group1Button\n"
        "expect scene LevelSelection\n"
        "wait 2\n"
        "click HouseInterstitialClose\n"
        "click Group1Button\n"
        "frames 2\n"
        "expect scene MissionOneLevels\n";
    AppRunner app;
    // A returning player: a first run's first minutes have no interstitials.
    std::ofstream(app.next_data_dir() / "house_ads.json") << R"({"runs": 4})";
    const RunResult drawn = app.run(script, {"--assets", kProjectAssets, "--scene", "LevelSelection", "--ads", "house"});
    EXPECT_EQ(drawn.code, 0) << drawn.err;
    // The selection screens' placement is a video interstitial in the game's ads.json.
    EXPECT_TRUE(drawn.logged("Native Callabcks onVideoAdShown"));

    // Headless without it, nothing is drawn and the first press goes through.
    std::ofstream(app.next_data_dir() / "house_ads.json") << R"({"runs": 4})";
    const RunResult plain = app.run("frames 30\nclick Group1Button\nframes 2\nexpect scene MissionOneLevels\n",
                                    {"--assets", kProjectAssets, "--scene", "LevelSelection"});
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_TRUE(plain.logged("Native Callabcks onVideoAdShown"));
}

TEST(AppServices, AFirstRunMeetsNoFullScreenAdvertBetweenTheStartAndItsFirstLevel) {
    // The first-run way to level 1 with the house adverts drawn: the script
    // presses through every screen, which a full-screen advert would stop.
    std::ifstream in(std::string(ISH_TEST_DATA) + "/scenarios/menus_first_run.script");
    const std::string script((std::istreambuf_iterator<char>(in)), {});
    AppRunner app;
    const RunResult r = app.run(script, {"--assets", kProjectAssets, "--scene", "StartUp", "--seed", "3", "--ads", "house"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.report["scene"], "The City 1");
    int full_screen = 0;
    int banners = 0;
    for (const auto& a : r.report["ads_shown"]) {
        EXPECT_TRUE(a["drawn"].get<bool>());
        if (a["kind"] == "interstitial" || a["kind"] == "rewarded_video") ++full_screen;
        if (a["kind"] == "banner") ++banners;
    }
    EXPECT_EQ(full_screen, 0);
    EXPECT_GT(banners, 0) << "banners are not capped";
    // The three interstitials asked for on the way were held back by the first-run cap.
    int held = 0;
    for (const auto& d : r.report["ad_fills"]) {
        if (d["kind"] != "interstitial") continue;
        EXPECT_FALSE(d["filled"].get<bool>());
        EXPECT_EQ(d["reason"], "capped: none in a first run's first 120 s");
        ++held;
    }
    EXPECT_EQ(held, 3);
}

TEST(AppServices, AnalyticsUrlSendsTheRunsEventsToTheCollector) {
    const int port = free_port();
    std::mutex mutex;
    std::vector<std::string> names;
    httplib::Server server;
    server.Post("/events", [&](const httplib::Request& req, httplib::Response& res) {
        const auto body = nlohmann::json::parse(req.body);
        std::lock_guard lock(mutex);
        for (const auto& e : body["events"]) names.push_back(e["name"].get<std::string>());
        res.status = 204;
    });
    ASSERT_TRUE(server.bind_to_port("127.0.0.1", port));
    std::thread serving([&] { server.listen_after_bind(); });

    AppRunner app;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/events";
    const RunResult r = app.run("frames 2\nclick BackButton\nwait 1\n",
                                {"--assets", kProjectAssets, "--scene", "LevelSelection", "--analytics-url", url});
    server.stop();
    serving.join();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.logged("Analytics: events are uploaded to " + url));
    std::lock_guard lock(mutex);
    EXPECT_NE(std::find(names.begin(), names.end(), "Mission_Back_"), names.end());
}

TEST(AppServices, BadServiceOptionsAreRefusedWithTheirValue) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--ads", "sideways"}, "--ads sideways: must be house or record"},
        {{"--analytics-url", "ftp://collector.example/"}, "--analytics-url ftp://collector.example/: not an http"},
        {{"--analytics-url", "http://user:secret@collector.example/"}, "user name or password"},
        {{"--analytics-url"}, "--analytics-url: needs a value"},
    };
    for (const Case& c : cases) {
        AppRunner app;
        const RunResult r = app.run("", c.args);
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("secret"), std::string::npos) << "a password is not repeated: " << r.err;
    }
}

}  // namespace
