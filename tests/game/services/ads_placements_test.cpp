// The placement components: what each asks of the facade when its object is
// enabled, disabled and destroyed; the icon's refresh cycle; two panels in
// turn; the rewarded-video selection; the mini games' interstitial sequence
// and the delayed interstitial.
#include "AdsWorld.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/services/BackToMainMenuAd.h"
#include "game/services/LoadingAd.h"
#include "game/services/MiniGamesAds.h"
#include "game/services/PanelAds.h"
#include "game/services/PopUp.h"
#include "game/services/PrivacyPolicyAd.h"
#include "game/services/RewardedVideo.h"
#include "game/services/SelectionSceneAds.h"
#include "game/services/ShowInterstitialAd.h"
#include "game/services/ShowSmartBanner.h"
#include "game/services/ShowbannerAd.h"
#include "game/services/VantiroIconAd.h"
#include "game/services/VantiroNativeAd.h"
#include "kits/rewardwheel/RewardWheel.h"

#include <cmath>
#include <functional>

using namespace ish;
using namespace ads_test;

namespace {

// What one phase of an object's life must produce, in order. An empty Step is a real expectation,
// not a skipped check: the phase must make no service call and write no line.
struct Step {
    std::vector<AdCall> calls;
    std::vector<std::string> lines;
};

// One component with its surroundings and the results expected in three phases. `add` also sets
// the component's fields, which have to be in place before the object is switched on.
struct Row {
    const char* name;
    // Adds the component to the (inactive) object.
    std::function<void(SceneObject&)> add;
    bool with_icon;    // the scene has an advert icon (index 3 is the facade's SceneIndex)
    // PanelAds behaves differently beside a native advert: its row below expects the interstitial
    // alone on opening, without the large banner.
    bool with_native;  // the scene shows a native advert
    // The phases run in this order on the same object, so a later one starts from what the earlier
    // one left. PanelAds, for example, brings the icon back when disabled and so has it to remove
    // again when destroyed.
    Step enabled, disabled, destroyed;
};

// Each row: the object is switched on, off, then destroyed (while off, so
// only the destroy hook runs). The facade's SceneIndex is 3 throughout,
// unless the component sets it.
TEST(AdPlacements, EachComponentAsksForItsAdvertsWhenEnabledDisabledAndDestroyed) {
    // The calls that recur in the table. The 3 in them is the facade's SceneIndex, so a row with
    // another number either sets the index itself or uses a fixed placement.
    const AdCall hide{"hide_banner", {}};
    const AdCall standard{"show_banner", 3};
    const AdCall icon_off{"remove_icon_ad", 3};
    const AdCall icon_on{"show_icon_ad", 3};
    const std::vector<std::string> icon_off_lines = {"HideAdIcon", "VantiroIconAdOnDisable"};
    // ShowbannerAd hides twice because it calls HideBanner and then ShowSmartBanner, which hides
    // before it shows. ShowInterstitialAd expects nothing, since enabling it just copies its
    // index. LoadingAd takes its banner down when destroyed, not when disabled. RewardedVideo asks
    // for placement 1 whatever the SceneIndex is, and writes no line.
    const std::vector<Row> rows = {
        {"ShowInterstitialAd", [](SceneObject& o) { o.add_component<ShowInterstitialAd>().sceneIndex = 3; }, true, false,
         {}, {}, {}},
        {"ShowbannerAd", [](SceneObject& o) { o.add_component<ShowbannerAd>().sceneIndex = 5; }, true, false,
         {{hide, hide, {"show_banner", 5}}, {"HideBanner", "ShowSmartBanner"}}, {}, {}},
        {"ShowSmartBanner", [](SceneObject& o) { o.add_component<ShowSmartBanner>(); }, true, false,
         {{hide, standard}, {"ShowSmartBanner"}}, {}, {}},
        {"BackToMainMenuAd", [](SceneObject& o) { o.add_component<BackToMainMenuAd>(); }, true, false,
         {{hide, standard}, {"ShowSmartBanner"}}, {}, {}},
        {"SelectionSceneAds", [](SceneObject& o) { o.add_component<SelectionSceneAds>(); }, true, false,
         {{{"show_interstitial", 3}, hide, standard}, {"ShowInterstitial", "ShowSmartBanner"}}, {}, {}},
        {"LoadingAd top right",
         [](SceneObject& o) { o.add_component<LoadingAd>().BigBannerPostion = BannerPostion::TopRight; }, true, false,
         {{hide, {"show_banner", 0}, icon_off}, {"ShowBigBannerTopRight", "HideAdIcon", "VantiroIconAdOnDisable"}},
         {},
         {{hide}, {"HideBanner"}}},
        {"LoadingAd top left, no icon", [](SceneObject& o) { o.add_component<LoadingAd>(); }, false, false,
         {{hide, {"show_banner", 1}}, {"ShowBigBannerTopLeft"}}, {}, {{hide}, {"HideBanner"}}},
        {"PanelAds",
         [](SceneObject& o) { o.add_component<PanelAds>(); }, true, false,
         {{icon_off, hide, {"show_banner", 1}, {"show_interstitial", 3}},
          {"HideAdIcon", "VantiroIconAdOnDisable", "ShowBigBannerTopLeft", "ShowInterstitial"}},
         {{hide, standard, icon_on}, {"ShowSmartBanner", "ShowAdIcon", "VantiroIconAd OnEnable", "OnDisable In PanelAds"}},
         {{icon_off}, {"HideAdIcon", "VantiroIconAdOnDisable", "OnDestroy In PanelAds"}}},
        {"PanelAds beside a native advert",
         [](SceneObject& o) { o.add_component<PanelAds>().BigBannerPostion = BannerPostion::TopRight; }, false, true,
         {{{"show_interstitial", 3}}, {"ShowInterstitial"}},
         {{hide, standard}, {"ShowSmartBanner", "OnDisable In PanelAds"}},
         {{}, {"OnDestroy In PanelAds"}}},
        {"VantiroIconAd", [](SceneObject& o) { o.add_component<VantiroIconAd>(); }, false, false,
         {{icon_on}, {"ShowAdIcon", "VantiroIconAd OnEnable"}}, {{icon_off}, icon_off_lines}, {}},
        {"VantiroNativeAd", [](SceneObject& o) { o.add_component<VantiroNativeAd>(); }, false, false,
         {{{"show_native_ad", 3}}, {"ShowNativeAd", "VantiroNativeAd OnEnable"}},
         {{{"hide_native_ad", 3}}, {"HideNativeAd", "VantiroNativeAd OnDisable"}}, {}},
        {"PrivacyPolicyAd", [](SceneObject& o) { o.add_component<PrivacyPolicyAd>(); }, true, false,
         {{hide, icon_off}, {"HideBanner", "HideAdIcon", "VantiroIconAdOnDisable"}},
         {{hide, standard, icon_on}, {"ShowSmartBanner", "ShowAdIcon", "VantiroIconAd OnEnable"}}, {}},
        {"RewardedVideo", [](SceneObject& o) { o.add_component<RewardedVideo>(); }, true, false,
         {{{"load_rewarded_video", 1}}, {}}, {}, {}},
    };
    for (const Row& row : rows) {
        // A world for each row, so that an icon, a native advert or a changed SceneIndex cannot
        // reach the next one.
        AdsWorld w;
        w.facade().SceneIndex = 3;
        if (row.with_icon) w.engine().create_object("AdIcon").add_component<VantiroIconAd>();
        if (row.with_native) w.engine().create_object("NativeAd").add_component<VantiroNativeAd>();
        SceneObject& o = w.engine().create_object(row.name);
        // Switched off before the component is added, so that its enable hook waits for the
        // set_active(true) below, where the calls and the log are being watched.
        o.set_active(false);
        row.add(o);
        // Lets the icon and the native advert settle; the next line then drops the calls they made
        // on appearing, which would otherwise be counted against the component under test.
        w.step();
        w.take_calls();
        // Taking the calls empties the record, so each phase is compared with its own calls alone.
        // The log needs no such step because every phase opens its own capture.
        auto check = [&](const char* when, const Step& expected) {
            const auto got = w.take_calls();
            EXPECT_EQ(got, expected.calls) << row.name << " " << when << ": got " << describe(got);
        };
        {
            LogCapture log;
            // No step follows before the check, so the calls must be made inside set_active
            // itself. Work put off to a later frame would fail here.
            o.set_active(true);
            check("enabled", row.enabled);
            EXPECT_EQ(log.lines(), row.enabled.lines) << row.name << " enabled";
        }
        {
            LogCapture log;
            o.set_active(false);
            check("disabled", row.disabled);
            EXPECT_EQ(log.lines(), row.disabled.lines) << row.name << " disabled";
        }
        {
            LogCapture log;
            // The result is read after a step, which gives the engine a frame to carry out the
            // destruction and run the hook.
            w.engine().destroy(o);
            w.step();
            check("destroyed", row.destroyed);
            EXPECT_EQ(log.lines(), row.destroyed.lines) << row.name << " destroyed";
        }
    }
}

TEST(AdPlacements, APlacementIndexIsCopiedWhenTheComponentIsEnabledAndPlacementsNeedAFacade) {
    AdsWorld w;
    SceneObject& o = w.engine().create_object("Interstitials");
    o.set_active(false);
    // The index stays on the component until the object is enabled. Then the facade's SceneIndex
    // becomes 8 without any service call, and a later ShowInterstitial on the facade uses it.
    o.add_component<ShowInterstitialAd>().sceneIndex = 8;
    o.set_active(true);
    EXPECT_EQ(w.facade().SceneIndex, 8);
    EXPECT_TRUE(w.take_calls().empty());
    w.facade().ShowInterstitial();
    EXPECT_EQ(w.take_calls(), calls({{"show_interstitial", 8}}));

    // Without a facade the request stops where it is, with one line.
    AdsWorld bare(std::nullopt, false);
    LogCapture log;
    SceneObject& banner = bare.engine().create_object("Banner");
    banner.set_active(false);
    banner.add_component<ShowSmartBanner>();
    banner.set_active(true);
    EXPECT_TRUE(log.contains_substring("VantiroAds instance")) << "the missing facade is named";
    EXPECT_TRUE(bare.take_calls().empty());
    // The icon and the native advert check and go on without one.
    SceneObject& icon = bare.engine().create_object("Icon");
    icon.set_active(false);
    icon.add_component<VantiroIconAd>();
    // Removes the banner's message about the missing facade, so that the icon's log can be
    // compared exactly: its own line, and neither "ShowAdIcon" nor a complaint.
    log.clear();
    icon.set_active(true);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"VantiroIconAd OnEnable"});
}

