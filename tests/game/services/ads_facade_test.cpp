// The advert facade: each operation's service calls and log line, the
// notifications it answers (the rewarded-video completion bringing the reward
// wheel's buttons back), the singleton rules across scene loads, and a
// service that fails on every call.
#include "AdsWorld.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "game/services/RewardedVideo.h"
#include "kits/rewardwheel/RewardWheel.h"
#include "tests/support/FailingAdProvider.h"

#include <functional>
#include <stdexcept>

using namespace ish;
using namespace ads_test;

namespace {

// The table drives one facade through its operations and compares service calls and log lines
// exactly, so an extra call or line fails a row as surely as a missing one. A banner show is
// expected as a hide followed by a show.
TEST(VantiroAdsFacade, EachOperationMakesItsServiceCallsAndWritesItsLine) {
    AdsWorld w;
    VantiroAds& ads = w.facade();
    SceneObject& panel = w.engine().create_object("NativePanel");
    SceneObject& icon = w.engine().create_object("Icon");
    const auto& settings = w.engine().scenes().build_settings();
    const std::string rate = settings.at("rate_us_link");
    const std::string more = settings.at("more_apps_link");
    // An AdCall is an operation name with an optional index; {} in the second place means the call
    // carries none. The closures capture the locals of this test by reference, so the rows must
    // not outlive them.
    struct Row {
        const char* name;
        std::function<void()> run;
        std::vector<AdCall> calls;
        std::vector<std::string> lines;
    };
    const Ref<SceneObject> panel_ref(&panel), icon_ref(&icon);
    // Three kinds of index appear below. A 7 is the facade's SceneIndex, set before the row runs.
    // The large banners use fixed numbers, 1 for top left and 0 for top right, whatever SceneIndex
    // holds. The MoreApps icon operations pass on their own argument, here 4.
    const std::vector<Row> rows = {
        {"initializeAds", [&] { ads.initializeAds(); },
         calls({{"initialise", {}}, {"load_rewarded_video", 7}, {"hide_banner", {}}}), {"HideBanner"}},
        {"HideBanner", [&] { ads.HideBanner(); }, calls({{"hide_banner", {}}}), {"HideBanner"}},
        {"ShowSmartBanner", [&] { ads.ShowSmartBanner(); }, calls({{"hide_banner", {}}, {"show_banner", 7}}),
         {"ShowSmartBanner"}},
        {"ShowBigBannerTopLeft", [&] { ads.ShowBigBannerTopLeft(); }, calls({{"hide_banner", {}}, {"show_banner", 1}}),
         {"ShowBigBannerTopLeft"}},
        {"ShowBigBannerTopRight", [&] { ads.ShowBigBannerTopRight(); },
         calls({{"hide_banner", {}}, {"show_banner", 0}}), {"ShowBigBannerTopRight"}},
        {"ShowInterstitial", [&] { ads.ShowInterstitial(); }, calls({{"show_interstitial", 7}}), {"ShowInterstitial"}},
        {"ShowNativeAd", [&] { ads.ShowNativeAd(panel_ref); }, calls({{"show_native_ad", 7}}), {"ShowNativeAd"}},
        {"HideNativeAd", [&] { ads.HideNativeAd(); }, calls({{"hide_native_ad", 7}}), {"HideNativeAd"}},
        {"ShowAdIcon", [&] { ads.ShowAdIcon(icon_ref); }, calls({{"show_icon_ad", 7}}), {"ShowAdIcon"}},
        {"HideAdIcon", [&] { ads.HideAdIcon(icon_ref); }, calls({{"remove_icon_ad", 7}}), {"HideAdIcon"}},
        {"MoreAppsShowAdIcon", [&] { ads.MoreAppsShowAdIcon(icon_ref, 4); }, calls({{"show_icon_ad", 4}}),
         {"MoreAppsShowAdIcon"}},
        {"MoreAppsHideAdIcon", [&] { ads.MoreAppsHideAdIcon(icon_ref, 4); }, calls({{"remove_icon_ad", 4}}),
         {"MoreAppsHideAdIcon"}},
        {"ShowRewardedVideo", [&] { ads.ShowRewardedVideo(); }, calls({{"show_rewarded_video", 7}}),
         {"ShowRewardedVideo"}},
        // The load writes the show operation's text.
        {"LoadRewardedVideo", [&] { ads.LoadRewardedVideo(); }, calls({{"load_rewarded_video", 7}}),
         {"ShowRewardedVideo"}},
        {"IsRewardedVideoAvailable", [&] { EXPECT_FALSE(ads.IsRewardedVideoAvailable()); },
         calls({{"is_rewarded_video_ready", 7}}), {"IsRewardedVideoAvailable"}},
        // RateUs writes its line after opening the page, MoreApps before.
        {"RateUs", [&] { ads.RateUs(); }, calls({{"rate_us_address", {}}}), {"open url: " + rate, "RateUs"}},
        {"MoreApps", [&] { ads.MoreApps(); }, calls({{"more_games_address", {}}}), {"MoreApps", "open url: " + more}},
    };
    for (const Row& row : rows) {
        // Set again for each row, so that a row's expected 7 does not depend on what an earlier
        // operation left behind.
        ads.SceneIndex = 7;
        // Taking the calls also empties the record. This drops what start-up or the previous row
        // left, so the comparison below sees this row alone.
        w.take_calls();
        LogCapture log;
        row.run();
        // Kept in a variable because a second take would come back empty, and the failure message
        // needs the same list.
        const auto got = w.take_calls();
        EXPECT_EQ(got, row.calls) << row.name << ": got " << describe(got);
        EXPECT_EQ(log.lines(), row.lines) << row.name;
    }
    // The pages opened during the whole loop, in row order: RateUs stands before MoreApps in the
    // table. Moving those rows means changing this list, and it also shows that no other operation
    // opened a page.
    EXPECT_EQ(w.engine().platform().opened_urls, (std::vector<std::string>{rate, more}));
    // The banner the facade asked for.
    ads.SceneIndex = 3;
    // With SceneIndex at 3 the facade must report banner 3 after one frame. The house service gets
    // a further half second before its own banner is compared, so this part follows the request
    // through to the provider rather than stopping at the recorded call.
    ads.ShowSmartBanner();
    w.step();
    EXPECT_EQ(ads.banner_index(), 3);
    w.run_for(0.5);
    EXPECT_EQ(w.house().banner(), 3);
}

TEST(VantiroAdsFacade, StartingInitialisesTheServiceWithTheConsentOnRecord) {
    // Both stored values are tried, each in a fresh world: 0 must reach the house service as no
    // consent, 1 as consent.
    for (const int recorded : {0, 1}) {
        // The second argument false builds the world without a facade. The test needs that,
        // because the consent has to be in the store before a facade starts and initialises the
        // service.
        AdsWorld w(std::nullopt, false);
        w.engine().store().set_int("ConsentAd", recorded);
        LogCapture log;
        auto& ads = w.engine().create_object("Services").add_component<VantiroAds>();
        // Set after add_component and before the first step. The expected load of placement 2
        // therefore shows that initialisation waits for the step and does not happen while the
        // component is being added.
        ads.SceneIndex = 2;
        w.step();
        EXPECT_EQ(w.house().consent(), recorded == 1);
        // Initialise comes first, then the video load with the facade's index, then the banner
        // hide: the same sequence that a direct initializeAds call gives in the table above.
        EXPECT_EQ(w.take_calls(), calls({{"initialise", {}}, {"load_rewarded_video", 2}, {"hide_banner", {}}}));
        w.step();  // the service's answer arrives at the next frame
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"VantiroAds: initialising the advert service", "HideBanner",
                                                          "Native Callabcks onInitializationSucceeded"}));
    }
}

