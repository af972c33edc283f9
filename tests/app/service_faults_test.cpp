// A whole level played headless by the autoplay bot while an outside service
// is failing: an advert provider that throws on every call, one that takes
// every request and never answers, and an analytics collector on 127.0.0.1
// that is down, slow (it holds each upload longer than the uploader waits)
// or answers 500. In each case the level comes to its result, nothing stops
// a callback, and no frame waits on the service: the longest frame stays
// within a generous bound, far below the seconds a frame would take if it
// waited for the network.
//
// The web addresses the advert service hands over (its rate-us and more-games
// pages) are outside input too: only a well-formed http or https address is
// opened, never through a shell.
//
// And the collector's secrets: a key in the collector's address and the
// key of the services file reach the collector, and neither is written to
// the log, the report or any file of the data folder but the services file.
#include "../game/services/AdsWorld.h"
#include "app/App.h"
#include "app/Soak.h"
#include "engine/ads/AdService.h"
#include "engine/analytics/Analytics.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "tests/support/FailingAdProvider.h"
#include "tests/support/FreePort.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace ish {
namespace {

using ish::testing::free_port;

using namespace std::chrono_literals;

std::filesystem::path game_assets() { return std::filesystem::path(ISH_SOURCE_DIR) / "assets"; }

// A frame of the game takes about a millisecond headless (a few hundred under
// the sanitizers on a busy machine); one that waited on the slow collector
// would take at least its upload timeout (two seconds), and one that waited on
// the silent advert provider would never end.
constexpr double kFrameBoundMs = 1000.0;

// The provider's calls, counted from the main thread.
struct CallCount {
    std::atomic<int> calls{0};
};

// Takes every request and never answers: no advert is ever ready, shown or
// finished, no notification ever comes, the addresses are empty.
class SilentProvider final : public AdProvider {
public:
    explicit SilentProvider(std::shared_ptr<CallCount> count) : count_(std::move(count)) {}
    void initialise(bool) override { ++count_->calls; }
    void load_rewarded_video(int) override { ++count_->calls; }
    bool is_rewarded_video_ready(int) override {
        ++count_->calls;
        return false;
    }
    void show_rewarded_video(int) override { ++count_->calls; }
    void show_banner(int) override { ++count_->calls; }
    void hide_banner() override { ++count_->calls; }
    void show_interstitial(int) override { ++count_->calls; }
    void show_native_ad(SceneObject&, int) override { ++count_->calls; }
    void hide_native_ad(int) override { ++count_->calls; }
    void show_icon_ad(SceneObject&, int) override { ++count_->calls; }
    void remove_icon_ad(SceneObject&, int) override { ++count_->calls; }
    std::string rate_us_address() override {
        ++count_->calls;
        return {};
    }
    std::string more_games_address() override {
        ++count_->calls;
        return {};
    }

private:
    std::shared_ptr<CallCount> count_;
};

// A collector on 127.0.0.1 that is slow (holds each upload for `hold`, or
// until it is stopped) or answers with an error status.
class FaultyCollector {
public:
    FaultyCollector(int port, int status, std::chrono::milliseconds hold) : port_(port) {
        server_.Post("/events", [this, status, hold](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++requests_;
            cv_.wait_for(lock, hold, [&] { return stopping_; });
            res.status = status;
        });
        bound_ = server_.bind_to_port("127.0.0.1", port_);
        if (bound_) thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~FaultyCollector() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    [[nodiscard]] bool bound() const { return bound_; }
    [[nodiscard]] int requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    int port_;
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
    bool bound_ = false;
    int requests_ = 0;
};

struct Fault {
    const char* name;
    enum Kind { ThrowingAds, SilentAds, CollectorDown, CollectorSlow, CollectorError } kind;
};

// Shown in the test's name and failures instead of the struct's bytes.
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

std::string fault_test_name(const ::testing::TestParamInfo<Fault>& info) {
    static const char* const names[] = {"ThrowingAds", "SilentAds", "CollectorDown", "CollectorSlow", "CollectorError"};
    return names[info.param.kind];
}

// One test per fault, so that each plays its level on its own (they run side
// by side under ctest; under the sanitizers a level takes about a minute).
class ServiceFaultWhilePlaying : public ::testing::TestWithParam<Fault> {};

TEST_P(ServiceFaultWhilePlaying, AWholeLevelPlaysThroughAndNoFrameWaitsOnTheService) {
    const Fault& fault = GetParam();
    SCOPED_TRACE(fault.name);
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ish_service_faults_" + std::to_string(::getpid()) + "_" + std::to_string(fault.kind));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    const int port = free_port();
    std::unique_ptr<FaultyCollector> collector;
    if (fault.kind == Fault::CollectorSlow) collector = std::make_unique<FaultyCollector>(port, 200, 6s);
    if (fault.kind == Fault::CollectorError) collector = std::make_unique<FaultyCollector>(port, 500, 0ms);
    if (collector) {
        ASSERT_TRUE(collector->bound());
    }
    // Down: nothing listens on the port.
    const bool uses_collector = fault.kind >= Fault::CollectorDown;
    auto count = std::make_shared<CallCount>();

    SoakOptions options;
    options.plays = 1;
    options.cycle = {0};
    options.seed = 5;
    // Frames at a pace the uploads can keep up with: each upload (or its
    // timeout) overlaps the level's frames, and failed ones are tried again.
    options.min_frame_seconds = 0.001;
    options.prepare = [&](Engine& engine) {
        if (fault.kind == Fault::ThrowingAds) {
            engine.get<AdService>()->set_provider(std::make_unique<ish::testing::FailingAdProvider>(
                "the advert service is not there", std::shared_ptr<std::atomic<int>>(count, &count->calls)));
        }
        if (fault.kind == Fault::SilentAds) engine.get<AdService>()->set_provider(std::make_unique<SilentProvider>(count));
        if (uses_collector) {
            Analytics& analytics = *engine.get<Analytics>();
            analytics.set_delivery_timing(UploadTiming{2000ms, 2000ms, 2000ms}, RetryTiming{50ms, 200ms, 100});
            std::string problem;
            // The address carries a key, which the failure lines must not show.
            ASSERT_TRUE(analytics.set_collector(
                "http://127.0.0.1:" + std::to_string(port) + "/events?api_key=fault-key-0c1d", problem))
                << problem;
        }
    };
    LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    const SoakReport report = Soak::run(game_assets(), dir, options);
    const double session_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    ASSERT_EQ(report.plays.size(), 1u);
    const SoakPlay& play = report.plays[0];
    EXPECT_TRUE(play.finished) << "no result after " << play.frames << " frames";
    EXPECT_GT(play.game_seconds, 5.0);
    EXPECT_EQ(report.missing_reference_count, 0u) << (report.missing_references.empty() ? "" : report.missing_references[0]);
    EXPECT_EQ(report.failure_count, 0u) << (report.failures.empty() ? "" : report.failures[0]);
    EXPECT_LT(play.longest_frame_ms, kFrameBoundMs);
    // A frame that loads the next scene builds it, but waits on nothing either.
    EXPECT_LT(play.longest_switch_frame_ms, 2 * kFrameBoundMs);

    // The fault was met, and met while the level was being played.
    switch (fault.kind) {
        case Fault::ThrowingAds:
            EXPECT_GT(count->calls.load(), 0);
            EXPECT_TRUE(log.contains_substring("failed: the advert service is not there"));
            break;
        case Fault::SilentAds: EXPECT_GT(count->calls.load(), 0); break;
        case Fault::CollectorDown:
            EXPECT_TRUE(log.contains_substring("Analytics: cannot deliver to the collector at http://127.0.0.1:" +
                                               std::to_string(port) + "/events:"));
            break;
        case Fault::CollectorSlow:
        case Fault::CollectorError: EXPECT_GT(collector->requests(), 0); break;
    }
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("fault-key-0c1d"), std::string::npos) << line;
    EXPECT_GT(session_s, 1.0) << "the level's frames were paced, so the uploads overlapped them";
    collector.reset();
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(ServiceFaults, ServiceFaultWhilePlaying,
                         ::testing::Values(Fault{"advert provider throws", Fault::ThrowingAds},
                                           Fault{"advert provider never answers", Fault::SilentAds},
                                           Fault{"collector down", Fault::CollectorDown},
                                           Fault{"collector slow", Fault::CollectorSlow},
                                           Fault{"collector answers 500", Fault::CollectorError}),
                         fault_test_name);

// Hands over the addresses it is given and takes every other call.
class AddressProvider final : public AdProvider {
public:
    AddressProvider(std::string rate_us, std::string more_games)
        : rate_us_(std::move(rate_us)), more_games_(std::move(more_games)) {}
    void initialise(bool) override {}
    void load_rewarded_video(int) override {}
    bool is_rewarded_video_ready(int) override { return false; }
    void show_rewarded_video(int) override {}
    void show_banner(int) override {}
    void hide_banner() override {}
    void show_interstitial(int) override {}
    void show_native_ad(SceneObject&, int) override {}
    void hide_native_ad(int) override {}
    void show_icon_ad(SceneObject&, int) override {}
    void remove_icon_ad(SceneObject&, int) override {}
    std::string rate_us_address() override { return rate_us_; }
    std::string more_games_address() override { return more_games_; }

private:
    std::string rate_us_, more_games_;
};

TEST(ServiceFaults, OnlyWebAddressesFromTheAdvertServiceAreOpened) {
    const struct {
        std::string address;
        bool opened;
    } cases[] = {
        {"https://store.example/apps/details?id=com.example.ironshift", true},
        {"http://example.com/more-games", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"https://example.com/; xdg-open file:///etc/shadow", false},
        {"https://example.com/$(touch /tmp/owned)`id`", false},
        {"-https://example.com/", false},
        {"https://example.com/\nopen url: https://forged.example/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ads_test::AdsWorld w;
        w.ads().set_provider(std::make_unique<AddressProvider>(c.address, c.address));
        LogCapture log;
        w.facade().RateUs();
        w.facade().MoreApps();
        const std::vector<std::string> expected = c.opened ? std::vector<std::string>{c.address, c.address}
                                                           : std::vector<std::string>{};
        EXPECT_EQ(w.engine().platform().opened_urls, expected);
        std::size_t refusals = 0;
        for (const std::string& line : log.lines()) refusals += line.rfind("open url: refused ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(refusals, c.opened ? 0u : 2u);
        // The facade's own lines still come: the press was taken, only the page was not opened.
        EXPECT_TRUE(log.contains("RateUs"));
        EXPECT_TRUE(log.contains("MoreApps"));
    }
}

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ServiceSecrets, CollectorKeysReachTheCollectorAndNothingWrittenHoldsThem) {
    const std::string address_key = "addr-7f3a9c-secret";
    const std::string file_key = "hdr-51be02-secret";
    const auto dir = std::filesystem::temp_directory_path() / ("ish_service_secrets_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::filesystem::path data = dir / "data";
    std::filesystem::create_directories(data);
    std::ofstream(data / "services.json") << R"({"analytics": {"collector_key": ")" << file_key << R"("}})";

    const int port = free_port();
    std::mutex mutex;
    std::set<std::string> authorizations, queries;
    int batches = 0;
    httplib::Server server;
    server.Post("/events", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        ++batches;
        authorizations.insert(req.get_header_value("Authorization"));
        queries.insert(req.get_param_value("api_key"));
        res.status = 200;
    });
    ASSERT_TRUE(server.bind_to_port("127.0.0.1", port));
    std::thread serving([&] { server.listen_after_bind(); });

    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/events?api_key=" + address_key;
    const std::filesystem::path log_file = dir / "run.log";
    const std::filesystem::path report_file = dir / "report.json";
    std::ostringstream out, err;
    const int code = App::run({"--headless", "--autoplay", "--autoplay-levels", "1", "--scene", "The City 1", "--level",
                               "0", "--seed", "5", "--assets", game_assets().string(), "--data-dir", data.string(),
                               "--analytics-url", url, "--log", log_file.string(), "--report", report_file.string()},
                              out, err);
    server.stop();
    serving.join();
    ASSERT_EQ(code, 0) << err.str() << out.str();

    // The keys were in use: the address as given, the file's key as the header.
    {
        std::lock_guard lock(mutex);
        EXPECT_GT(batches, 0);
        EXPECT_EQ(authorizations, std::set<std::string>{"Bearer " + file_key});
        EXPECT_EQ(queries, std::set<std::string>{address_key});
    }
    const std::string log = file_text(log_file);
    EXPECT_NE(log.find("Analytics: events are uploaded to http://127.0.0.1:" + std::to_string(port) + "/events\n"),
              std::string::npos)
        << "the address is logged without its query";
    const std::string report = file_text(report_file);
    ASSERT_FALSE(report.empty());
    const std::pair<const char*, std::string> written[] = {
        {"the log file", log}, {"the report", report}, {"standard output", out.str()}, {"standard error", err.str()}};
    for (const auto& [what, text] : written) {
        EXPECT_EQ(text.find(address_key), std::string::npos) << what;
        EXPECT_EQ(text.find(file_key), std::string::npos) << what;
    }
    // The queue, the event file, the store and the settings: no key in any of them.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file() || entry.path().filename() == "services.json") continue;
        const std::string text = file_text(entry.path());
        EXPECT_EQ(text.find(address_key), std::string::npos) << entry.path();
        EXPECT_EQ(text.find(file_key), std::string::npos) << entry.path();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ish