// Times (game time) at which the icon of `icon` was removed and shown.
struct IconTimes {
    std::vector<double> removed, shown;
};

// Steps frame by frame and notes the game time of each icon call, read after the step that made
// it. It consumes all calls recorded on the way, so a caller cannot look for other operations
// afterwards.
IconTimes run_and_watch(AdsWorld& w, double seconds) {
    IconTimes t;
    // The limit is in real time because some callers stop the game clock, and a limit in game time
    // would then never be reached. The small subtraction keeps rounding in the summed frame times
    // from adding one more step.
    const double until = w.engine().clock.real_time + seconds - 1e-9;
    while (w.engine().clock.real_time < until) {
        w.step();
        for (const AdCall& c : w.take_calls()) {
            if (c.operation == "remove_icon_ad") t.removed.push_back(w.engine().clock.time);
            if (c.operation == "show_icon_ad") t.shown.push_back(w.engine().clock.time);
        }
    }
    return t;
}

TEST(VantiroIconAdCycle, TheIconIsRemovedForHalfASecondEveryEightSecondsWhileItsObjectIsOn) {
    AdsWorld w;
    SceneObject& icon = w.engine().create_object("AdIcon");
    icon.set_active(false);
    auto& component = icon.add_component<VantiroIconAd>();
    // Read before the object is switched on, so the times below count from the moment the icon
    // first appears.
    const double start = w.engine().clock.time;
    icon.set_active(true);
    EXPECT_EQ(w.take_calls(), calls({{"show_icon_ad", 0}}));

    // The length is chosen to end between two events: the third removal is due at 25 and the
    // icon's return at 25.5. That gives three removals but two returns, and leaves the icon down
    // for the checks that follow.
    const IconTimes t = run_and_watch(w, 25.2);
    // 8 s up, 0.5 s down, and again: removed at 8, 16.5, 25; shown at 8.5, 17.
    const std::vector<double> removed = {8.0, 16.5, 25.0};
    const std::vector<double> shown = {8.5, 17.0};
    // Asserted rather than expected, because the loops below index into both lists and must not
    // run past a shorter one.
    ASSERT_EQ(t.removed.size(), removed.size());
    ASSERT_EQ(t.shown.size(), shown.size());
    // A wait can end no earlier than the frame that passes its time, so a difference of one frame
    // is accepted, with one per cent more for rounding.
    for (std::size_t i = 0; i < removed.size(); ++i) EXPECT_NEAR(t.removed[i] - start, removed[i], kFrame * 1.01) << i;
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(t.shown[i] - start, shown[i], kFrame * 1.01) << i;
    EXPECT_EQ(component.routine_count(), 1u);

    // Game time: the cycle stands while the clock is stopped.
    w.engine().clock.time_scale = 0.0;
    // The icon is down at this point and due back in about 0.3 seconds. Ten real seconds without a
    // return show that the wait follows game time.
    EXPECT_TRUE(run_and_watch(w, 10.0).shown.empty());
    w.engine().clock.time_scale = 1.0;

    // Off: removed once, and the cycle is over.
    icon.set_active(false);
    // The removal is sent although the icon is already down in this part of its cycle: switching
    // the object off does not look at the phase it is in.
    EXPECT_EQ(w.take_calls(), calls({{"remove_icon_ad", 0}}));
    EXPECT_EQ(component.routine_count(), 0u);
    // Twenty seconds would hold two full cycles of 8.5, so a routine still running would be
    // noticed.
    const IconTimes after = run_and_watch(w, 20.0);
    EXPECT_TRUE(after.removed.empty());
    EXPECT_TRUE(after.shown.empty());
}