TEST(VantiroAdsFacade, NotificationsArriveAsOperationsAndEachWritesItsLine) {
    AdsWorld w;
    // Each pair is a notification name and the complete line it must write. Most lines carry a
    // common prefix, but onRewardedVideoCompleted writes its bare name, so the expected text
    // cannot be built from the name by one rule.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"onInterstitialAdShown", "Native Callabcks onInterstitialAdShown"},
        {"onInterstitialAdClicked", "Native Callabcks onInterstitialAdClicked"},
        {"onVideoAdShown", "Native Callabcks onVideoAdShown"},
        {"onVideoAdClicked", "Native Callabcks onVideoAdClicked"},
        {"onRewardedVideoAdShown", "Native Callabcks onRewardedVideoAdShown"},
        {"onRewardedVideoAdCompleted", "Native Callabcks onRewardedVideoAdCompleted"},
        {"onRewardedVideoAdClick", "Native Callabcks onRewardedVideoAdClick"},
        {"onPopupAdShown", "Native Callabcks onPopupAdShown"},
        {"onNativeAdLoaded", "Native Callabcks onNativeAdLoaded"},
        {"onNativeAdFailedToLoad", "Native Callabcks onNativeAdFailedToLoad"},
        {"onRewardedVideoCompleted", "onRewardedVideoCompleted"},
        {"onInitializationSucceeded", "Native Callabcks onInitializationSucceeded"},
    };
    for (const auto& [notification, line] : rows) {
        // A new capture for each notification, so that the line of the previous one is not counted
        // again.
        LogCapture log;
        w.ads().raise(notification);
        EXPECT_TRUE(log.lines().empty()) << "delivered at the next frame, not inside raise()";
        // The step delivers what raise() queued. Exactly one line may follow, which also means
        // that the world's own start-up messages must be over before this loop begins.
        w.step();
        EXPECT_EQ(log.lines(), std::vector<std::string>{line}) << notification;
    }
}

