// The HTTP batch uploader against a real collector on 127.0.0.1: down, slow,
// answering with errors, then up. Every event arrives, nothing is sent again
// once the collector has taken it, the game's frames go on while an upload
// hangs, and the collector key travels only in its header.
#include "engine/analytics/Analytics.h"
#include "engine/analytics/CollectorAddress.h"
#include "engine/analytics/JsonLinesSink.h"
#include "engine/analytics/desktop/HttpModule.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "tests/support/FreePort.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace ish;
using namespace std::chrono_literals;

namespace {

using ish::testing::free_port;

std::filesystem::path fresh_dir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("ish_upload_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A collector that can be slow, fail with 500, hang until released, or take
// batches. It keeps what a real collector would (the events by id) and what
// the test needs to know (every request, per mode).
class Collector {
public:
    enum class Mode { Slow, Error, Hang, Up };

    explicit Collector(int port) : port_(port) {
        server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
    }
    ~Collector() { stop(); }

    void start(Mode mode) {
        set_mode(mode);
        ASSERT_TRUE(server_.bind_to_port("127.0.0.1", port_));
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    void stop() {
        release();
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    void set_mode(Mode mode) {
        std::lock_guard lock(mutex_);
        mode_ = mode;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }
    [[nodiscard]] int requests(Mode mode) {
        std::lock_guard lock(mutex_);
        return requests_[mode];
    }
    [[nodiscard]] int hanging() {
        std::lock_guard lock(mutex_);
        return hanging_;
    }
    // Ids stored (a collector drops repeats) and how often each came in a
    // batch it answered 200 to straight away.
    [[nodiscard]] std::set<std::string> stored() {
        std::lock_guard lock(mutex_);
        return stored_;
    }
    [[nodiscard]] std::map<std::string, int> acknowledged() {
        std::lock_guard lock(mutex_);
        return acknowledged_;
    }
    [[nodiscard]] std::set<std::string> authorizations() {
        std::lock_guard lock(mutex_);
        return authorizations_;
    }

private:
    void handle(const httplib::Request& req, httplib::Response& res) {
        const auto body = nlohmann::json::parse(req.body);
        std::vector<std::string> ids;
        for (const auto& e : body.at("events")) ids.push_back(e.at("id").get<std::string>());
        std::unique_lock lock(mutex_);
        const Mode mode = mode_;
        ++requests_[mode];
        authorizations_.insert(req.get_header_value("Authorization"));
        switch (mode) {
            case Mode::Error:
                res.status = 500;
                return;
            case Mode::Slow:
                // Stored, but the answer comes after the uploader gave up:
                // it will send these again.
                stored_.insert(ids.begin(), ids.end());
                lock.unlock();
                std::this_thread::sleep_for(600ms);
                res.status = 200;
                return;
            case Mode::Hang:
                ++hanging_;
                cv_.wait(lock, [&] { return released_; });
                --hanging_;
                res.status = 503;
                return;
            case Mode::Up:
                stored_.insert(ids.begin(), ids.end());
                for (const auto& id : ids) ++acknowledged_[id];
                res.status = 200;
                return;
        }
    }

    int port_;
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    Mode mode_ = Mode::Up;
    bool released_ = false;
    int hanging_ = 0;
    std::map<Mode, int> requests_;
    std::set<std::string> stored_;
    std::map<std::string, int> acknowledged_;
    std::set<std::string> authorizations_;
};

// Runs frames (about 5 ms of wall-clock time apart) until `done`, for at
// most `limit`; true when it came.
bool frames_until(Engine& engine, const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine.step(1.0 / 60.0);
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::size_t lines_in(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

TEST(AnalyticsUpload, EveryEventArrivesThroughDownSlowAndErrorAndNoneIsSentAgainOnceTaken) {
    const auto dir = fresh_dir("phases");
    // The key is a setting of the data folder's services file.
    std::ofstream(dir / "services.json") << R"({"analytics": {"collector_key": "k-123-secret"}})";
    const int port = free_port();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/events";
    Collector collector(port);

    LogCapture log;
    Engine engine(EngineConfig{"assets", dir, true, 1});
    Analytics& analytics = Analytics::current();
    analytics.set_delivery_timing(UploadTiming{200ms, 250ms, 250ms}, RetryTiming{40ms, 160ms, 7});
    std::string problem;
    ASSERT_TRUE(analytics.set_collector(url, problem)) << problem;
    std::vector<std::string> ids;
    auto send = [&](int n) {
        for (int i = 0; i < n; ++i) {
            analytics.log_event("GP_Success_" + std::to_string(ids.size()));
            ids.push_back(analytics.session_id() + "-" + std::to_string(ids.size() + 1));
        }
    };

    // Down: nothing listens. The event file is not held back by it.
    send(30);
    const std::string refused = "Analytics: cannot deliver to the collector at " + url;
    ASSERT_TRUE(frames_until(engine, [&] { return log.contains_substring(refused); }));
    ASSERT_TRUE(frames_until(engine, [&] { return lines_in(dir / JsonLinesSink::kFileName) == 30; }));
    EXPECT_EQ(analytics.waiting_for_collector(), 30u);

    // Slow: it answers after the uploader stopped waiting.
    collector.start(Collector::Mode::Slow);
    send(12);
    ASSERT_TRUE(frames_until(engine, [&] { return collector.requests(Collector::Mode::Slow) >= 2; }));

    // Erroring.
    collector.set_mode(Collector::Mode::Error);
    send(5);
    ASSERT_TRUE(frames_until(engine, [&] { return collector.requests(Collector::Mode::Error) >= 2; }));
    EXPECT_EQ(analytics.waiting_for_collector(), ids.size());

    // Up.
    collector.set_mode(Collector::Mode::Up);
    send(3);
    ASSERT_TRUE(frames_until(engine, [&] { return analytics.waiting_for_collector() == 0; }));
    EXPECT_TRUE(analytics.wait_until_delivered(5s));
    engine.step(1.0 / 60.0);  // the worker's last lines reach the log

    EXPECT_EQ(collector.stored(), std::set<std::string>(ids.begin(), ids.end()));
    const auto acknowledged = collector.acknowledged();
    EXPECT_EQ(acknowledged.size(), ids.size());
    for (const auto& [id, times] : acknowledged) EXPECT_EQ(times, 1) << id << " came again after it was taken";
    // The refusals were one streak: one line when it began, one when it ended.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [&](const std::string& l) { return l.starts_with("Analytics: cannot deliver"); }),
              1);
    EXPECT_TRUE(log.contains_substring("Analytics: delivering to the collector at " + url + " again"));
    // The key went in its header only.
    EXPECT_EQ(collector.authorizations(), (std::set<std::string>{"Bearer k-123-secret"}));
    for (const auto& l : log.lines()) EXPECT_EQ(l.find("k-123-secret"), std::string::npos) << l;
    collector.stop();
    std::filesystem::remove_all(dir);
}

TEST(AnalyticsUpload, TheGameGoesOnWhileAnUploadHangs) {
    const auto dir = fresh_dir("hang");
    const int port = free_port();
    Collector collector(port);
    collector.start(Collector::Mode::Hang);
    {
        Engine engine(EngineConfig{"assets", dir, true, 1});
        Analytics& analytics = Analytics::current();
        analytics.set_delivery_timing(UploadTiming{1s, 30s, 30s}, RetryTiming{});
        std::string problem;
        ASSERT_TRUE(analytics.set_collector("http://127.0.0.1:" + std::to_string(port) + "/events", problem));
        analytics.log_event("Level_Started_0");
        ASSERT_TRUE(frames_until(engine, [&] { return collector.hanging() == 1; }));
        // The collector holds the request until it is released, which only
        // happens after these frames: they cannot have waited for it.
        for (int i = 0; i < 120; ++i) {
            analytics.log_event("GP_Pause_" + std::to_string(i));
            engine.step(1.0 / 60.0);
        }
        EXPECT_EQ(collector.hanging(), 1);
        EXPECT_EQ(analytics.sent().size(), 121u);
        // Shutting down does not wait out the read timeout either: the
        // engine goes while the collector still holds the request, and the
        // events stay queued for the next run.
    }
    EXPECT_EQ(collector.hanging(), 1);
    collector.stop();
    EXPECT_EQ(lines_in(dir / JsonLinesSink::kFileName), 121u);
    std::filesystem::remove_all(dir);
}

TEST(CollectorAddress, AddressesAreCheckedWhereTheyAreGiven) {
    struct Case {
        const char* text;
        bool ok;
        const char* origin_or_problem;  // origin when ok, a part of the problem otherwise
        const char* target;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/events", true, "http://127.0.0.1:8080", "/events"},
        {"HTTPS://Collector.example/in?app=ironshift", true, "https://Collector.example:443", "/in?app=ironshift"},
        {"http://[::1]:9000", true, "http://[::1]:9000", "/"},
        {"http://host?q=1", true, "http://host:80", "/?q=1"},
        {"", false, "empty", ""},
        {"ftp://host/x", false, "http:// or https://", ""},
        {"http://user:pw@host/x", false, "user name or password", ""},
        {"http://host:0/x", false, "port 0", ""},
        {"http://host:99999/x", false, "port", ""},
        {"http://ho st/x", false, "blanks", ""},
        {"http:///x", false, "http", ""},
    };
    for (const Case& c : cases) {
        std::string problem;
        const auto a = CollectorAddress::parse(c.text, problem);
        EXPECT_EQ(a.has_value(), c.ok) << c.text << ": " << problem;
        if (!a) {
            EXPECT_NE(problem.find(c.origin_or_problem), std::string::npos) << c.text << ": " << problem;
            continue;
        }
        EXPECT_EQ(a->origin(), c.origin_or_problem) << c.text;
        EXPECT_EQ(a->target, c.target) << c.text;
    }
    // The log shows no query (it may carry a token).
    std::string problem;
    EXPECT_EQ(CollectorAddress::parse("https://c.example/in?token=abc", problem)->shown(), "https://c.example:443/in");
}

TEST(AnalyticsUpload, ABadSettingsFileIsNamedAndLeavesTheCollectorOff) {
    struct Case {
        const char* file_text;
        const char* expected_part;
    };
    const Case cases[] = {
        {R"({"analytics": {"collector_url": "ftp://x"}})", "analytics.collector_url: not an http"},
        {R"({"analytics": {"collector_url": 5}})", "analytics.collector_url must be a text"},
        {R"({"analytics": )", "parse error"},
        {R"(["x"])", "expected an object"},
    };
    for (const Case& c : cases) {
        const auto dir = fresh_dir("settings");
        std::ofstream(dir / "services.json") << c.file_text;
        LogCapture log;
        Engine engine(EngineConfig{"assets", dir, true, 1});
        EXPECT_FALSE(Analytics::current().collector().has_value()) << c.file_text;
        std::vector<std::string> lines;
        for (const auto& l : log.lines()) {
            if (l.starts_with("Analytics:")) lines.push_back(l);
        }
        ASSERT_EQ(lines.size(), 1u) << c.file_text;
        const std::string& line = lines[0];
        EXPECT_NE(line.find((dir / "services.json").string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.expected_part), std::string::npos) << line;
        EXPECT_NE(line.find("the collector stays off"), std::string::npos) << line;
        std::filesystem::remove_all(dir);
    }
    // The dotted form works as well as the nested one.
    const auto dir = fresh_dir("dotted");
    std::ofstream(dir / "services.json") << R"({"analytics.collector_url": "http://127.0.0.1:9/e"})";
    Engine engine(EngineConfig{"assets", dir, true, 1});
    EXPECT_EQ(Analytics::current().collector(), "http://127.0.0.1:9/e");
    std::filesystem::remove_all(dir);
}

}  // namespace

// The HTTP client object is found in the program's own places only, and a
// missing or foreign file is named in the problem the uploader reports (its
// events stay queued) instead of stopping the game.
TEST(HttpClientObject, IsFoundBesideTheProgramOrInTheBuildAndAFaultyFileIsNamed) {
    const auto places = HttpModule::candidates("/opt/game/bin");
    ASSERT_GE(places.size(), 3u);
    EXPECT_EQ(places[0], std::filesystem::path("/opt/game/bin/libish_http.so"));
    EXPECT_EQ(places[1].parent_path().filename(), "ironshift");
    EXPECT_TRUE(places[1].string().starts_with("/opt/game/")) << places[1];
    for (const auto& p : places) {
        EXPECT_TRUE(p.is_absolute()) << p;  // never the working folder
        EXPECT_EQ(p.filename(), "libish_http.so") << p;
    }
    // No program folder known: the install's place alone.
    for (const auto& p : HttpModule::candidates({})) EXPECT_TRUE(p.is_absolute()) << p;
    // The build folder only for a program inside it (this test's is).
    const auto here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const auto build_places = HttpModule::candidates(here);
    EXPECT_EQ(build_places.back(), (here.parent_path() / "libish_http.so").lexically_normal());
    EXPECT_EQ(HttpModule::candidates("/opt/game/bin").size(), build_places.size() - 1) << "no build folder";

    const auto dir = fresh_dir("module");
    const auto foreign = dir / "not_an_object" / "libish_http.so";
    std::filesystem::create_directories(foreign.parent_path());
    std::ofstream(foreign) << "not a shared object";
    const auto missing = dir / "nowhere" / "libish_http.so";

    const HttpModule none = HttpModule::open({missing, foreign});
    EXPECT_EQ(none.api, nullptr);
    EXPECT_NE(none.problem.find("libish_http.so could not be opened"), std::string::npos) << none.problem;
    EXPECT_NE(none.problem.find("refused " + foreign.string()), std::string::npos) << none.problem;
    EXPECT_NE(none.problem.find("not in " + missing.string()), std::string::npos) << none.problem;

    // The build's object, after a faulty one: the first that opens wins.
    const HttpModule& mine = HttpModule::shared();
    ASSERT_NE(mine.api, nullptr) << mine.problem;
    EXPECT_EQ(mine.api->version, kIshHttpApiVersion);
    std::vector<std::filesystem::path> after_foreign{foreign};
    for (const auto& p : build_places) after_foreign.push_back(p);
    const HttpModule found = HttpModule::open(after_foreign);
    EXPECT_EQ(found.api, mine.api) << found.problem;

    // A client for an address it cannot use is refused, not crashed on.
    EXPECT_EQ(mine.api->open("gopher://x", 100, 100, 100), nullptr);
    std::filesystem::remove_all(dir);
}