TEST(VantiroIconAdCycle, PanelsOpenedAndClosedInTurnNeverLeaveTheIconTwoCycles) {
    AdsWorld w;
    auto& icon = w.engine().create_object("AdIcon").add_component<VantiroIconAd>();
    SceneObject& first = w.engine().create_object("First panel");
    SceneObject& second = w.engine().create_object("Second panel");
    // The panels are switched off before PanelAds is added, so that neither opens before the test
    // opens it.
    for (SceneObject* p : {&first, &second}) {
        p->set_active(false);
        p->add_component<PanelAds>();
    }
    w.step();
    w.take_calls();
    // Each panel, as it opens, takes the icon down, puts up a large banner
    // and asks for an interstitial.
    const auto panel_opens = calls({{"remove_icon_ad", 0}, {"hide_banner", {}}, {"show_banner", 1}, {"show_interstitial", 0}});
    first.set_active(true);
    EXPECT_EQ(w.take_calls(), panel_opens);
    // The second panel opens over the first and sends the same four calls, the icon's removal
    // included, even though the icon is already down.
    second.set_active(true);
    EXPECT_EQ(w.take_calls(), panel_opens);
    // Both panels are open, and no routine may be left that would put the icon back on top of
    // them.
    EXPECT_EQ(icon.routine_count(), 0u);
    // Closing them brings back the standard banner and the icon, each time.
    const auto panel_closes = calls({{"hide_banner", {}}, {"show_banner", 0}, {"show_icon_ad", 0}});
    // The second panel is still open here, yet closing the first already restores the standard
    // banner and the icon. The second close then shows an icon that is up already, which is the
    // case where a second cycle could be started.
    first.set_active(false);
    EXPECT_EQ(w.take_calls(), panel_closes);
    second.set_active(false);
    EXPECT_EQ(w.take_calls(), panel_closes);
    EXPECT_EQ(icon.routine_count(), 1u);
    // In nine seconds one cycle gives a removal at about 8 and a return at about 8.5. Two cycles
    // side by side would give two of each.
    const IconTimes t = run_and_watch(w, 9.0);
    EXPECT_EQ(t.removed.size(), 1u);
    EXPECT_EQ(t.shown.size(), 1u);
    EXPECT_EQ(w.facade().banner_index(), 0);
}