// The reward wheel's two buttons come back after a completed video when the
// wheel asked for it, and only then.
TEST(VantiroAdsFacade, ACompletedRewardedVideoBringsBackTheButtonsTheWheelAskedFor) {
    // The first pair is what the wheel asked for, the second which buttons must be usable
    // afterwards. The rows cover all four combinations, so a mix-up between the two flags would
    // show in the rows where just one is set.
    struct Row {
        bool coins, turn;
        bool coins_back, turn_back;
    };
    for (const Row r : {Row{false, false, false, false}, Row{true, false, true, false}, Row{false, true, false, true},
                        Row{true, true, true, true}}) {
        // A fresh world for each row gives new buttons and a new wheel. The two RewardWheel flags
        // are static and outlive the world, which is why they are assigned in every row.
        AdsWorld w;
        SceneObject& wheel = w.engine().create_object("Wheel");
        auto& coins = w.engine().create_object("Coins", &wheel).add_component<Button>();
        auto& turn = w.engine().create_object("Turn", &wheel).add_component<Button>();
        // Both buttons start unusable, so a button found interactable after the step was switched
        // on by the completion.
        coins.interactable = turn.interactable = false;
        auto& video = wheel.add_component<RewardedVideo>();
        // The handler reaches the buttons through these two references on the RewardedVideo
        // component, so they must be filled before the notification is raised.
        video.ExchnageCoinsButton = Ref<Button>(&coins);
        video.FreeTurnButton = Ref<Button>(&turn);
        // The scene's RewardedVideo counts even on a hidden object.
        wheel.set_active(false);
        RewardWheel::coinExchange = r.coins;
        RewardWheel::freeTurn = r.turn;
        LogCapture log;
        w.ads().raise("onRewardedVideoAdCompleted");
        w.step();
        EXPECT_EQ(coins.interactable, r.coins_back);
        EXPECT_EQ(turn.interactable, r.turn_back);
        // The plain line comes first, then the coin button's, then the turn button's. With both
        // flags set that makes three lines in this order; with neither set the plain line stands
        // alone.
        std::vector<std::string> expected = {"Native Callabcks onRewardedVideoAdCompleted"};
        if (r.coins_back) expected.push_back("Native Callabcks onRewardedVideoAdCompleted ExchnageCoinsButton Active");
        if (r.turn_back) expected.push_back("Native Callabcks onRewardedVideoAdCompleted FreeTurnButton Active");
        EXPECT_EQ(log.lines(), expected);
    }
    // No RewardedVideo in the scene: just the line, whatever the wheel asked.
    AdsWorld w;
    // Both flags are set on purpose: with no component in the scene to hold the buttons, even a
    // full request must add no line about a button and cause no failure.
    RewardWheel::coinExchange = RewardWheel::freeTurn = true;
    LogCapture log;
    w.ads().raise("onRewardedVideoAdCompleted");
    w.step();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Native Callabcks onRewardedVideoAdCompleted"});
    // The flags are static, so leaving them set would carry the request over into later tests of
    // the same process.
    RewardWheel::reset();
}

