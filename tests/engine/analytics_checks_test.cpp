// The analytics start-up check runs on a thread of its own each time a scene
// asks for it (every gameplay and menu scene does, as it loads). A long
// session asks hundreds of times: a finished check must not leave its thread
// behind (an unjoined thread keeps its stack mapped, megabytes of address
// space each, until the engine goes).
#include "engine/analytics/Analytics.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace ish;

namespace {

// Mappings of this process: every live or unjoined thread has a stack among them.
std::size_t mappings() {
    std::ifstream maps("/proc/self/maps");
    std::size_t n = 0;
    for (std::string line; std::getline(maps, line);) ++n;
    return n;
}

TEST(AnalyticsChecks, HundredsOfStartUpChecksLeaveNoThreadsBehind) {
    const auto dir = std::filesystem::temp_directory_path() / ("ish_analytics_checks_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        Engine engine(EngineConfig{"assets", dir, true, 1});
        Analytics& analytics = Analytics::current();
        std::atomic<int> answered{0};
        auto check_once = [&] {
            const int before = answered.load();
            analytics.check_dependencies([&](Analytics::Readiness r) {
                EXPECT_EQ(r, Analytics::Readiness::Available);
                ++answered;
            });
            // A scene's frames go on until the answer is in.
            for (int frame = 0; frame < 2000 && answered.load() == before; ++frame) {
                engine.step(1.0 / 60.0);
                ::usleep(500);
            }
            engine.step(1.0 / 60.0);
        };
        // The first checks start the delivery worker and settle the allocator.
        for (int i = 0; i < 5; ++i) check_once();
        const std::size_t settled = mappings();
        constexpr int kChecks = 300;
        for (int i = 0; i < kChecks; ++i) check_once();
        EXPECT_EQ(answered.load(), kChecks + 5);
        // Left behind, each check would keep a stack and its guard page.
        EXPECT_LT(mappings(), settled + 20) << "mappings before: " << settled;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