// Placements 0 and 1 load in a second, so whether a video is ready is the
// test's choice.
const char* kSlowVideos = R"({"house": {"placements": {"0": {"latency": 1}, "1": {"latency": 1}}}})";

TEST(RewardedVideoSelection, PrefersPlacementOneFallsBackToZeroAndLoadsWhatIsMissing) {
    // The first two fields say which placements hold a loaded video beforehand. `calls` is the
    // full sequence of questions, loads and shows, `shown` the placement that plays, if one does,
    // and `reward_no` the value of RewardNo afterwards.
    struct Case {
        bool ready1, ready0;
        std::vector<AdCall> calls;
        std::optional<int> shown;
        int reward_no;
    };
    const AdCall ask1{"is_rewarded_video_ready", 1}, ask0{"is_rewarded_video_ready", 0};
    // The sequences show two stages. First, placement 1 is asked about and loaded if missing;
    // placement 0 gets that check only when 1 is ready, so one press asks for at most one load.
    // Then 1 is asked again and shown if ready, otherwise 0 is tried. With {false, true} that
    // gives ask 1, load 1, ask 1, ask 0, show 0.
    const std::vector<Case> cases = {
        {true, true, {ask1, ask0, ask1, {"show_rewarded_video", 1}}, 1, 1},
        {true, false, {ask1, ask0, {"load_rewarded_video", 0}, ask1, {"show_rewarded_video", 1}}, 1, 1},
        {false, true, {ask1, {"load_rewarded_video", 1}, ask1, ask0, {"show_rewarded_video", 0}}, 0, 0},
        // Nothing to show: the load is asked for and RewardNo stays as it was.
        {false, false, {ask1, {"load_rewarded_video", 1}, ask1, ask0}, std::nullopt, 7},
    };
    for (const Case& c : cases) {
        // No facade: its start would load placement 0 (its SceneIndex).
        AdsWorld w(kSlowVideos, false);
        SceneObject& wheel = w.engine().create_object("Wheel");
        // Kept switched off for the whole case, so that the component's enable hook does not load
        // placement 1 and spoil the cases where it must be missing.
        wheel.set_active(false);
        auto& video = wheel.add_component<RewardedVideo>();
        // Loaded through the service directly. The 1.1 seconds that follow are just longer than
        // the one-second latency set for both placements, so whatever was asked for here is ready.
        if (c.ready1) w.ads().load_rewarded_video(1);
        if (c.ready0) w.ads().load_rewarded_video(0);
        w.run_for(1.1);
        // RewardNo is static and keeps its value between cases. Starting from 7, which is neither
        // placement, makes "left unchanged" distinguishable from a 0 or a 1.
        RewardedVideo::RewardNo = 7;
        w.take_calls();
        video.OnShowRewardedVideo();
        const auto got = w.take_calls();
        EXPECT_EQ(got, c.calls) << c.ready1 << c.ready0 << ": got " << describe(got);
        EXPECT_EQ(RewardedVideo::RewardNo, c.reward_no) << c.ready1 << c.ready0;
        // This asks just whether a video is playing; which placement it came from is settled by
        // the recorded calls and RewardNo.
        EXPECT_EQ(w.house().rewarded_video_playing(), c.shown.has_value());
    }
}