// A scene file of the test's own: a facade on "Services", then `extra` objects.
void write_scene(const fs::path& assets, const std::string& name, const std::string& extra, bool facade_on_root = true) {
    const std::string facade = facade_on_root
                                   ? R"({"name": "Services", "components": [{"type": "VantiroAds", "SceneIndex": 0}]})"
                                   : R"({"name": "Holder", "children": [{"name": "Services", "components": [{"type": "VantiroAds"}]}]})";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be loaded as soon as the function returns. The scenes folder must exist already,
    // since opening a file does not create folders.
    std::ofstream(assets / "scenes" / (name + ".json")) << R"({"objects": [)" << facade << extra << "]}";
}

TEST(VantiroAdsFacade, TheFirstFacadeStaysAcrossSceneLoadsAndTheNextScenesOwnRemovesItself) {
    // The third argument names the scenes of this world. Their files are written below, before the
    // first load_now asks for them.
    AdsWorld w(std::nullopt, false, {"First", "Second"});
    write_scene(w.assets(), "First", R"(, {"name": "Loading", "components": [{"type": "LoadingAd", "BigBannerPostion": "TopRight"}]})");
    write_scene(w.assets(), "Second", R"(, {"name": "Banner", "components": [{"type": "ShowbannerAd", "sceneIndex": 6}]})");

    w.engine().scenes().load_now("First");
    w.step();
    VantiroAds* first = VantiroAds::Instance();
    ASSERT_NE(first, nullptr);
    // A marker that neither scene file contains. If the index is 6 later, the second scene's
    // ShowbannerAd wrote it; 9 would mean that nothing did, and 0 is the value on the second
    // scene's own facade.
    first->SceneIndex = 9;
    // Drops the first facade's initialisation and the loading screen's banner, so that the list
    // checked below holds the change of scene and nothing earlier.
    w.take_calls();

    LogCapture log;
    w.engine().scenes().load_now("Second");
    w.step(2);
    // The same facade, its index set by the new scene's placement; the
    // second scene's facade is gone, and only one initialisation happened.
    EXPECT_EQ(VantiroAds::Instance(), first);
    // One facade in the whole engine: the one carried over. The copy placed in the second scene
    // must be gone by the end of the two steps.
    EXPECT_EQ(w.engine().find_objects_of_type<VantiroAds>(true).size(), 1u);
    EXPECT_EQ(first->SceneIndex, 6);
    // The loading screen went with its scene and took its banner down, then
    // the new scene put up its own.
    EXPECT_EQ(w.take_calls(), calls({{"hide_banner", {}}, {"hide_banner", {}}, {"hide_banner", {}}, {"show_banner", 6}}));
    EXPECT_EQ(log.count("VantiroAds: initialising the advert service"), 0u);
    EXPECT_EQ(first->banner_index(), 6);
}

