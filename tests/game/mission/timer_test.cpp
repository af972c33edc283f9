// The mission timer: its text, its limits by level index, the countdown on
// game time, the pause button and the time's-up dialog.
#include "tests/support/CityFixture.h"

using namespace ish::testing;

namespace {

TEST(TimerText, MinutesAndSecondsWithALeadingZero) {
    const std::pair<float, const char*> cases[] = {
        {360.0f, "06:00"}, {359.5f, "05:59"}, {240.0f, "04:00"}, {61.5f, "01:01"}, {60.0f, "01:00"},
        {59.99f, "00:59"}, {10.0f, "00:10"}, {9.7f, "00:09"},   {0.4f, "00:00"},  {0.0f, "00:00"},
        // A fraction of a frame below 0: zero minutes and zero seconds.
        {-0.016f, "00:00"},
        // Ten minutes or more would show three minute digits (no level has that).
        {600.0f, "010:00"},
    };
    for (const auto& [t, expected] : cases) EXPECT_EQ(TimeController::format_time(t), expected) << t;
}

TEST(TimerLimits, ByLevelIndex) {
    for (int k = 0; k <= 4; ++k) EXPECT_EQ(TimeController::time_limit(k), 360) << k;
    // 5..12 from the table; 13..15 (mission group 3) and anything else: four minutes too.
    for (int k = 5; k <= 15; ++k) EXPECT_EQ(TimeController::time_limit(k), 240) << k;
    EXPECT_EQ(TimeController::time_limit(-1), 240);
    EXPECT_EQ(TimeController::time_limit(1000), 240);
}

class Timer : public CityTest {};

TEST_F(Timer, StartsAtTheLevelsLimitAndCountsDownOnGameTime) {
    const std::pair<int, float> cases[] = {{0, 360.0f}, {4, 360.0f}, {5, 240.0f}, {12, 240.0f}, {13, 240.0f}};
    for (const auto& [level, limit] : cases) {
        SCOPED_TRACE("level index " + std::to_string(level));
        load(level);
        past_briefing();
        EXPECT_FALSE(timer().enabled());
        click("StartButton");
        frame();
        EXPECT_TRUE(timer().enabled());
        EXPECT_EQ(text("TimerText"), TimeController::format_time(limit));
        EXPECT_NEAR(timer().timeToCompleteLevel, limit - kFrame, 1e-4);
        run(1.0);
        EXPECT_EQ(text("TimerText"), TimeController::format_time(limit - 1.0f));
        EXPECT_NEAR(timer().timeToCompleteLevel, limit - 1.0 - kFrame, 1e-3);
        // Written over within the second, the text is the timer's again the next frame.
        object("TimerText").get_component<ish::Text>()->text = "99:99";
        frame();
        EXPECT_EQ(text("TimerText"), TimeController::format_time(timer().timeToCompleteLevel + kFrame));
    }
}

TEST_F(Timer, StandsStillDuringTheBriefingHold) {
    load(0);
    // Pressing start under the briefing (a binding can): the timer is on, the clock is not.
    click("StartButton");
    run(3.0);
    EXPECT_EQ(time_scale(), 0.0);
    EXPECT_EQ(timer().timeToCompleteLevel, 360.0f);
    EXPECT_EQ(text("TimerText"), "06:00");
    run(3.0);
    EXPECT_LT(timer().timeToCompleteLevel, 360.0f);
}

TEST_F(Timer, ThePauseButtonStopsTheCountdownAtOnce) {
    load(0);
    past_briefing();
    click("StartButton");
    run(2.0);
    click("PauseButton");
    const float left = timer().timeToCompleteLevel;
    EXPECT_TRUE(active("PausePanel"));
    EXPECT_TRUE(TimeController::isGamePaused);
    EXPECT_TRUE(startmission::again);
    EXPECT_EQ(time_scale(), 0.0);
    for (const char* hidden : {"PauseButton", "GameControls", "TimerBackground", "VehiclePanel"}) {
        EXPECT_FALSE(active(hidden)) << hidden;
    }
    run(3.0);
    EXPECT_EQ(timer().timeToCompleteLevel, left);
    EXPECT_EQ(events("GP_Pause_0"), 1u);
}

TEST_F(Timer, TimesUpOpensItsDialogOnceAndTheCountStopsBelowZero) {
    load(5);
    past_briefing();
    click("StartButton");
    run(239.9);
    EXPECT_FALSE(active("TimesUpDialog"));
    EXPECT_EQ(text("TimerText"), "00:00");
    run(0.2);
    EXPECT_TRUE(active("TimesUpDialog"));
    EXPECT_TRUE(TimeController::isTimeOver);
    EXPECT_TRUE(TimeController::isGamePaused);
    EXPECT_TRUE(startmission::again);
    EXPECT_EQ(time_scale(), 0.0);
    EXPECT_LT(timer().timeToCompleteLevel, 0.0f);
    EXPECT_GT(timer().timeToCompleteLevel, -kFrame - 1e-4);
    EXPECT_EQ(text("TimerText"), "00:00");
    for (const char* hidden : {"PauseButton", "GameControls", "TimerBackground", "VehiclePanel"}) {
        EXPECT_FALSE(active(hidden)) << hidden;
    }
    // Even with the clock running again nothing counts further or opens twice.
    const float left = timer().timeToCompleteLevel;
    engine().clock.time_scale = 1.0;
    run(2.0);
    EXPECT_EQ(timer().timeToCompleteLevel, left);
    EXPECT_EQ(events("GP_TimesUP_5"), 1u);
}

TEST_F(Timer, ANewLevelClearsBothFlagsWhenItsTimerStarts) {
    TimeController::isTimeOver = true;
    TimeController::isGamePaused = true;
    load(0);
    past_briefing();
    EXPECT_TRUE(TimeController::isGamePaused);  // until the timer starts
    click("StartButton");
    frame();
    EXPECT_FALSE(TimeController::isTimeOver);
    EXPECT_FALSE(TimeController::isGamePaused);
}

}  // namespace
