// The start-up screen on its real scene file: splash, the consent pages on a
// first run, what the consent buttons store, the banner and the way on to
// the main menu.
#include "../menus/MenuWorld.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/services/VantiroAds.h"
#include "game/startup/AdsConsentFirstController.h"

using namespace menus_test;

namespace {

// Looks the controller up by type, for the test that calls its handlers directly instead of
// pressing buttons. A missing controller throws, so the test fails with a message and never works
// through a null pointer.
AdsConsentFirstController& screen(MenuWorld& world) {
    auto* c = world.engine().find_object_of_type<AdsConsentFirstController>();
    if (c == nullptr) throw std::runtime_error("no consent screen");
    return *c;
}

TEST(ConsentScreen, AFirstRunShowsTheQuestionWithinTwoSecondsAndAcceptGoesOnAfterFour) {
    MenuWorld world("first_run");
    // The capture exists before the scene opens, so a banner shown during the opening itself would
    // be counted too.
    ish::LogCapture log;
    world.open("StartUp");
    EXPECT_TRUE(world.active("Splash"));
    EXPECT_FALSE(world.active("ConsentPage1"));
    EXPECT_EQ(world.store().get_string("GameId"), "startup/");
    EXPECT_EQ(world.any("SplashPicture").get_component<ish::Image>()->picture, "startup/UserSplash.jpg");
    EXPECT_EQ(world.any("ConsentPicture1").get_component<ish::Image>()->picture, "startup/ConsentS1.jpg");
    EXPECT_EQ(world.any("ConsentPicture2").get_component<ish::Image>()->picture, "startup/ConsentS2.jpg");
    while (!world.active("ConsentOkButton") && world.engine().clock.real_time < 2.0) world.step();
    EXPECT_TRUE(world.active("ConsentOkButton")) << "the question is on screen within 2 s";
    EXPECT_FALSE(world.active("Splash"));

    world.press("ConsentOkButton");
    // The answer is stored and the pages are swapped for the splash within the press; no frame is
    // stepped between the press and these checks.
    EXPECT_EQ(world.store().get_int("ConsentAd"), 1);
    EXPECT_TRUE(world.active("Splash"));
    EXPECT_FALSE(world.active("ConsentPage1"));
    EXPECT_EQ(log.count("ShowBigBannerTopLeft"), 1u);
    VantiroAds* ads = VantiroAds::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->banner_index(), 1) << "the large top-left banner";
    EXPECT_TRUE(ads->userConsent);
    // The wait is measured on the game clock from the moment of the answer, while the wait for the
    // question above is measured on the real-time clock.
    const double accepted = world.engine().clock.time;
    world.press("Splash");  // a press that lands anywhere now changes nothing
    while (world.scene() == "StartUp" && world.engine().clock.time - accepted < 6.0) world.step();
    // The loop before this gives up after 6 seconds, so a scene change that never comes fails here
    // and does not hang the test.
    EXPECT_EQ(world.scene(), "MainMenu3");
    // The load can only be seen on a whole frame, so the four seconds are matched to within two
    // and a half frames.
    EXPECT_NEAR(world.engine().clock.time - accepted, 4.0, 2.5 * kFrame);
    EXPECT_EQ(log.count("ShowBigBannerTopLeft"), 1u);
}

TEST(ConsentScreen, ConsentOnRecordSkipsThePages) {
    MenuWorld world("on_record");
    // The answer has to be in the store before the scene opens, because the screen decides from it
    // whether to show the pages.
    world.store().set_int("ConsentAd", 1);
    ish::LogCapture log;
    world.open("StartUp");
    // The loop ends after 200 steps or on an early change of scene, and the scene check after it
    // tells the two apart. Both pages are checked before every step, so a page that showed for a
    // single frame would be caught.
    for (int i = 0; i < 200 && world.scene() == "StartUp"; ++i) {
        EXPECT_FALSE(world.active("ConsentPage1"));
        EXPECT_FALSE(world.active("ConsentPage2"));
        world.step();
    }
    EXPECT_EQ(world.scene(), "StartUp") << "the splash stays for the banner's four seconds";
    // One more second carries the clock past the end of the four-second wait.
    world.run_for(1.0);
    EXPECT_EQ(world.scene(), "MainMenu3");
    EXPECT_EQ(log.count("ShowBigBannerTopLeft"), 1u);
}

