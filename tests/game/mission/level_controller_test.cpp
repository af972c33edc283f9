// The level controller in the gameplay scene: the set-up by level index, the
// captions, the briefing hold on real time, the counter clamp and the
// completion check.
#include "tests/support/CityFixture.h"

#include <glm/gtc/epsilon.hpp>

using namespace ish::testing;

namespace {

constexpr const char* kSceneBriefing = "Destroy every enemy target and restore peace in the city!";

class LevelController : public CityTest {};

TEST_F(LevelController, SetUpByLevelIndex) {
    struct Case {
        int level;
        int count;
        int content;  // LevelContent shown and StartMarker used, -1 for none
        int group;    // TargetGroup shown, -1 for none
        std::string briefing;
    };
    const std::string tanks = "Armored Tanks entered in our city. Stop the tank assault using heavy weapons";
    const std::string combined = "A Combine Enemy Attack Has been launched, Find and Kill Every Enemy";
    const Case cases[] = {
        {0, 5, 0, 0, "Find and destroy all enemy cars and Restore Peace in City! "},
        {1, 5, 1, 1,
         "Enemy Droids Roaming around in the City Your Mission is to Find And Destroy All Droids in the City!"},
        {2, 5, 2, 2, "Enemy Attacked Using advanced humanoid robots Hurry Up and Destroy Them all! "},
        {3, 5, 3, 3, tanks},
        {4, 5, 4, 4, "Enemy Attacked Using Heavy Armored Robot Defend our City Using your Full Force "},
        {5, 10, 5, 3, tanks},
        {6, 10, 6, 2, combined},
        {7, 10, 7, 2, combined},
        {8, 35, -1, -1, kSceneBriefing},
        {9, 40, -1, -1, kSceneBriefing},
        {10, 0, -1, -1, kSceneBriefing},
        {-1, 0, -1, -1, kSceneBriefing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level index " + std::to_string(c.level));
        ish::LogCapture log;
        load(c.level);
        const glm::vec3 robot_at_load = object("StartMarker4").transform().position();  // where the scene puts it
        EXPECT_EQ(controller().target_count(), c.count);
        EXPECT_EQ(text("StatementText"), c.briefing);
        EXPECT_EQ(text("CounterCaptionText"), "Shoot " + std::to_string(c.count) + " Droids");
        EXPECT_EQ(text("LevelText"), "Level " + std::to_string(c.level + 1));
        EXPECT_EQ(text("ProgressText"), "0/" + std::to_string(c.count));
        for (int i = 0; i < 8; ++i) EXPECT_EQ(active("LevelContent" + std::to_string(i)), i == c.content) << i;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(active("TargetGroup" + std::to_string(i)), i == c.group) << i;
        const ish::Transform& robot = object("robot").transform();
        if (c.content >= 0) {
            const ish::Transform& marker = object("StartMarker" + std::to_string(c.content)).transform();
            EXPECT_TRUE(glm::all(glm::epsilonEqual(robot.position(), marker.position(), 1e-4f)));
            EXPECT_NEAR(std::abs(glm::dot(robot.rotation(), marker.rotation())), 1.0f, 1e-5f);
        } else {
            EXPECT_TRUE(glm::all(glm::epsilonEqual(robot.position(), robot_at_load, 1e-4f)));
        }
        EXPECT_TRUE(log.contains("Currlevelindex" + std::to_string(c.level)));
        // The form-lock covers: the ground form's up to level index 0, the bike's up to 1.
        EXPECT_EQ(object("Snakebtn").active_self(), c.level == 0);
        EXPECT_EQ(object("Carbtn").active_self(), c.level <= 1);
        EXPECT_FALSE(object("LandButton").active_self());
        EXPECT_EQ(controller().getcurrent_objplayer().get(), &object("robot"));
    }
}

TEST_F(LevelController, AMissionGroupsOwnCityAuthorsTheLevelsTheTableHasNoRowFor) {
    // "The City 3" gives levels 10 to 14 their target counts, contents and
    // start markers; an index past its list keeps the count of 0.
    struct Case {
        int level;
        int count;
        int content;  // GroupLevel shown and GroupStart used (10..14), -1 for none
    };
    const Case cases[] = {{10, 6, 10}, {12, 8, 12}, {14, 10, 14}, {15, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level index " + std::to_string(c.level));
        load(c.level, "The City 3");
        EXPECT_EQ(controller().target_count(), c.count);
        EXPECT_EQ(text("CounterCaptionText"), "Shoot " + std::to_string(c.count) + " Droids");
        EXPECT_EQ(text("ProgressText"), "0/" + std::to_string(c.count));
        EXPECT_EQ(text("StatementText"), "Destroy every enemy target and restore peace in the city!");
        for (int i = 10; i <= 14; ++i) EXPECT_EQ(active("GroupLevel" + std::to_string(i)), i == c.content) << i;
        for (int i = 0; i < 8; ++i) EXPECT_FALSE(active("LevelContent" + std::to_string(i))) << i;
        if (c.content >= 0) {
            const glm::vec3 marker = object("GroupStart" + std::to_string(c.content)).transform().position();
            EXPECT_TRUE(glm::all(glm::epsilonEqual(object("robot").transform().position(), marker, 1e-4f)));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(LevelController, TheBriefingHoldsTheGameClockForFiveRealSeconds) {
    load(0);
    auto* ads = VantiroAds::Instance();
    ASSERT_NE(ads, nullptr);
    ads->HideBanner();
    // The scene keeps the ground vehicle's panel hidden until that form is
    // chosen; shown here, it shows when the controller's own hide comes.
    EXPECT_FALSE(active("VehiclePanel"));
    object("VehiclePanel").set_active(true);
    EXPECT_EQ(time_scale(), 0.0);
    EXPECT_TRUE(active("BriefingPanel"));
    EXPECT_FALSE(active("playerjoystick"));
    const double game_time = engine().clock.time;
    run(4.9);
    EXPECT_EQ(time_scale(), 0.0);
    EXPECT_EQ(engine().clock.time, game_time);  // nothing scheduled on game time can move
    EXPECT_EQ(events("Level_Started_0"), 0u);
    EXPECT_TRUE(active("VehiclePanel"));
    run(0.1);
    EXPECT_EQ(time_scale(), 1.0);
    EXPECT_FALSE(active("BriefingPanel"));
    EXPECT_TRUE(active("playerjoystick"));
    EXPECT_EQ(events("Level_Started_0"), 1u);
    EXPECT_EQ(ads->SceneIndex, 3);
    EXPECT_EQ(ads->banner_index(), 3);
    // The ground vehicle's panel goes one second of game time into play.
    run(0.95);
    EXPECT_TRUE(active("VehiclePanel"));
    run(0.1);
    EXPECT_FALSE(active("VehiclePanel"));
}

TEST_F(LevelController, AFacadeKeptFromAnEarlierSceneServesTheLevel) {
    ish::SceneObject& kept = engine().create_object("Kept Ads");
    auto& facade = kept.add_component<VantiroAds>();
    engine().keep_across_scenes(kept);
    load(1);
    EXPECT_EQ(VantiroAds::Instance(), &facade);
    EXPECT_EQ(engine().find("Ads"), nullptr);  // the scene's own facade removed itself
    EXPECT_NE(engine().find("Services"), nullptr);
    facade.HideBanner();
    past_briefing();
    EXPECT_EQ(facade.banner_index(), 3);
}

TEST_F(LevelController, TheCounterIsClampedEachFrameAndShownOnlyByACompletionCheck) {
    store().set_int("Tank1", 1);
    load(0);
    past_briefing();
    RoboTransformControler::carshitcount = 4;
    frame();
    EXPECT_EQ(RoboTransformControler::carshitcount, 4);
    EXPECT_EQ(text("ProgressText"), "0/5");
    call(controller(), "updatecarhittext");
    EXPECT_EQ(text("ProgressText"), "4/5");
    EXPECT_FALSE(active("SuccessDialog"));
    // Two more in the frame of the last needed one: back to the count next frame.
    RoboTransformControler::carshitcount = 7;
    frame();
    EXPECT_EQ(RoboTransformControler::carshitcount, 5);
    const std::string before = text("CompletedText");
    call(controller(), "updatecarhittext");
    EXPECT_EQ(text("ProgressText"), "5/5");
    EXPECT_TRUE(active("SuccessDialog"));
    EXPECT_EQ(text("CompletedText"), "Congrats you have unlocked an armored snake enjoy next level.");
    EXPECT_NE(before, text("CompletedText"));
    EXPECT_EQ(time_scale(), 0.0);
    EXPECT_EQ(store().get_int("Tank1"), 2);
    EXPECT_EQ(events("GP_Success_0"), 1u);
}

TEST_F(LevelController, CompletionMessagesByLevelIndex) {
    const std::pair<int, std::string> cases[] = {
        {1, "Congrats you have unlocked an advanced armored Car enjoy at next level."},
        {2, "Congratulations"},
        {4, "Congratulations"},
        {5, ""},  // unchanged: the scene's own text stays
        {9, ""},
    };
    for (const auto& [level, message] : cases) {
        SCOPED_TRACE("level index " + std::to_string(level));
        load(level);
        past_briefing();
        const std::string scene_text = text("CompletedText");
        RoboTransformControler::carshitcount = controller().target_count();
        call(controller(), "updatecarhittext");
        EXPECT_TRUE(active("SuccessDialog"));
        EXPECT_EQ(text("CompletedText"), message.empty() ? scene_text : message);
    }
}

TEST_F(LevelController, ScheduledChecksWaitOnGameTimeAndTheSecondNeverRunsAfterAWin) {
    load(12);  // no row: a target count of 0, so the first check wins
    past_briefing();
    controller().invoke("updatecarhittext", 6.0);
    run(1.0);
    controller().invoke("updatecarhittext", 6.0);
    run(4.9);
    EXPECT_FALSE(active("SuccessDialog"));
    run(0.2);
    EXPECT_TRUE(active("SuccessDialog"));
    EXPECT_EQ(text("ProgressText"), "0/0");
    // The clock is stopped now: the check scheduled a second later waits for ever.
    run(10.0);
    EXPECT_EQ(events("GP_Success_12"), 1u);
    EXPECT_EQ(engine().scheduler().pending_calls(), 1u);
}

TEST_F(LevelController, TheCountersAndFlightFlagStartAfreshWithEveryLevel) {
    RoboTransformControler::carshitcount = 9;
    RoboTransformControler::flymode = true;
    load(3);
    EXPECT_EQ(RoboTransformControler::carshitcount, 0);
    EXPECT_FALSE(RoboTransformControler::flymode);
}

TEST_F(LevelController, TheLockHintsShowForTwoSecondsOfGameTime) {
    load(0);
    past_briefing();
    struct Case {
        const char* form;
        const char* text;
    };
    for (const Case c : {Case{"leopard", "Will be unlocked at level 2"}, Case{"bike", "Will be unlocked at level 3"}}) {
        call(controller(), std::string("locktext"));  // no argument: an unknown form, nothing happens
        EXPECT_FALSE(active("LockText"));
        ASSERT_TRUE(engine().call(controller(), "locktext", std::string(c.form)));
        EXPECT_TRUE(active("LockText"));
        EXPECT_EQ(text("LockText"), c.text);
        run(1.9);
        EXPECT_TRUE(active("LockText"));
        run(0.2);
        EXPECT_FALSE(active("LockText"));
    }
    // The cover over the ground form's button asks for the hint itself.
    click("StartButton");
    frame();
    click("Snakebtn");
    frame();
    EXPECT_TRUE(active("LockText"));
    call(controller(), "TextSnake");
    frame();
    EXPECT_FALSE(active("LockText"));
}

}  // namespace
