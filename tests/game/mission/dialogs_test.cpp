// The result dialogs and the pause panel in the gameplay scene: their guard
// rules, the back key and the dialog-open flag, resuming, the process-wide
// flags across a restart, the logger buttons, the fail zone and the
// get-health and more-nitro dialogs.
#include "tests/support/CityFixture.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "game/mission/MissionFail.h"

using namespace ish::testing;

namespace {

class Dialogs : public CityTest {
protected:
    // Level loaded, briefing over, start button pressed and its routine run.
    void playing(int level) {
        load(level);
        past_briefing();
        click("StartButton");
        frames(2);
        ASSERT_FALSE(startmission::again);
    }
    void win() {
        RoboTransformControler::carshitcount = controller().target_count();
        call(controller(), "updatecarhittext");
    }
    // A frame passes before a player can press a button of a dialog just
    // opened (its logger buttons start in it).
    void opened() { frame(); }
};

TEST_F(Dialogs, ASecondSuccessOnlyRepeatsItsLinesAndEvent) {
    store().set_int("Tank1", 3);
    store().set_int("Tank2", 7);
    playing(2);
    ish::LogCapture log;
    win();
    EXPECT_TRUE(active("SuccessDialog"));
    EXPECT_EQ(store().get_int("Tank1"), 4);
    const std::vector<std::string> first(log.lines().begin(), log.lines().begin() + 3);
    EXPECT_EQ(first, (std::vector<std::string>{"misionsucess", "Tank27", "CurrLevelIndex2"}));
    // Open the level again in the store: a repeated success must not raise it.
    store().set_int("Tank1", 3);
    log.clear();
    call(dialogs(), "Dia_Success");
    EXPECT_EQ(store().get_int("Tank1"), 3);
    EXPECT_EQ(events("GP_Success_2"), 2u);
    const std::vector<std::string> expected = {"misionsucess", "Tank27", "CurrLevelIndex2", "level  GP_Success",
                                               "Analytics: level_startedGP_Success_2"};
    EXPECT_EQ(log.lines(), expected);
}

TEST_F(Dialogs, FailureAfterAWinOnlyWritesItsLine) {
    playing(0);
    win();
    const float clock_at_win = dialogs().play_clock();
    ish::LogCapture log;
    call(dialogs(), "Dia_Failed");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"misionfail"});
    EXPECT_FALSE(active("FailedDialog"));
    EXPECT_TRUE(active("SuccessDialog"));
    EXPECT_EQ(events("GP_Fail_0"), 0u);
    // The play clock froze at the win.
    run(2.0);
    EXPECT_EQ(dialogs().play_clock(), clock_at_win);
    EXPECT_EQ(text("PlayClockText"), "Time recorded: " + std::to_string(static_cast<int>(clock_at_win)) + " Sec");
}

TEST_F(Dialogs, FailingTwiceRunsTheStepsTwiceAndTheDialogStaysOpen) {
    playing(3);
    call(dialogs(), "Dia_Failed");
    EXPECT_TRUE(active("FailedDialog"));
    EXPECT_EQ(time_scale(), 0.0);
    EXPECT_TRUE(TimeController::isGamePaused);
    EXPECT_TRUE(startmission::again);
    for (const char* hidden : {"PauseButton", "GameControls", "TimerBackground"}) EXPECT_FALSE(active(hidden)) << hidden;
    call(dialogs(), "Dia_Failed");
    EXPECT_TRUE(active("FailedDialog"));
    EXPECT_EQ(events("GP_Fail_3"), 2u);
    // Time's up takes no notice of a win or a failure.
    win();
    call(dialogs(), "Dia_TimesUp");
    EXPECT_TRUE(active("TimesUpDialog"));
    EXPECT_EQ(events("GP_TimesUP_3"), 1u);
}

// The start button and then the back key during the briefing hold: the
// pause panel is up when the hold ends, and the clock stays stopped under it
// until the player resumes.
TEST_F(Dialogs, APauseAskedForDuringTheBriefingHoldOutlastsIt) {
    load(0);
    click("StartButton");
    frames(2);
    ASSERT_FALSE(startmission::again);
    back_key();
    ASSERT_TRUE(active("PausePanel"));
    run(6.0);
    EXPECT_FALSE(active("BriefingPanel")) << "the hold is over";
    EXPECT_TRUE(active("PausePanel"));
    EXPECT_EQ(time_scale(), 0.0);
    const float left = timer().timeToCompleteLevel;
    const float played = dialogs().play_clock();
    run(20.0);
    EXPECT_EQ(timer().timeToCompleteLevel, left);
    EXPECT_EQ(dialogs().play_clock(), played);

    click("ResumeButton");
    frame();
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_EQ(time_scale(), 1.0);
    run(1.0);
    EXPECT_LT(timer().timeToCompleteLevel, left);
}

