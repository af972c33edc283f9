// The main menu on its real scene file: Play, the store links, the exit
// confirmation, the privacy-policy panel and the first-run privacy notice.
#include "MenuWorld.h"

#include "engine/ui/Text.h"
#include "game/services/VantiroAds.h"

using namespace menus_test;

namespace {

// Each test builds its own MenuWorld with its own temp folder, presses buttons by name, and then
// reads which objects are active, which events went out, which links were opened and what the
// store holds. Tests about the menu itself go through open_menu; those about the clock and the
// notice load the scene themselves, because they need the notice to appear. This list names what
// the exit dialog hides and what No must bring back.
const std::vector<std::string> kCoveredByExit = {"PlayButton", "RateButton", "ExitButton", "AdIcon"};

// The main menu with its privacy notice already accepted.
void open_menu(MenuWorld& world) {
    // Has to be stored before the scene loads, as the notice is put away during loading. Left up,
    // it would take presses meant for buttons under it, such as PlayButton.
    world.store().set_int("PrivacyPolicy", 1);
    world.open("MainMenu3");
}

TEST(MainMenu, ExitThenNoRestoresTheMenuAndYesQuits) {
    MenuWorld world("exit");
    open_menu(world);
    EXPECT_FALSE(world.active("ExitDialog"));
    world.press("ExitButton");
    EXPECT_TRUE(world.active("ExitDialog"));
    for (const auto& name : kCoveredByExit) EXPECT_FALSE(world.active(name)) << name;
    EXPECT_TRUE(world.active("MoreGamesButton")) << "more games stays beside the dialog";
    EXPECT_TRUE(world.active("PrivacyButton"));
    world.press("NoButton");
    EXPECT_FALSE(world.active("ExitDialog"));
    for (const auto& name : kCoveredByExit) EXPECT_TRUE(world.active(name)) << name;
    EXPECT_TRUE(world.active("MoreGamesButton"));
    // The whole list is compared, so opening the dialog and answering No may send one event each
    // and nothing more.
    EXPECT_EQ(world.events(), (std::vector<std::string>{"Exit _", "Exit_No_"}));

    world.press("ExitButton");
    EXPECT_FALSE(world.engine().platform().quit_requested);
    const std::size_t sounds_before = world.sounds();
    world.press("YesButton");
    EXPECT_TRUE(world.engine().platform().quit_requested);
    EXPECT_EQ(world.events().back(), "Exit_Yes_");
    EXPECT_EQ(world.sounds(), sounds_before + 1) << "the sound goes out before the game quits";
    // Exit, No, Exit and Yes are four presses with one click each.
    EXPECT_EQ(world.sounds(), 4u);
}

// More games stays beside the exit dialog and takes presses there: its
// link opens and the dialog stays up for the answer.
TEST(MainMenu, MoreGamesTakesPressesBesideTheExitDialog) {
    MenuWorld world("exit_more");
    open_menu(world);
    world.press("ExitButton");
    ASSERT_TRUE(world.active("ExitDialog"));
    auto& opened = world.engine().platform().opened_urls;
    world.press("MoreGamesButton");
    // Stops the test here if nothing was opened, since back() needs a non-empty list.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), world.engine().scenes().build_settings().at("more_apps_link"));
    EXPECT_EQ(world.events().back(), "More _");
    EXPECT_TRUE(world.active("ExitDialog"));
    world.press("NoButton");
    EXPECT_FALSE(world.active("ExitDialog"));
}

TEST(MainMenu, PlayStartsTheClockAndGoesOnInBuildOrder) {
    MenuWorld world("play");
    open_menu(world);
    // Set after the scene has loaded, because arriving at the menu would itself set the scale back
    // to 1.
    world.engine().clock.time_scale = 0.0;  // as a dialog's home button leaves it
    world.press("PlayButton");
    // The press has already run one frame for down and one for up; this gives the scene change a
    // further frame before the name is read.
    world.step();
    EXPECT_EQ(world.scene(), "PlayerSelection");
    EXPECT_EQ(world.engine().clock.time_scale, 1.0);
    EXPECT_TRUE(world.sent("Play _"));
}

TEST(MainMenu, ArrivingWithTheClockStoppedStartsItAgain) {
    MenuWorld world("clock");
    world.store().set_int("PrivacyPolicy", 0);
    world.engine().clock.time_scale = 0.0;
    world.open("MainMenu3");
    EXPECT_EQ(world.engine().clock.time_scale, 1.0);
    // run_for counts game time, so it can end only if the clock runs again. 6.1 s is just past the
    // notice's 6 s wait.
    world.run_for(6.1);
    EXPECT_TRUE(world.active("PrivacyNoticeCloseButton")) << "the notice's timer runs on game time";
}

TEST(MainMenu, StoreLinksOpenTheBuildsAddresses) {
    MenuWorld world("links");
    open_menu(world);
    const auto& settings = world.engine().scenes().build_settings();
    const std::string rate = settings.at("rate_us_link");
    const std::string more = settings.at("more_apps_link");
    auto& opened = world.engine().platform().opened_urls;
    // Created before the presses so that it catches the lines they log.
    ish::LogCapture log;

    world.press("RateButton");
    EXPECT_EQ(opened, std::vector<std::string>{rate});
    EXPECT_EQ(world.events().back(), "Rate _") << "the rating button reports \"Rate \" though its operation is FeedBack";
    world.press("MoreGamesButton");
    EXPECT_EQ(opened.back(), more);
    EXPECT_EQ(world.events().back(), "More _");

    // The advert icon and the exit dialog's rating button are links of the
    // advert facade.
    world.press("AdIcon");
    // MoreGamesButton opened the same address just before, so this check alone can't show a new
    // opening; the log line and the final count of four do.
    EXPECT_EQ(opened.back(), more);
    EXPECT_TRUE(log.contains("MoreApps"));
    // ExitRateButton is in the dialog, and press fails on an object that isn't active.
    world.press("ExitButton");
    world.press("ExitRateButton");
    EXPECT_EQ(opened.back(), rate);
    EXPECT_TRUE(log.contains("RateUs"));
    EXPECT_EQ(opened.size(), 4u);
}

TEST(MainMenu, ThePrivacyPanelSwapsWithItsButtonAndShowsTheDecipheredPolicy) {
    MenuWorld world("policy");
    world.store().set_int("ConsentAd", 1);
    open_menu(world);
    EXPECT_FALSE(world.active("PrivacyScroll"));
    EXPECT_FALSE(world.active("PrivacyCloseButton"));
    world.press("PrivacyButton");
    EXPECT_TRUE(world.active("PrivacyScroll"));
    EXPECT_TRUE(world.active("PrivacyCloseButton"));
    EXPECT_FALSE(world.active("PrivacyButton"));
    const std::string policy = world.any("PrivacyText").get_component<ish::Text>()->text;
    // rfind from position 0 is a prefix test: the text must begin with this heading, markup
    // included. The failure message is cut to 80 characters to keep a long policy out of the
    // output.
    EXPECT_EQ(policy.rfind("<size=30><b>Privacy Policy</b></size>", 0), 0u) << policy.substr(0, 80);
    EXPECT_EQ(world.any("ConsentStatus").get_component<ish::Text>()->text, "Personalised adverts: allowed");
    world.press("PrivacyCloseButton");
    EXPECT_FALSE(world.active("PrivacyScroll"));
    EXPECT_FALSE(world.active("PrivacyCloseButton"));
    EXPECT_TRUE(world.active("PrivacyButton"));
}

TEST(MainMenu, ThePrivacyNoticeShowsUntilItIsAccepted) {
    MenuWorld world("notice");
    world.open("MainMenu3");
    EXPECT_TRUE(world.active("PrivacyNotice"));
    EXPECT_FALSE(world.active("PrivacyNoticeCloseButton"));
    // press only needs the button to be active and under a canvas; the hit-testing then decides
    // what receives the press, here something above it.
    world.press("PlayButton");  // under the notice: the press does not reach it
    world.step();
    EXPECT_EQ(world.scene(), "MainMenu3");
    // Four frames have run since the scene opened, about 0.07 s. This brings the total to about
    // 5.57 s, short of 6, and the next 0.6 s to about 6.17.
    world.run_for(5.5);
    EXPECT_FALSE(world.active("PrivacyNoticeCloseButton"));
    world.run_for(0.6);
    EXPECT_TRUE(world.active("PrivacyNoticeCloseButton")) << "the close button comes 6 s after the notice";

    // Closing only puts it away for this visit.
    world.press("PrivacyNoticeCloseButton");
    EXPECT_FALSE(world.active("PrivacyNotice"));
    EXPECT_EQ(world.store().get_int("PrivacyPolicy"), 0);
    world.engine().scenes().load_now("MainMenu3");
    world.step();
    EXPECT_TRUE(world.active("PrivacyNotice"));

    // Pressed one frame after the reload: accepting needs no wait, unlike closing.
    world.press("PrivacyAcceptButton");
    EXPECT_FALSE(world.active("PrivacyNotice"));
    EXPECT_EQ(world.store().get_int("PrivacyPolicy"), 1);
    for (int visit = 0; visit < 2; ++visit) {
        world.engine().scenes().load_now("MainMenu3");
        // Checked before any frame has run, so a notice that showed for a single frame would fail
        // here.
        EXPECT_FALSE(world.active("PrivacyNotice")) << "put away before the menu is first drawn";
        world.step();
        EXPECT_FALSE(world.active("PrivacyNotice")) << "accepted once, never again on this installation";
    }
    // The same press that the notice held back earlier now gets through.
    world.press("PlayButton");
    world.step();
    EXPECT_EQ(world.scene(), "PlayerSelection");
}

}  // namespace