TEST(VantiroAdsFacade, AFacadeThatGoesWithItsSceneIsFoundAgainInTheNext) {
    // The counterpart of the test above: there a facade on a root object survives the load, here
    // one on a child object does not.
    AdsWorld w(std::nullopt, false, {"First", "Second"});
    // Not on a root object: it lives and dies with its scene.
    write_scene(w.assets(), "First", "", false);
    write_scene(w.assets(), "Second", "", false);
    w.engine().scenes().load_now("First");
    w.step();
    VantiroAds* first = VantiroAds::Instance();
    ASSERT_NE(first, nullptr);
    w.engine().scenes().load_now("Second");
    w.step();
    VantiroAds* second = VantiroAds::Instance();
    ASSERT_NE(second, nullptr);
    // The old pointer is compared but never dereferenced, because the component it pointed to went
    // with the first scene.
    EXPECT_NE(second, first);
    EXPECT_EQ(w.engine().find_objects_of_type<VantiroAds>(true).size(), 1u);
    // The new facade is where the service's notifications go.
    EXPECT_EQ(w.ads().receiver(), second);

    // With the handle emptied, Instance looks it up again.
    VantiroAds::_instance.reset();
    EXPECT_EQ(VantiroAds::Instance(), second);
}

TEST(VantiroAdsFacade, AFailingServiceCostsOneErrorLinePerOperationAndOnlyTheReadinessAskLetsItThrough) {
    AdsWorld w;
    // The provider is exchanged after the world has been built, so the facade is already in place
    // and the failures belong to the operations run below.
    w.ads().set_provider(std::make_unique<ish::testing::FailingAdProvider>("the advert service is down"));
    VantiroAds& ads = w.facade();
    const Ref<SceneObject> icon(&w.engine().create_object("Icon"));
    // IsRewardedVideoAvailable is missing from this list because it lets the exception through; it
    // has its own check after the loop.
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"initializeAds", [&] { ads.initializeAds(); }},
        {"HideBanner", [&] { ads.HideBanner(); }},
        {"ShowSmartBanner", [&] { ads.ShowSmartBanner(); }},
        {"ShowBigBannerTopLeft", [&] { ads.ShowBigBannerTopLeft(); }},
        {"ShowBigBannerTopRight", [&] { ads.ShowBigBannerTopRight(); }},
        {"ShowInterstitial", [&] { ads.ShowInterstitial(); }},
        {"ShowNativeAd", [&] { ads.ShowNativeAd(icon); }},
        {"HideNativeAd", [&] { ads.HideNativeAd(); }},
        {"ShowAdIcon", [&] { ads.ShowAdIcon(icon); }},
        {"HideAdIcon", [&] { ads.HideAdIcon(icon); }},
        {"MoreAppsShowAdIcon", [&] { ads.MoreAppsShowAdIcon(icon, 1); }},
        {"MoreAppsHideAdIcon", [&] { ads.MoreAppsHideAdIcon(icon, 1); }},
        {"ShowRewardedVideo", [&] { ads.ShowRewardedVideo(); }},
        {"LoadRewardedVideo", [&] { ads.LoadRewardedVideo(); }},
        {"RateUs", [&] { ads.RateUs(); }},
        {"MoreApps", [&] { ads.MoreApps(); }},
    };
    for (const auto& [name, run] : ops) {
        LogCapture log;
        EXPECT_NO_THROW(run()) << name;
        // For HideBanner the whole log must be "VantiroAds: HideBanner failed: the advert service
        // is down". The usual line must be absent, and operations that normally make several
        // service calls, such as initializeAds, still write one error under their own name.
        EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("VantiroAds: ") + name +
                                                        " failed: the advert service is down"})
            << name;
    }
    // The caller needs an answer here, and the provider's exception reaches it as a
    // std::runtime_error. The cast to void marks the result as deliberately unused.
    EXPECT_THROW((void)ads.IsRewardedVideoAvailable(), std::runtime_error);
    // RateUs and MoreApps first ask the service for an address. When that request fails there is
    // nothing to open, so no page may have been opened.
    EXPECT_TRUE(w.engine().platform().opened_urls.empty());
}

}  // namespace