TEST_F(Dialogs, TheBackKeyPausesOnlyOnceTheMissionHasStarted) {
    load(0);
    past_briefing();
    // Before the start button: only the button sound.
    std::size_t sounds = clicks_heard();
    back_key();
    EXPECT_EQ(clicks_heard(), sounds + 1);
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_EQ(events("GP_Pause_0"), 0u);
    EXPECT_EQ(time_scale(), 1.0);

    // In the frame of the start button's click: still only the sound. The
    // frame hooks read the key before the mission routine, resumed later in
    // that frame, clears the flag.
    press_and_lift("StartButton");
    push_back_key();
    sounds = clicks_heard();
    frame();
    EXPECT_FALSE(active("MissionDialog"));
    EXPECT_TRUE(timer().enabled());
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_EQ(events("GP_Pause_0"), 0u);
    EXPECT_EQ(clicks_heard(), sounds + 2);  // the start button's sound and the key's
    EXPECT_FALSE(startmission::again);
    release_back_key();

    // One frame later the back key pauses.
    sounds = clicks_heard();
    push_back_key();
    frame();
    EXPECT_TRUE(active("PausePanel"));
    EXPECT_EQ(time_scale(), 0.0);
    EXPECT_TRUE(TimeController::isGamePaused);
    EXPECT_TRUE(startmission::again);
    for (const char* hidden : {"PauseButton", "GameControls", "TimerBackground", "VehiclePanel"}) {
        EXPECT_FALSE(active(hidden)) << hidden;
    }
    EXPECT_EQ(events("GP_Pause_0"), 1u);
    EXPECT_EQ(clicks_heard(), sounds + 2);  // the key's own sound and the pause panel's
    release_back_key();
    frame();

    // With the pause panel up the back key changes nothing but the sound.
    sounds = clicks_heard();
    back_key();
    EXPECT_EQ(clicks_heard(), sounds + 1);
    EXPECT_EQ(events("GP_Pause_0"), 1u);
}

TEST_F(Dialogs, ResumeReportsThePauseAgainAndBringsPlayBack) {
    playing(0);
    VantiroAds::Instance()->HideBanner();
    click("PauseButton");
    frame();
    ish::AudioSource* music = object("Main Camera").get_component<ish::AudioSource>();
    music->stop();
    const std::size_t sounds = clicks_heard();
    click("ResumeButton");
    EXPECT_EQ(clicks_heard(), sounds + 2);
    EXPECT_EQ(events("GP_Pause_0"), 2u);
    EXPECT_EQ(events("GP_Pause_Resume_0"), 1u);
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_EQ(time_scale(), 1.0);
    EXPECT_FALSE(TimeController::isGamePaused);
    EXPECT_FALSE(startmission::again);
    for (const char* shown : {"PauseButton", "GameControls", "TimerBackground"}) EXPECT_TRUE(active(shown)) << shown;
    EXPECT_TRUE(music->is_playing());
    EXPECT_EQ(VantiroAds::Instance()->banner_index(), 3);
    const float left = timer().timeToCompleteLevel;
    run(1.0);
    EXPECT_LT(timer().timeToCompleteLevel, left);
}

TEST_F(Dialogs, TheFlagsAcrossARestart) {
    playing(0);
    win();
    opened();
    EXPECT_TRUE(startmission::again);
    EXPECT_TRUE(TimeController::isGamePaused);
    click("SuccessRestartButton");
    EXPECT_EQ(events("GP_Success_Restart_0"), 1u);
    EXPECT_EQ(time_scale(), 1.0);
    frame();  // the reload happens at the end of this frame
    frame();  // and its components start in this one
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
    EXPECT_EQ(engine().scenes().current_name(), "The City 1");
    EXPECT_EQ(text("LevelText"), "Level 1");
    EXPECT_TRUE(active("BriefingPanel"));
    EXPECT_FALSE(active("SuccessDialog"));
    EXPECT_FALSE(dialogs().won());
    // Both flags are as the win left them until this scene's mission starts.
    EXPECT_TRUE(startmission::again);
    EXPECT_TRUE(TimeController::isGamePaused);
    past_briefing();
    back_key();
    EXPECT_FALSE(active("PausePanel"));
    press_and_lift("StartButton");
    frame();
    EXPECT_FALSE(TimeController::isGamePaused);
    EXPECT_FALSE(startmission::again);
    back_key();
    EXPECT_TRUE(active("PausePanel"));
}

TEST_F(Dialogs, GameOverKeepsTheClockAndSendsNothing) {
    playing(1);
    const auto sent = ish::Analytics::current().sent().size();
    call(dialogs(), "Dia_GameOver");
    EXPECT_TRUE(active("GameOverDialog"));
    EXPECT_EQ(time_scale(), 1.0);
    EXPECT_TRUE(TimeController::isGamePaused);
    EXPECT_TRUE(startmission::again);
    EXPECT_FALSE(active("GameControls"));
    EXPECT_EQ(ish::Analytics::current().sent().size(), sent);
}