TEST(RewardedVideoSelection, AVideoShownFromTheWheelCompletesAndBringsItsButtonBack) {
    // This world has a facade, unlike the selection test above, because the completion has to come
    // back through it to reach the button.
    AdsWorld w;
    SceneObject& wheel = w.engine().create_object("Wheel");
    wheel.set_active(false);
    auto& coins = w.engine().create_object("Exchange", &wheel).add_component<Button>();
    coins.interactable = false;
    auto& video = wheel.add_component<RewardedVideo>();
    video.ExchnageCoinsButton = Ref<Button>(&coins);
    wheel.set_active(true);  // asks for placement 1
    w.run_for(1.5);          // the project's ads.json: placement 1 is ready after a second
    // Set before the video is shown, since the completion handler looks at this flag to decide
    // whether the coin button comes back.
    RewardWheel::coinExchange = true;
    LogCapture log;
    video.OnShowRewardedVideo();
    EXPECT_EQ(RewardedVideo::RewardNo, 1);
    // Long enough for the video to finish and its notifications to arrive. Two are expected,
    // onRewardedVideoAdCompleted and onRewardedVideoCompleted; the button's line belongs to the
    // first.
    w.run_for(5.2);
    EXPECT_TRUE(coins.interactable);
    EXPECT_TRUE(log.contains("Native Callabcks onRewardedVideoAdCompleted ExchnageCoinsButton Active"));
    EXPECT_TRUE(log.contains("onRewardedVideoCompleted"));
    // Clears the static request, which would otherwise still stand in the next test that completes
    // a video.
    RewardWheel::reset();
}

