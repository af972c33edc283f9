// The mission-group screen and the three level screens, on their real scene
// files: bounding of the saved counts and the unlock pass, the level index
// and the gameplay scene each level button leads to, the loading bar's
// minimum time, back buttons and the device's back key.
#include "MenuWorld.h"

#include "engine/core/SceneLoader.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/extras/HorselevelSelection.h"
#include "game/menus/GroupLevelScreen.h"
#include "game/menus/LevelSelection_HS.h"
#include "game/menus/MenuSupport.h"
#include "game/menus/MiniGameIndex.h"
#include "game/menus/MissionThreeSelection.h"
#include "game/menus/MissionTwoSelection_HS.h"
#include "game/mission/GameDialogs.h"

#include <optional>

using namespace menus_test;

namespace {

// Marks a row whose key is never written, so the screen meets an empty store. It must stay a
// number that is not a real stored count; -4 is one.
constexpr int kAbsent = -999;

// A small screen of five level buttons under the animal level screen, whose
// only scene file would otherwise be this test's.
nlohmann::json horse_levels_scene() {
    nlohmann::json buttons = nlohmann::json::array();
    nlohmann::json names = nlohmann::json::array();
    // The name and the button are added in the same pass, so entry 0 of levelsContent is
    // Level1Button and entry 4 is Level5Button.
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "Level" + std::to_string(i) + "Button";
        names.push_back(name);
        // Each button starts non-interactable with a Lock child, so a button found open afterwards
        // was opened by the screen and not by this scene.
        buttons.push_back({{"name", name},
                           {"components", {{{"type", "Image"}}, {{"type", "Button"}, {"interactable", false}}}},
                           {"children", {{{"name", "Lock"}, {"components", {{{"type", "Image"}}}}}}}});
    }
    return {{"objects",
             {{{"name", "HorseLevels"}, {"components", {{{"type", "HorselevelSelection"}, {"levelsContent", names}}}}},
              {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", buttons}}}}};
}

TEST(SelectionScreens, BoundTheirCountWriteItBackAndUnlockThatManyButtons) {
    struct Case {
        const char* scene;
        const char* key;
        int stored;       // kAbsent: never written
        int bounded;      // what the screen stores and uses
        int buttons;      // buttons on the screen
    };
    const Case cases[] = {
        {"LevelSelection", "LevelOpen", kAbsent, 1, 3},
        {"LevelSelection", "LevelOpen", 2, 2, 3},
        {"LevelSelection", "LevelOpen", 3, 2, 3},  // a win at level index 9 writes 3; no third group opens here
        {"MissionOneLevels", "Tank1", kAbsent, 1, 10},
        {"MissionOneLevels", "Tank1", -4, 1, 10},
        {"MissionOneLevels", "Tank1", 7, 7, 10},
        {"MissionOneLevels", "Tank1", 25, 10, 10},
        {"MissionTwoLevels", "Tank2", 0, 1, 5},
        {"MissionTwoLevels", "Tank2", 10, 10, 5},  // more open than buttons: all five, never past the end
        {"MissionThreeLevels", "Tank3", kAbsent, 1, 5},
        {"MissionThreeLevels", "Tank3", 9, 5, 5},
        {"horse levels", "Horse1", 0, 1, 5},
        {"horse levels", "Horse1", 4, 4, 5},
        {"horse levels", "Horse1", 5, 4, 5},  // this screen opens 1 to 4 levels, not 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " with " + c.key + " = " + std::to_string(c.stored));
        // A world for each row keeps the counts apart: bounding writes back, so a shared store
        // would hand an absent row the value left by the row before.
        MenuWorld world("bounding");
        if (c.stored != kAbsent) world.store().set_int(c.key, c.stored);
        // Capturing starts before the scene opens, because the unlock pass runs as the screen
        // starts and its lines would otherwise be missed.
        ish::LogCapture log;
        if (std::string(c.scene) == "horse levels") {
            // Built from the JSON above instead of being opened by name. Attaching the roots hands
            // them to the engine, and the step lets the component start and do its bounding.
            auto built = ish::build_scene(horse_levels_scene(), "horse levels", world.engine());
            world.engine().attach_trees(std::move(built->roots));
            world.step();
        } else {
            world.open(c.scene);
        }
        EXPECT_EQ(world.store().get_int(c.key), c.bounded);
        // The two numbers part where the range is wider than the screen: Tank2 at 10 stays 10 in
        // the store, while min(10, 5) expects five open buttons.
        const int expected_open = std::min(c.bounded, c.buttons);
        // The key is compared through std::string because two const char* would be compared by
        // address. LevelOpen counts group buttons, the other keys count level buttons.
        EXPECT_EQ(world.unlocked(c.key == std::string("LevelOpen") ? kGroupButtons : level_buttons(c.buttons)),
                  expected_open);
        EXPECT_FALSE(log.contains_substring("missing")) << "the unlock pass reached past its buttons";
        // The bounded value is on disk: a later start reads it back.
        ish::SettingsStore reopened(world.data_dir() / "settings.db");
        EXPECT_EQ(reopened.get_int(c.key), c.bounded);
    }
}

// What the screens say opens missions and levels is what the wins do: wins
// up to level 8 leave Mission 2 shut, a win at level 9 opens it, and no win,
// not even at level 10 (the last of missions 1 and 2), opens Mission 3 or
// more of it than its first level.
TEST(SelectionScreens, TheScreensSayWhatOpensMissionsAndLevels) {
    MenuWorld world("what_opens");
    // Looks the Text up again at each call, because each open below brings in a new scene and a
    // kept pointer would belong to the old one.
    auto subtitle = [&] { return world.any("Subtitle").get_component<ish::Text>()->text; };
    world.open("LevelSelection");
    EXPECT_EQ(subtitle(), "Win level 9 to open Mission 2. Mission 3 is closed in this version.");
    world.open("MissionOneLevels");
    EXPECT_EQ(subtitle(), "Locked levels open one by one as you win.");
    // Indices 0 to 7 are levels 1 to 8. The visit above stored 1 in Tank1, so eight wins raise it
    // to 9 and leave one of the ten buttons locked.
    for (int k = 0; k <= 7; ++k) GameDialogs::apply_progression(world.store(), k);
    world.open("MissionOneLevels");
    EXPECT_EQ(world.unlocked(level_buttons(10)), 9) << "each win opened the next level";
    world.open("LevelSelection");
    EXPECT_EQ(world.unlocked(kGroupButtons), 1) << "after wins up to level 8";
    GameDialogs::apply_progression(world.store(), 8);
    world.open("LevelSelection");
    EXPECT_EQ(world.unlocked(kGroupButtons), 2) << "after a win at level 9";
    // Index 9 is level 10. This win stores 3 in LevelOpen, and the screen bounds that to 2 as it
    // opens, which keeps the third group shut.
    GameDialogs::apply_progression(world.store(), 9);
    world.open("LevelSelection");
    EXPECT_EQ(world.unlocked(kGroupButtons), 2) << "Mission 3 stays closed";
    world.open("MissionThreeLevels");
    EXPECT_EQ(world.unlocked(level_buttons(5)), 1);
    EXPECT_EQ(subtitle(), "Level 11 is open; the others are closed in this version.");
}

TEST(SelectionScreens, TheUnlockPassStopsAtTheEndOfItsArray) {
    MenuWorld world("unlock_end");
    // Opening the screen on a new store has already unlocked one button. The 1 expected after the
    // counts -1 and 0 is that button: the pass adds none and locks none again.
    world.open("MissionThreeLevels");
    auto* screen = world.engine().find_object_of_type<MissionThreeSelection>();
    ASSERT_NE(screen, nullptr);
    for (int count : {-1, 0}) {
        menus::unlock_pass(screen->levelsContent, count, "levelsContent");
    }
    EXPECT_EQ(world.unlocked(level_buttons(5)), 1) << "a count of 0 or less unlocks nothing";
    // The array has five entries, so the pass must stop there. Finding all five open shows that it
    // did not simply give up on a count it could not meet.
    EXPECT_NO_THROW(menus::unlock_pass(screen->levelsContent, 1000, "levelsContent"));
    EXPECT_EQ(world.unlocked(level_buttons(5)), 5);
}

TEST(SelectionScreens, LockedButtonsTakeThePressButDoNothing) {
    MenuWorld world("locked");
    world.open("LevelSelection");
    // A new store bounds LevelOpen to 1, which leaves the second group locked. The step gives a
    // wrongly accepted press time to change the scene.
    world.press("Group2Button");
    world.step();
    EXPECT_EQ(world.scene(), "LevelSelection");
    world.press("Group1Button");
    world.step();
    EXPECT_EQ(world.scene(), "MissionOneLevels");
    EXPECT_TRUE(world.sent("MissionOneLevels_"));
    // The name is held in a static, so it can still be read although the screen that set it has
    // been replaced.
    EXPECT_EQ(LevelSelection_HS::levelLoaded, "MissionOneLevels");
    EXPECT_EQ(world.store().get_int("Tank1"), 1) << "the level screen's first visit stores its count";
}

TEST(SelectionScreens, LevelButtonsSetTheLevelIndexAndLeadToTheirGameplayScene) {
    struct Case {
        const char* scene;
        const char* key;
        const char* button;
        int level_index;
        const char* gameplay;
        std::optional<std::string> event;  // the analytics event, if the screen sends one
    };
    // Groups 1 and 2 overlap: group 2 counts from 5, so its Level1Button gives the same index as
    // Level6Button of group 1, and its fifth button gives 5 + 4 = 9. Group 3 counts from 10.
    const Case cases[] = {
        {"MissionOneLevels", "Tank1", "Level1Button", 0, "The City 1", "Select_Level_0"},
        {"MissionOneLevels", "Tank1", "Level6Button", 5, "The City 1", "Select_Level_5"},
        {"MissionOneLevels", "Tank1", "Level10Button", 9, "The City 1", "Select_Level_9"},
        {"MissionTwoLevels", "Tank2", "Level1Button", 5, "The City 1", "Select_Level_5"},
        {"MissionTwoLevels", "Tank2", "Level5Button", 9, "The City 1", "Select_Level_9"},
        {"MissionThreeLevels", "Tank3", "Level1Button", 10, "The City 3", std::nullopt},
        {"MissionThreeLevels", "Tank3", "Level5Button", 14, "The City 3", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.button);
        MenuWorld world("levels");
        // A stored 10 opens all the buttons pressed here: Tank1 and Tank2 keep it, and Tank3 is
        // bounded to 5, which still covers Level5Button.
        world.store().set_int(c.key, 10);
        world.open(c.scene);
        world.press(c.button);
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.level_index);
        EXPECT_EQ(world.sounds(), 1u);
        const bool synchronous = std::string(c.gameplay) == "The City 3";
        if (synchronous) {
            EXPECT_EQ(world.scene(), c.gameplay) << "group 3 switches at the end of the press's frame";
        } else {
            EXPECT_TRUE(world.active("Loading"));
        }
        if (c.event) {
            EXPECT_EQ(world.events().back(), *c.event);
        } else {
            // Calling front() on an empty list would be undefined, but the message is evaluated
            // only when the expectation fails, and then there is an event to show.
            EXPECT_TRUE(world.events().empty()) << "group 3 sends no analytics: " << world.events().front();
        }
        // Six seconds outlast the five the loading bar holds. For group 3 the gameplay scene is
        // already there and must still be the current one.
        world.run_for(6.0);
        EXPECT_EQ(world.scene(), c.gameplay);
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.level_index) << "the index outlives the scene change";
    }
}

TEST(SelectionScreens, FixedOperationsOfGroupsOneAndTwoShareTheirIndices) {
    // Group 2's first fixed operation stores level index 0, like group 1's;
    // the scene's buttons use SelectLevelMission2 with 5..9 instead.
    MenuWorld world("fixed_ops");
    world.open("MissionTwoLevels");
    auto* screen = world.engine().find_object_of_type<MissionTwoSelection_HS>();
    ASSERT_NE(screen, nullptr);
    // Called by name because the scene's buttons do not lead to it. The group's Level1Button would
    // store 5 and send Select_Level_5.
    ASSERT_TRUE(world.engine().call(*screen, "OnBtnLevel1"));
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
    EXPECT_EQ(world.events().back(), "Select_Level_0");
}

TEST(SelectionScreens, TheLoadingBarHoldsAnInstantLoadForFiveSecondsOfGameTime) {
    // Two frame lengths show that the hold is counted in game time and not in frames: five seconds
    // take about 300 steps at 1/60 s but about 120 at 1/24 s.
    for (double dt : {1.0 / 60.0, 1.0 / 24.0}) {
        SCOPED_TRACE("frame of " + std::to_string(dt) + " s");
        MenuWorld world("loading_bar");
        world.open("MissionOneLevels");
        world.press("Level1Button");
        const double pressed = world.engine().clock.time;
        auto& slider = *world.any("LoadingSlider").get_component<ish::Slider>();
        float last = slider.value();
        // The limit of 10 seconds ends the loop if the scene never changes, so the test fails at
        // the checks below instead of hanging.
        while (world.scene() == "MissionOneLevels" && world.engine().clock.time - pressed < 10.0) {
            world.step(1, dt);
            // Leave before touching the slider: it belongs to the level screen, and the reference
            // must not be used once that scene has been replaced.
            if (world.scene() != "MissionOneLevels") break;
            EXPECT_GE(slider.value(), last);
            last = slider.value();
        }
        const double waited = world.engine().clock.time - pressed;
        EXPECT_EQ(world.scene(), "The City 1");
        EXPECT_GE(waited, 5.0 - 1e-9);
        // Four frames are allowed for the switch itself, about 0.17 s at 1/24 s a frame and 0.07 s
        // at 1/60 s.
        EXPECT_LT(waited, 5.0 + 4 * dt) << "the bar lets the scene in as soon as it is full";
    }
}

TEST(SelectionScreens, AGameplaySceneThatCannotLoadLeavesTheLevelScreenUsable) {
    // The list names the gameplay scenes that must fail to load. Both routes are covered: group 1
    // reaches The City 1 through the loading bar, group 3 switches to The City 3 directly.
    MenuWorld world("missing_level", {"The City 1", "The City 3"});
    world.open("MissionOneLevels");
    ish::LogCapture log;
    world.press("Level1Button");
    world.step(3);
    EXPECT_EQ(world.scene(), "MissionOneLevels");
    EXPECT_FALSE(world.active("Loading")) << "the loading display is taken down";
    EXPECT_TRUE(log.contains_substring("The City 1"));
    EXPECT_EQ(world.any("LoadingSlider").get_component<ish::Slider>()->value(), 0.0f);

    world.store().set_int("Tank3", 1);
    world.engine().scenes().load_now("MissionThreeLevels");
    world.step();
    world.press("Level1Button");
    // No step is needed first: this group switches within the frame of the press, so the effect of
    // the failed load can be checked at once.
    EXPECT_EQ(world.scene(), "MissionThreeLevels");
    EXPECT_FALSE(world.active("Loading"));
    world.press("BackButton");
    world.step();
    EXPECT_EQ(world.scene(), "Title") << "the screen still answers its buttons";
}

TEST(SelectionScreens, BackButtonsAndTheirEvents) {
    struct Case {
        const char* scene;
        const char* goes_to;
        std::optional<std::string> event;
    };
    // Group 2 goes back to PlayerSelection, past the LevelSelection screen that group 1 returns
    // to. Group 3 goes to Title and sends nothing.
    const Case cases[] = {
        {"LevelSelection", "PlayerSelection", "Mission_Back_"},
        {"MissionOneLevels", "LevelSelection", "Level_Back_"},
        {"MissionTwoLevels", "PlayerSelection", "Level_Back_"},
        {"MissionThreeLevels", "Title", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        MenuWorld world("back_buttons");
        world.open(c.scene);
        world.press("BackButton");
        world.step();
        EXPECT_EQ(world.scene(), c.goes_to);
        EXPECT_EQ(world.sounds(), 1u);
        if (c.event) {
            EXPECT_EQ(world.events(), std::vector<std::string>{*c.event});
        } else {
            EXPECT_TRUE(world.events().empty());
        }
    }
}

TEST(SelectionScreens, TheBackKeyLeavesOnlyOnAndroid) {
    struct Case {
        const char* scene;
        const char* platform;
        const char* stays_or_goes;
        std::size_t sounds;
    };
    const Case cases[] = {
        {"LevelSelection", "desktop", "LevelSelection", 1},
        {"LevelSelection", "Android", "PlayerSelection", 1},
        {"MissionThreeLevels", "desktop", "MissionThreeLevels", 1},
        {"MissionThreeLevels", "Android", "Title", 1},
        // Groups 1 and 2 have no back-key handling at all.
        {"MissionOneLevels", "Android", "MissionOneLevels", 0},
        {"MissionTwoLevels", "Android", "MissionTwoLevels", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " on " + c.platform);
        MenuWorld world("back_key");
        world.engine().platform().name = c.platform;
        world.open(c.scene);
        world.input().push_key("escape", true);
        world.step();
        EXPECT_EQ(world.sounds(), 0u) << "the key acts when it is released, not pressed";
        // On desktop the release still gives its sound but leaves the scene alone. On Android the
        // two steps leave room for the scene change.
        world.input().push_key("escape", false);
        world.step(2);
        EXPECT_EQ(world.scene(), c.stays_or_goes);
        EXPECT_EQ(world.sounds(), c.sounds);
        EXPECT_TRUE(world.events().empty()) << "the back key sends no analytics";
    }
}

TEST(SelectionScreens, TheMiniGameWayBackLeadsToTheFirstSceneOfTheBuild) {
    MenuWorld world("mini_game");
    world.open("HammerSelection");
    auto& back = world.engine().create_object("MiniGame").add_component<MiniGameIndex>();
    ASSERT_TRUE(world.engine().call(back, "LoadScene"));
    world.step();
    EXPECT_EQ(world.scene(), "StartUp");
    // The index is checked beside the name to tie the target to the build order, not just to a
    // scene called StartUp.
    EXPECT_EQ(world.engine().scenes().current_index(), 0);
}

}  // namespace
