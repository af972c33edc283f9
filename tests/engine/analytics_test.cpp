// The analytics service keeps every event name an engine sends, exactly as
// sent and in order; each engine (each run) starts with none.
#include "engine/analytics/Analytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ish;

namespace {

TEST(Analytics, EveryEngineHasOneReachableFromTheRunningEngine) {
    Engine engine;
    Analytics* service = engine.get<Analytics>();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(&Analytics::current(), service);
    EXPECT_TRUE(service->sent().empty());
}

TEST(Analytics, NamesAreKeptAsSentInOrderWithRepeats) {
    Engine engine;
    Analytics& analytics = Analytics::current();
    // Blanks, an empty detail and repeats are all part of what was sent.
    const std::vector<std::string> names = {"Play _", "Select_Level_0", "The City 1_4", "Exit_No_",
                                            "Select_Level_0", "", "level_failed_The_City_1_4"};
    for (const auto& n : names) analytics.log_event(n);
    EXPECT_EQ(analytics.sent(), names);
    EXPECT_EQ(analytics.count("Select_Level_0"), 2u);
    EXPECT_EQ(analytics.count("Play _"), 1u);
    EXPECT_TRUE(analytics.was_sent("Exit_No_"));
    // Exact match only: no trimming, no case folding.
    EXPECT_FALSE(analytics.was_sent("Play_"));
    EXPECT_FALSE(analytics.was_sent("play _"));
    EXPECT_FALSE(analytics.was_sent("Exit_No"));
}

TEST(Analytics, ANewEngineStartsWithNoEvents) {
    {
        Engine first;
        Analytics::current().log_event("GP_Pause_4");
        ASSERT_EQ(Analytics::current().sent().size(), 1u);
    }
    Engine second;
    EXPECT_TRUE(Analytics::current().sent().empty());
}

}  // namespace