TEST(ConsentScreen, TheDetailsPageAcceptsOrDeclines) {
    {
        MenuWorld world("details_accept");
        world.open("StartUp");
        while (!world.active("ConsentPage1")) world.step();
        world.press("ConsentDetailsButton");
        EXPECT_TRUE(world.active("ConsentPage2"));
        const std::string details = world.any("DetailsText").get_component<ish::Text>()->text;
        EXPECT_NE(details.find("Privacy Policy"), std::string::npos) << "the deciphered privacy text";
        world.press("ConsentBackButton");
        EXPECT_TRUE(world.active("ConsentPage1"));
        // Going back returned to the first page, so the details have to be opened again before
        // their accept button can be pressed.
        world.press("ConsentDetailsButton");
        world.press("ConsentAcceptButton");
        EXPECT_EQ(world.store().get_int("ConsentAd"), 1);
        // Just longer than the four seconds the splash stays after an accepted answer.
        world.run_for(4.1);
        EXPECT_EQ(world.scene(), "MainMenu3");
    }
    {
        MenuWorld world("details_decline");
        world.store().set_int("ConsentAd", 0);  // declined earlier: the pages come back
        ish::LogCapture log;
        world.open("StartUp");
        while (!world.active("ConsentPage1")) world.step();
        world.press("ConsentDetailsButton");
        world.press("ConsentWithdrawButton");
        // A single frame is enough here, because declining has no banner to wait for and so skips
        // the four seconds.
        world.step();
        EXPECT_EQ(world.store().get_int("ConsentAd"), 0);
        EXPECT_EQ(world.scene(), "MainMenu3") << "declining goes straight on";
        EXPECT_FALSE(log.contains("ShowBigBannerTopLeft")) << "no banner without consent";
    }
}

TEST(ConsentScreen, ADoublePressQueuesOneLoadAndOneBanner) {
    MenuWorld world("double");
    world.open("StartUp");
    while (!world.active("ConsentPage1")) world.step();
    ish::LogCapture log;
    AdsConsentFirstController& c = screen(world);
    // Three answers arrive with no frame between them. The first one counts: the second accept
    // must not show another banner, and the withdrawal must not overwrite the stored 1 with 0.
    c.On_consentokbutton();
    c.On_consentokMainbutton();
    c.On_withdraw();
    EXPECT_EQ(world.store().get_int("ConsentAd"), 1) << "the first answer stands";
    EXPECT_EQ(log.count("ShowBigBannerTopLeft"), 1u);
    EXPECT_TRUE(c.leaving());
    world.run_for(4.1);
    EXPECT_EQ(world.scene(), "MainMenu3");
    // One load for the start-up scene and one for the menu. A second load queued by the extra
    // presses would make it three.
    EXPECT_EQ(world.engine().scenes().loads(), 2);
}

TEST(ConsentScreen, ARefusedPrefixLeavesThePagesPlainButTheFlowWorks) {
    MenuWorld world("bad_prefix");
    ish::LogCapture log;
    // The scene stores its own prefix on wake; a bad one written over it
    // before the pictures are set is refused.
    world.engine().scenes().load_now("StartUp");
    // This has to sit between the load, which wakes the scene and stores its own prefix, and the
    // first step, which sets the pictures. Any earlier and the scene would overwrite it; any later
    // and the pictures would already have their names.
    world.store().set_string("GameId", "../");
    world.step();
    EXPECT_TRUE(log.contains_substring("GameId \"../\" refused"));
    // A refused prefix leaves the picture name empty; no path is built from it.
    EXPECT_TRUE(world.any("SplashPicture").get_component<ish::Image>()->picture.empty());
    while (!world.active("ConsentOkButton")) world.step();
    world.press("ConsentOkButton");
    world.run_for(4.1);
    EXPECT_EQ(world.scene(), "MainMenu3");
}

}  // namespace
