// The arena workload gives its known check values: every enemy simulated by
// the real components reproduces them exactly.
#include "engine/log/Log.h"
#include "game/enemies/Arena.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Arena, HundredEnemiesGiveTheCheckValues) {
    ish::log_set_quiet(true);
    const enemies::ArenaResult r = enemies::run_arena(100, 1200);
    EXPECT_EQ(r.shots, 300);
    EXPECT_EQ(r.alive, 75);
    EXPECT_EQ(r.scheduled, 8860);
    EXPECT_EQ(r.shot_frame_sum, 271045);
    EXPECT_EQ(r.frames, 1200);
    EXPECT_GT(r.seconds, 0.0);
    EXPECT_EQ(r.line().substr(0, 10), "arena 100 ");
    EXPECT_NE(r.line().find(" 300 75 8860 271045"), std::string::npos) << r.line();
}

TEST(Arena, ShortRunsAndBadSizes) {
    ish::log_set_quiet(true);
    // In the first 60 frames nothing is due yet: no shot can have been fired.
    const enemies::ArenaResult r = enemies::run_arena(20, 60);
    EXPECT_EQ(r.shots, 0);
    EXPECT_EQ(r.alive, 0);
    EXPECT_THROW((void)enemies::run_arena(0, 10), std::invalid_argument);
    EXPECT_THROW((void)enemies::run_arena(10, 0), std::invalid_argument);
}

}  // namespace