TEST_F(Dialogs, TheLoggerButtonsReportWithTheLevelIndex) {
    struct Case {
        const char* dialog;  // operation that opens it
        const char* button;
        const char* event;
    };
    const Case cases[] = {
        {"win", "SuccessHomeButton", "GP_Success_Home_6"},
        {"win", "SuccessNextButton", "GP_Success_Next_6"},
        {"win", "SuccessRestartButton", "GP_Success_Restart_6"},
        {"Dia_Failed", "FailHomeButton", "GP_Fail_Home_6"},
        {"Dia_Failed", "FailRestartButton", "GP_Fail_Restart_6"},
        {"pause", "PauseHomeButton", "GP_Pause_Home_6"},
        {"pause", "PauseRestartButton", "GP_Pause_Restart_6"},
        {"pause", "ResumeButton", "GP_Pause_Resume_6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        playing(6);
        if (std::string(c.dialog) == "win") win();
        else if (std::string(c.dialog) == "pause") click("PauseButton");
        else call(dialogs(), c.dialog);
        opened();
        const std::size_t before = events(c.event);
        click(c.button);
        EXPECT_EQ(events(c.event), before + 1);
        frames(2);
    }
}

// Stands in for the collider a trigger reports: the zone looks only at the
// tag of the collider's object.
class ColliderStandIn : public ish::Component {};

TEST_F(Dialogs, TheFailZoneFailsOnlyForThePlayersForms) {
    playing(0);
    MissionFail* zone = object("RiverFailZone").get_component<MissionFail>();
    ASSERT_NE(zone, nullptr);
    ish::LogCapture log;
    ish::SceneObject& car = engine().create_object("TrafficCar 1");
    car.set_tag("TrafficCar");
    zone->on_trigger_enter(car.add_component<ColliderStandIn>());
    EXPECT_FALSE(active("FailedDialog"));
    EXPECT_FALSE(log.contains("col"));
    zone->on_trigger_enter(object("robot").add_component<ColliderStandIn>());
    EXPECT_TRUE(log.contains("col"));
    EXPECT_TRUE(active("FailedDialog"));
    EXPECT_EQ(events("GP_Fail_0"), 1u);
}

// A body driven into the river: the real trigger of the fail zone.
ish::SceneObject& moving_body(ish::Engine& engine, const char* name, const char* tag, glm::vec3 at) {
    ish::SceneObject& o = engine.create_object(name);
    o.set_tag(tag);
    o.transform().set_position(at);
    auto& body = o.add_component<ish::RigidBody>();
    body.use_gravity = false;
    body.set_velocity({0, 0, 20});
    auto& collider = o.add_component<ish::CapsuleCollider>();
    collider.set_radius(1.0f);
    collider.set_center({0, 2, 0});
    return o;
}

TEST_F(Dialogs, DrivingIntoTheRiverFailsTheMission) {
    playing(0);
    moving_body(engine(), "TrafficCar 2", "TrafficCar", {-20, 0, 240});
    run(1.5);  // it is in the water by now
    EXPECT_FALSE(active("FailedDialog"));
    moving_body(engine(), "stand-in form", "Player", {20, 0, 240});
    run(1.5);
    EXPECT_TRUE(active("FailedDialog"));
    EXPECT_EQ(time_scale(), 0.0);
    EXPECT_EQ(events("GP_Fail_0"), 1u);
}

TEST_F(Dialogs, GetHealthAndMoreNitroDialogs) {
    playing(0);
    // Neither dialog is opened by the game; a scene binding could.
    object("GetHealthDialog").set_active(true);
    object("GameControls").set_active(false);
    click("GetHealthButton");
    EXPECT_FALSE(active("GetHealthDialog"));
    for (const char* shown : {"PauseButton", "GameControls", "TimerBackground"}) EXPECT_TRUE(active(shown)) << shown;
    EXPECT_EQ(time_scale(), 1.0);

    object("MoreNitroDialog").set_active(true);
    click("MoreNitroCloseButton");
    EXPECT_FALSE(active("MoreNitroDialog"));
    EXPECT_TRUE(active("GameControls"));

    object("GetHealthDialog").set_active(true);
    click("GetHealthCloseButton");
    EXPECT_FALSE(active("GetHealthDialog"));
    EXPECT_TRUE(active("FailedDialog"));
    EXPECT_EQ(time_scale(), 0.0);
}

TEST_F(Dialogs, TheDirectionPanelLeadsToTheMissionDialog) {
    load(0);
    object("MissionDialog").set_active(false);
    object("DirectionPanel").set_active(true);
    click("DirectionNextButton");
    EXPECT_FALSE(active("DirectionPanel"));
    EXPECT_TRUE(object("MissionDialog").active_self());
}

}  // namespace