TEST(MiniGamesAds, TheLoadingPanelCoversTheMiniGameWhileTheInterstitialIsAskedFor) {
    AdsWorld w;
    SceneObject& canvas_object = w.engine().create_object("MiniGameAds");
    auto& canvas = canvas_object.add_component<Canvas>();
    SceneObject& loading = w.engine().create_object("LoadingPanel", &canvas_object);
    auto& ads = canvas_object.add_component<MiniGamesAds>();
    ads.loadingPanal = Ref<SceneObject>(&loading);
    // The first step puts the component in its resting state: the canvas behind everything at
    // order -1 and the loading panel hidden, although the panel was created active.
    w.step();
    EXPECT_EQ(canvas.sorting_order, -1);
    EXPECT_FALSE(loading.active_self());
    w.take_calls();

    ads.ShowInterstitial();
    // Checked without a step: the panel must cover the game from the moment of the request, not
    // from the next frame.
    EXPECT_TRUE(loading.active_self());
    EXPECT_EQ(canvas.sorting_order, 100);
    // The request is expected at about 2.5 seconds. Nothing may have been asked at 2.45, and at
    // 2.55 there must be exactly one interstitial with the facade's index 0.
    w.run_for(2.45);
    EXPECT_TRUE(w.take_calls().empty());
    w.run_for(0.1);
    EXPECT_EQ(w.take_calls(), calls({{"show_interstitial", 0}}));
    // The cover stays up after the request. By 3.05 seconds in all it must be gone, with the
    // canvas back at -1, so the sequence lasts about three seconds.
    EXPECT_EQ(canvas.sorting_order, 100);
    w.run_for(0.5);
    EXPECT_EQ(canvas.sorting_order, -1);
    EXPECT_FALSE(loading.active_self());

    // Game time: with the clock stopped the sequence waits.
    ads.ShowInterstitial();
    w.engine().clock.time_scale = 0.0;
    w.run_for(5.0);
    EXPECT_TRUE(w.take_calls().empty());
    EXPECT_TRUE(loading.active_self());
}

TEST(ShowInterstitialAdDelay, DelayShowAdsWaitsThreeSecondsOfRealTime) {
    AdsWorld w;
    SceneObject& o = w.engine().create_object("Result");
    o.set_active(false);
    auto& placement = o.add_component<ShowInterstitialAd>();
    placement.sceneIndex = 4;
    // Enabling copies index 4 to the facade. That copy is why the interstitial at the end of the
    // test carries 4.
    o.set_active(true);
    w.step();
    w.take_calls();
    EXPECT_EQ(placement.routine_count(), 0u) << "it never starts the routine itself";
    w.engine().clock.time_scale = 0.0;  // a result dialog has stopped the game
    // The routine is started by its name through the engine. The assertion stops the test if the
    // name is not found, since the silence checked next would otherwise prove nothing.
    ASSERT_TRUE(w.engine().call(placement, "DelayShowAds"));
    // With game time standing still, a wait in game time would never end. No request at 2.9
    // seconds and one at 3.1 place the delay at three seconds of real time.
    w.run_for(2.9);
    EXPECT_TRUE(w.take_calls().empty());
    w.run_for(0.2);
    EXPECT_EQ(w.take_calls(), calls({{"show_interstitial", 4}}));
}

TEST(PopUp, ShowsItsPanelWithItsText) {
    AdsWorld w;
    SceneObject& panel = w.engine().create_object("Panel");
    panel.set_active(false);
    auto& text = w.engine().create_object("Message").add_component<Text>();
    SceneObject& o = w.engine().create_object("PopUp");
    // Held back until the panel, the text object and the message are assigned, because the
    // component uses them when its object is switched on.
    o.set_active(false);
    auto& popup = o.add_component<PopUp>();
    popup.pop_up_panel = Ref<SceneObject>(&panel);
    popup.pop_up_text = Ref<Text>(&text);
    popup.text_to_show = "Not enough coins";
    o.set_active(true);
    // Read straight after set_active with no step between, so both the panel and its text must be
    // ready in the same frame.
    EXPECT_TRUE(panel.active_self());
    EXPECT_EQ(text.text, "Not enough coins");
    // The pop-up is not an advert placement: showing it must not reach the advert service.
    EXPECT_TRUE(w.take_calls().empty());
}

}  // namespace
