// The advert service and its built-in house adverts: what each request puts
// on screen and when (latency on real time, fill, failures), the closable
// interstitial that takes every press, the rewarded video's countdown and
// notifications, adverts drawn inside the object given, the record of calls,
// the delivery of notifications on the main thread, and ads.json problems.
#include "engine/ads/AdService.h"
#include "engine/ads/HouseAds.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace ish;
using ish::testing::TempDir;

namespace {

// The tests advance time only in whole frames of this length, about 0.0167 s, so they check a
// little before and a little after a limit, such as 1.4 s and 1.6 s for a latency of 1.5 s, never
// exactly on it.
constexpr double kFrame = 1.0 / 60.0;

// Receives the service's notifications, as the game's facade would.
class NotificationLog : public Component {
public:
    // Method names in the order they were delivered. It grows for the life of the world, so a test
    // either compares the whole list or clears it first.
    std::vector<std::string> got;
// The # operator turns the method's own name into the string it records, so the two cannot drift
// apart.
#define NOTE(name) \
    void name() { got.push_back(#name); }
    NOTE(onInterstitialAdShown)
    NOTE(onInterstitialAdClicked)
    NOTE(onVideoAdShown)
    NOTE(onVideoAdClicked)
    NOTE(onRewardedVideoAdShown)
    NOTE(onRewardedVideoAdCompleted)
    NOTE(onRewardedVideoAdClick)
    NOTE(onNativeAdLoaded)
    NOTE(onNativeAdFailedToLoad)
    NOTE(onRewardedVideoCompleted)
    NOTE(onInitializationSucceeded)
#undef NOTE
};

// Notifications are raised by name, as in raise("onVideoAdClicked"), so each op string here has to
// match the name the service uses as well as the method it calls.
ISH_REGISTER_TYPE(NotificationLog) {
    t.op("onInterstitialAdShown", &NotificationLog::onInterstitialAdShown);
    t.op("onInterstitialAdClicked", &NotificationLog::onInterstitialAdClicked);
    t.op("onVideoAdShown", &NotificationLog::onVideoAdShown);
    t.op("onVideoAdClicked", &NotificationLog::onVideoAdClicked);
    t.op("onRewardedVideoAdShown", &NotificationLog::onRewardedVideoAdShown);
    t.op("onRewardedVideoAdCompleted", &NotificationLog::onRewardedVideoAdCompleted);
    t.op("onRewardedVideoAdClick", &NotificationLog::onRewardedVideoAdClick);
    t.op("onNativeAdLoaded", &NotificationLog::onNativeAdLoaded);
    t.op("onNativeAdFailedToLoad", &NotificationLog::onNativeAdFailedToLoad);
    t.op("onRewardedVideoCompleted", &NotificationLog::onRewardedVideoCompleted);
    t.op("onInitializationSucceeded", &NotificationLog::onInitializationSucceeded);
}

// A headless engine whose house adverts follow `config` (drawn when asked),
// with empty scenes "Menu" and "Level"; `data` is its data folder (none: an
// in-memory store).
struct World {
    // The order matters: the folder and its JSON files are written first because the engine is
    // given that folder when it is built, and drawing and the receiver are set before a test can
    // make its first request.
    explicit World(const std::string& config_json = "{}", bool draw = false, const std::filesystem::path& data = {}) {
        static int worlds = 0;
        // The process id keeps test processes running side by side apart, and the counter does the
        // same for several worlds within one process. A folder left by an earlier process with the
        // same id is cleared on the next line.
        dir = std::filesystem::temp_directory_path() /
              ("ish_house_" + std::to_string(::getpid()) + "_" + std::to_string(++worlds));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "build.json") << R"({"scenes": ["Menu", "Level"], "settings": {"rate_us_link": "https://example.com/rate",
                                                 "more_apps_link": "https://example.com/more"}})";
        for (const char* scene : {"Menu", "Level"}) std::ofstream(dir / "scenes" / (std::string(scene) + ".json")) << R"({"objects": []})";
        std::ofstream(dir / "ads.json") << config_json;
        engine = std::make_unique<Engine>(EngineConfig{dir, data, true, 7});
        // Kept as a pointer instead of being asked for again: some tests hold two worlds at once,
        // and current() takes no argument to say which engine is meant.
        ads = &AdService::current();
        ads->set_draw_house_adverts(draw);
        house = ads->house();
        receiver = &engine->create_object("Receiver").add_component<NotificationLog>();
        ads->set_receiver(*receiver);
    }
    // The engine goes before the folder it was given. The data folder is left alone, since it
    // belongs to the caller, who may open a second world on it.
    ~World() {
        engine.reset();
        std::filesystem::remove_all(dir);
    }
    // Steps whole frames until the time is covered, rounding up: 0.2 s is 12 frames and 0.025 s is
    // 2. The 1e-9 stops rounding error in the sum from adding a thirteenth frame to the 12. Zero
    // or a negative time steps nothing.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) engine->step(kFrame);
    }
    void frame() { engine->step(kFrame); }

    std::filesystem::path dir;
    // The only owning pointer here. The raw ones below are borrowed and must not be used once the
    // engine has been reset.
    std::unique_ptr<Engine> engine;
    AdService* ads = nullptr;
    HouseAds* house = nullptr;
    NotificationLog* receiver = nullptr;
};

// Only placements 0 and 1 are given a banner format; the test also asks for 3 and 5, which fall
// back to the standard one.
const char* kLargeCorners = R"({"house": {"placements": {"0": {"banner": "large_top_right"},
                                                          "1": {"banner": "large_top_left"}}}})";

TEST(HouseAds, OneBannerAtATimeInThePlaceItsPlacementSays) {
    World w(kLargeCorners, true);
    struct Case {
        int index;
        BannerFormat format;
    };
    // No banner is hidden between cases, so each request has to replace the one before, and every
    // step changes the format. The first and last placements are the ones the config does not
    // mention.
    for (const Case c : {Case{3, BannerFormat::Standard}, Case{1, BannerFormat::LargeTopLeft},
                         Case{0, BannerFormat::LargeTopRight}, Case{5, BannerFormat::Standard}}) {
        w.ads->show_banner(c.index);
        w.frame();
        EXPECT_EQ(w.house->banner(), c.index);
        EXPECT_EQ(w.house->banner_format(), c.format);
        std::size_t drawn = 0;
        for (SceneObject* o : w.engine->all_objects()) {
            // A replaced banner can still be in the object list while it waits to be destroyed, so
            // only those not marked for destruction count as drawn.
            if (o->name == "HouseBanner" && !o->destroy_pending()) ++drawn;
        }
        EXPECT_EQ(drawn, 1u) << "placement " << c.index;
    }
    // Where they are on a 1280x720 screen.
    const UI& ui = *w.engine->get<UI>();
    w.ads->show_banner(1);
    w.frame();
    auto rect = ui.screen_rect(*w.engine->find("HouseBanner"));
    ASSERT_TRUE(rect);
    // y grows downwards here: a banner at the top has a small min.y, while the standard one
    // further down ends at 720, the bottom edge.
    EXPECT_LT(rect->min.x, 20.0f);
    EXPECT_LT(rect->min.y, 20.0f);
    w.ads->show_banner(0);
    w.frame();
    rect = ui.screen_rect(*w.engine->find("HouseBanner"));
    EXPECT_GT(rect->max.x, 1260.0f);
    EXPECT_LT(rect->min.y, 20.0f);
    w.ads->show_banner(3);
    w.frame();
    rect = ui.screen_rect(*w.engine->find("HouseBanner"));
    EXPECT_NEAR((rect->min.x + rect->max.x) / 2, 640.0f, 1.0f);
    EXPECT_NEAR(rect->max.y, 720.0f, 1.0f);

    w.ads->hide_banner();
    w.frame();
    EXPECT_FALSE(w.house->banner());
    EXPECT_EQ(w.engine->find("HouseBanner"), nullptr);
}

TEST(HouseAds, LatencyRunsOnRealTimeAndAnUnfilledRequestShowsNothing) {
    World w(R"({"house": {"placements": {"3": {"latency": 1.5}, "4": {"fill": 0}}}})");
    w.engine->clock.time_scale = 0.0;  // a result dialog holds the game: adverts still come
    w.ads->show_banner(3);
    // The two runs straddle the 1.5 s latency: nothing is up at 1.4 s, and the banner is there by
    // 1.6 s. If latency followed game time, the scale of 0 would hold it back for good.
    w.run(1.4);
    EXPECT_FALSE(w.house->banner());
    w.run(0.2);
    EXPECT_EQ(w.house->banner(), 3);
    // A new request replaces what is up, even one that never fills.
    w.ads->show_banner(4);
    w.run(1.0);
    EXPECT_FALSE(w.house->banner());

    // The same placement latency applies to loading a rewarded video, so it is not ready straight
    // after the call, though it is 1.6 s later.
    w.ads->load_rewarded_video(3);
    EXPECT_FALSE(w.ads->is_rewarded_video_ready(3));
    w.run(1.6);
    EXPECT_TRUE(w.ads->is_rewarded_video_ready(3));
    w.ads->load_rewarded_video(4);
    w.run(2.0);
    EXPECT_FALSE(w.ads->is_rewarded_video_ready(4));
}

TEST(HouseAds, ADrawnInterstitialTakesEveryPressAndClosesOnlyAfterTwoSeconds) {
    World w("{}", true);
    SceneObject& game_canvas = w.engine->create_object("GameCanvas");
    game_canvas.add_component<Canvas>();
    SceneObject& play = w.engine->create_object("PlayButton", &game_canvas);
    play.add_component<Image>();
    play.add_component<Button>();
    w.frame();
    Input& input = *w.engine->get<Input>();
    UI& ui = *w.engine->get<UI>();
    const glm::vec2 centre = *ui.centre(play);
    // Shows that the button is what a press at this point reaches before the advert comes. Without
    // it, the later check that something else is there would prove nothing.
    ASSERT_EQ(ui.element_at(centre), &play);

    w.ads->show_interstitial(2);
    w.frame();
    EXPECT_TRUE(w.house->interstitial_open());
    EXPECT_EQ(w.receiver->got, std::vector<std::string>{"onInterstitialAdShown"});
    SceneObject* element = ui.element_at(centre);
    ASSERT_NE(element, nullptr);
    EXPECT_NE(element, &play);
    EXPECT_TRUE(element->path().starts_with("HouseFullScreenAdverts/HouseInterstitial")) << element->path();
    // A banner asked for while it is up stays beneath it.
    w.ads->show_banner(3);
    w.frame();
    // The hit test is made at the banner's own centre, so it would find the banner if that were
    // drawn above the interstitial.
    const glm::vec2 banner_at = ui.screen_rect(*w.engine->find("HouseBanner"))->centre();
    EXPECT_TRUE(ui.hit_test(banner_at).element->path().starts_with("HouseFullScreenAdverts/"));

    // No close button yet, and closing does nothing.
    w.run(1.9);
    EXPECT_EQ(w.engine->find("HouseInterstitialClose"), nullptr);
    EXPECT_FALSE(w.house->close());
    w.run(0.2);
    SceneObject* close = w.engine->find("HouseInterstitialClose");
    ASSERT_NE(close, nullptr);
    // A second interstitial while one is up is not stacked on it.
    w.ads->show_interstitial(2);
    w.frame();
    // The list has not been cleared since the first interstitial, so a size of 1 means the second
    // request raised no notification of its own.
    EXPECT_EQ(w.receiver->got.size(), 1u);

    // Pressed through the UI as a finger would.
    const glm::vec2 close_at = *ui.centre(*close);
    // Press and release are pushed in separate frames, so the UI sees the pointer down and then
    // up, which makes a click.
    input.push_pointer(close_at, true);
    w.frame();
    input.push_pointer(close_at, false);
    w.frame();
    w.frame();
    EXPECT_FALSE(w.house->interstitial_open());
    EXPECT_EQ(ui.element_at(centre), &play);
}

TEST(HouseAds, ABannerTakesPressesOnlyWhenItsAdvertLeadsSomewhere) {
    for (const bool linked : {false, true}) {
        World w(linked ? R"({"house": {"adverts": [{"title": "Ironshift", "link": "https://example.com/ad"}]}})" : "{}",
                true);
        SceneObject& hud = w.engine->create_object("Hud");
        hud.add_component<Canvas>();
        SceneObject& brake = w.engine->create_object("BrakeButton", &hud);
        auto& r = brake.add_component<RectTransform>();
        // Anchor and pivot at the bottom centre make the button span x 490 to 790 and y 600 to 720
        // on a 1280x720 screen, which includes the press point (640, 700).
        r.anchor_min = r.anchor_max = r.pivot = {0.5f, 1.0f};
        r.size = {300.0f, 120.0f};  // reaches under the standard banner
        brake.add_component<Image>();
        auto& button = brake.add_component<Button>();
        int clicks = 0;
        button.add_listener([&] { ++clicks; }).release();
        w.ads->show_banner(3);
        w.frame();
        const glm::vec2 at{640.0f, 700.0f};
        // The press has to land on the banner as well as the button, or the unlinked case would
        // pass without the banner having let anything through.
        ASSERT_TRUE(w.engine->get<UI>()->screen_rect(*w.engine->find("HouseBanner"))->contains(at));
        Input& input = *w.engine->get<Input>();
        input.push_pointer(at, true);
        w.frame();
        input.push_pointer(at, false);
        w.frame();
        // Exactly one of the two gets the press: with a link the address opens and the button
        // hears nothing; without one the button is clicked and no address opens.
        EXPECT_EQ(clicks, linked ? 0 : 1) << (linked ? "linked" : "no link");
        EXPECT_EQ(w.engine->platform().opened_urls,
                  linked ? std::vector<std::string>{"https://example.com/ad"} : std::vector<std::string>{});
    }
}

TEST(HouseAds, UndrawnAdvertsRaiseTheSameNotificationsAndHoldNothingUp) {
    World w(R"({"house": {"placements": {"6": {"interstitial": "video"}}}})");
    ASSERT_FALSE(w.house->drawing());
    // Both requests come before any frame is stepped. Since an undrawn interstitial never stays
    // up, the second is not refused as it would be when drawn. Placement 6 is set to video, which
    // changes the notification it raises.
    w.ads->show_interstitial(2);
    w.ads->show_interstitial(6);
    w.frame();
    EXPECT_FALSE(w.house->interstitial_open());
    EXPECT_EQ(w.receiver->got, (std::vector<std::string>{"onInterstitialAdShown", "onVideoAdShown"}));

    w.receiver->got.clear();
    w.ads->load_rewarded_video(1);
    w.ads->show_rewarded_video(1);
    // The video lasts 5 s by default, so it is still playing at 4.9 s and over by 5.1 s, with
    // nobody closing it.
    w.run(4.9);
    EXPECT_TRUE(w.house->rewarded_video_playing());
    EXPECT_EQ(w.receiver->got, std::vector<std::string>{"onRewardedVideoAdShown"});
    w.run(0.2);
    EXPECT_FALSE(w.house->rewarded_video_playing());
    // A notification raised during a step may wait for the next frame to be delivered, so one more
    // frame is stepped before the list is compared.
    w.frame();
    EXPECT_EQ(w.receiver->got, (std::vector<std::string>{"onRewardedVideoAdShown", "onRewardedVideoAdCompleted",
                                                          "onRewardedVideoCompleted"}));
    // Shown once: a second show needs a new load.
    EXPECT_FALSE(w.ads->is_rewarded_video_ready(1));
    w.ads->show_rewarded_video(1);
    EXPECT_FALSE(w.house->rewarded_video_playing());
    for (SceneObject* o : w.engine->all_objects()) EXPECT_FALSE(o->name.starts_with("House")) << o->name;
}

TEST(HouseAds, ADrawnRewardedVideoCountsDownThenCompletesAndClosesWhenThePlayerCloses) {
    World w("{}", true);
    w.ads->load_rewarded_video(1);
    w.ads->show_rewarded_video(1);
    w.frame();
    SceneObject* countdown = w.engine->find("HouseRewardedCountdown");
    ASSERT_NE(countdown, nullptr);
    // The seconds left are rounded up: one frame in, about 4.98 s remain and it reads 5. After 2 s
    // more about 2.98 s remain and it reads 3.
    EXPECT_EQ(countdown->get_component<Text>()->text, "Reward in 5");
    w.run(2.0);
    EXPECT_EQ(countdown->get_component<Text>()->text, "Reward in 3");
    EXPECT_EQ(w.engine->find("HouseRewardedClose"), nullptr);
    EXPECT_FALSE(w.house->close());
    // Brings the total to about 5.1 s, past the end of the countdown.
    w.run(3.1);
    EXPECT_EQ(countdown->get_component<Text>()->text, "Reward earned");
    // The reward notification comes when the countdown ends, but onRewardedVideoCompleted waits
    // until the video is closed. Undrawn, both come without a close.
    EXPECT_EQ(w.receiver->got, (std::vector<std::string>{"onRewardedVideoAdShown", "onRewardedVideoAdCompleted"}));
    // It stays until closed.
    w.run(3.0);
    ASSERT_TRUE(w.house->rewarded_video_playing());
    ASSERT_NE(w.engine->find("HouseRewardedClose"), nullptr);
    // This clicks the button component directly, without a pointer, so it tests what the button
    // does and not whether a press can reach it.
    EXPECT_TRUE(w.engine->find("HouseRewardedClose")->get_component<Button>()->click());
    w.frame();
    EXPECT_FALSE(w.house->rewarded_video_playing());
    EXPECT_EQ(w.receiver->got.back(), "onRewardedVideoCompleted");
}

TEST(HouseAds, IconAndNativeAdvertsAreDrawnInsideTheirObject) {
    World w(R"({"house": {"placements": {"9": {"fill": 0}}}})", true);
    SceneObject& canvas = w.engine->create_object("Menu");
    canvas.add_component<Canvas>();
    SceneObject& icon = w.engine->create_object("AdIcon", &canvas);
    SceneObject& frame = w.engine->create_object("NativeFrame", &canvas);

    w.ads->show_icon_ad(icon, 0);
    w.ads->show_native_ad(frame, 0);
    w.frame();
    ASSERT_EQ(icon.transform().children().size(), 1u);
    EXPECT_EQ(icon.transform().children()[0]->object().name, "HouseAdIcon");
    ASSERT_EQ(frame.transform().children().size(), 1u);
    EXPECT_EQ(frame.transform().children()[0]->object().name, "HouseNativeAd");
    EXPECT_EQ(w.house->native_up_index(), 0);
    // Only the native advert reports that it loaded; the icon shown in the same frame raises
    // nothing.
    EXPECT_EQ(w.receiver->got, std::vector<std::string>{"onNativeAdLoaded"});

    // Hiding the native advert of another placement leaves it; its own goes.
    w.ads->hide_native_ad(5);
    w.ads->remove_icon_ad(icon, 0);
    w.frame();
    EXPECT_TRUE(icon.transform().children().empty());
    EXPECT_EQ(frame.transform().children().size(), 1u);
    w.ads->hide_native_ad(0);
    w.frame();
    EXPECT_TRUE(frame.transform().children().empty());

    // A placement that does not fill reports it and draws nothing.
    w.ads->show_native_ad(frame, 9);
    w.frame();
    EXPECT_EQ(w.receiver->got.back(), "onNativeAdFailedToLoad");
    EXPECT_TRUE(frame.transform().children().empty());
    EXPECT_FALSE(w.house->native_up_index());
}

TEST(HouseAds, FailuresAndFillFollowThePlacementsChancesAndTheSeed) {
    World w(R"({"house": {"placements": {"2": {"failure": 1}, "3": {"failure": 0.5, "fill": 0.5}}}})");
    SceneObject& o = w.engine->create_object("Icon");
    // A failure chance of 1 makes each call that names placement 2 throw, even the readiness
    // query. hide_banner names no placement, so it has no chance to fail.
    EXPECT_THROW(w.ads->show_banner(2), AdFailure);
    EXPECT_THROW(w.ads->show_interstitial(2), AdFailure);
    EXPECT_THROW((void)w.ads->is_rewarded_video_ready(2), AdFailure);
    EXPECT_THROW(w.ads->show_icon_ad(o, 2), AdFailure);
    EXPECT_NO_THROW(w.ads->hide_banner());
    // Every call is on record, failed or not.
    EXPECT_EQ(w.ads->calls().size(), 5u);
    EXPECT_EQ(w.ads->calls().front(), (AdCall{"show_banner", 2}));
    EXPECT_EQ(w.ads->calls().back(), (AdCall{"hide_banner", std::nullopt}));

    // About half of placement 3's requests fail and about half of the rest
    // fill; the same seed gives the same run.
    auto sample = [] {
        // A new world for each sample starts the random sequence again, which is what makes the
        // two strings comparable. Drawing from one shared world would continue the sequence
        // instead.
        World again(R"({"house": {"placements": {"3": {"failure": 0.5, "fill": 0.5}}}})");
        std::string outcome;
        for (int i = 0; i < 400; ++i) {
            try {
                again.ads->show_banner(3);
                // No frame is needed, since placement 3 has no latency here. An unfilled request
                // also takes down the banner before it, so a 'b' always belongs to this request.
                outcome += again.house->banner() ? 'b' : '-';
            } catch (const AdFailure&) {
                outcome += 'x';
            }
        }
        return outcome;
    };
    const std::string first = sample();
    EXPECT_EQ(first, sample());
    const auto failed = std::count(first.begin(), first.end(), 'x');
    const auto shown = std::count(first.begin(), first.end(), 'b');
    // Of 400 requests about 200 should fail, and half of the other 200, about 100, should fill.
    // The bounds allow 60 and 40 either way, and the repeatable sequence keeps the result from
    // varying between runs.
    EXPECT_GT(failed, 140);
    EXPECT_LT(failed, 260);
    EXPECT_GT(shown, 60);
    EXPECT_LT(shown, 140);
}

// The interstitials a series of requests gets: each request is made `at`
// real seconds into the run, in `scene`.
struct Request {
    // Counted from the start of the world's clock, not from the previous request, so rows must be
    // in rising order.
    double at;
    const char* scene;
    bool filled;
    const char* reason;
};

// Works through the rows in one world, so what earlier rows showed counts towards the caps of
// later ones. Each advert that comes up is closed before the next row.
void expect_interstitials(World& w, const std::vector<Request>& requests) {
    for (const Request& r : requests) {
        SCOPED_TRACE(std::string(r.scene) + " at " + std::to_string(r.at));
        // A scene that is already current is not loaded again, so consecutive "Menu" rows belong
        // to one visit.
        if (w.engine->scenes().current_name() != r.scene) w.engine->scenes().load_now(r.scene);
        // Steps only the time still missing. If closing the last advert has already passed the
        // row's time, the difference is negative, nothing is stepped and the request is made late.
        w.run(r.at - w.engine->clock.real_time);
        const bool was_open = w.house->interstitial_open();
        w.ads->show_interstitial(2);
        ASSERT_FALSE(w.house->decisions().empty());
        const AdRecord& d = w.house->decisions().back();
        EXPECT_EQ(d.kind, "interstitial");
        EXPECT_EQ(d.scene, r.scene);
        EXPECT_EQ(d.filled, r.filled);
        EXPECT_EQ(d.reason, r.reason);
        EXPECT_EQ(w.house->interstitial_open(), r.filled || was_open);
        if (w.house->interstitial_open()) {
            // Waits past the default two seconds after which an interstitial may be closed; before
            // that close() would return false.
            w.run(2.1);
            EXPECT_TRUE(w.house->close());
        }
    }
}

TEST(HouseAds, FrequencyCapsDecideWhetherAnInterstitialFills) {
    const std::string caps = R"({"house": {"caps": {"interstitial_gap": 90, "first_run_grace": 120, "per_visit": 1,
                                                     "play_scenes": ["Level"]}}})";
    const char* grace = "capped: none in a first run's first 120 s";
    const char* gap = "capped: at most one every 90 s";
    const char* menus = "capped: at most 1 per visit to the menus";
    {
        SCOPED_TRACE("a first run (no data folder: a fresh store)");
        World w(caps, true);
        EXPECT_TRUE(w.house->first_run());
        // The request at 150 s is too soon after the advert at 121 s, while 215 s is past the gap.
        // "Level" is a play scene, so its advert does not use up a menu visit. Returning to "Menu"
        // at 320 s begins a new visit, and by 420 s the gap has passed but that visit has had its
        // one advert.
        expect_interstitials(w, {{1, "Menu", false, grace},
                                 {60, "Level", false, grace},
                                 {119, "Menu", false, grace},
                                 {121, "Menu", true, "filled"},
                                 {150, "Level", false, gap},
                                 {215, "Level", true, "filled"},
                                 {320, "Menu", true, "filled"},
                                 {420, "Menu", false, menus}});
    }
    TempDir data;
    {
        // Building this world is all that is needed to record a first run in the data folder. The
        // braces end it before the second opens the same folder.
        World first(caps, true, data.path());
        EXPECT_TRUE(first.house->first_run());
    }
    {
        SCOPED_TRACE("the data folder's second run");
        World w(caps, true, data.path());
        EXPECT_FALSE(w.house->first_run());
        // There is no grace period now, so the request at 1 s fills. At 30 s both the gap and the
        // visit cap apply and the gap is the reason given; at 100 s only the visit cap is left.
        expect_interstitials(w, {{1, "Menu", true, "filled"}, {30, "Menu", false, gap}, {100, "Menu", false, menus}});
        // A rewarded video, asked for by the player, is never capped, and counts as the last full-screen advert.
        w.engine->scenes().load_now("Level");
        w.ads->load_rewarded_video(1);
        w.run(0.1);
        EXPECT_TRUE(w.ads->is_rewarded_video_ready(1));
        w.ads->show_rewarded_video(1);
        EXPECT_TRUE(w.house->rewarded_video_playing());
        w.run(5.1);
        EXPECT_TRUE(w.house->close());
        // The last interstitial was over 100 s ago, so only the rewarded video, shown a few
        // seconds earlier, can account for this refusal by the gap.
        expect_interstitials(w, {{w.engine->clock.real_time + 1, "Level", false, gap}});
    }
    // Without caps every request fills while none is up.
    World plain("{}", true);
    // Closing takes 2.1 s, so the rows for 1 and 1.5 s are really asked at about 2.6 and 4.7 s.
    // Here that does no harm, as no cap depends on the time.
    expect_interstitials(plain, {{0.5, "Menu", true, "filled"}, {1, "Menu", true, "filled"}, {1.5, "Level", true, "filled"}});
    plain.ads->show_interstitial(2);
    plain.ads->show_interstitial(2);
    EXPECT_EQ(plain.house->decisions().back().reason, "one is already up");
}

TEST(HouseAds, EveryAdvertThatComesUpIsRecordedWithItsSceneAndTime) {
    World w(R"({"house": {"placements": {"3": {"latency": 0.5}, "4": {"fill": 0}}}})", true);
    w.engine->scenes().load_now("Menu");
    w.run(1.0);
    w.ads->show_banner(3);  // comes up after its latency
    w.ads->show_banner(4);  // never fills: replaces the first one before it is up
    w.ads->show_banner(2);
    w.ads->show_interstitial(2);
    SceneObject& icon = w.engine->create_object("Icon");
    w.ads->show_icon_ad(icon, 2);
    // Long enough for placement 3's 0.5 s latency to run out, so its banner would be listed if the
    // later requests had not replaced it.
    w.run(1.0);
    std::vector<std::string> shown;
    for (const AdRecord& a : w.house->shown()) {
        EXPECT_EQ(a.scene, "Menu");
        EXPECT_TRUE(a.drawn);
        // All three came up in the frame they were asked for, at 1 s; the tolerance is just over
        // one frame.
        EXPECT_NEAR(a.time, 1.0, 0.02);
        shown.push_back(a.kind + " " + std::to_string(a.placement));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"banner 2", "interstitial 2", "icon 2"}));
    std::vector<std::string> decided;
    // Decisions are recorded when the request is made, not when the advert appears. That is why
    // banner 3 counts as filled here, yet is missing from the adverts shown.
    for (const AdRecord& a : w.house->decisions()) decided.push_back(a.kind + " " + std::to_string(a.placement) + " " + a.reason);
    EXPECT_EQ(decided, (std::vector<std::string>{"banner 3 filled", "banner 4 no fill", "banner 2 filled",
                                                 "interstitial 2 filled", "icon 2 filled"}));
    // Undrawn, the same adverts are recorded as not drawn.
    World undrawn;
    undrawn.ads->show_banner(2);
    ASSERT_EQ(undrawn.house->shown().size(), 1u);
    EXPECT_FALSE(undrawn.house->shown().front().drawn);
}

TEST(AdService, ADamagedRunsFileIsNamedAndKeptAndTheRunIsNotAFirstOne) {
    for (const char* content : {"not json", R"({"runs": -3})", R"([1, 2])"}) {
        SCOPED_TRACE(content);
        TempDir data;
        std::ofstream(data.path() / "house_ads.json") << content;
        // The capture has to start before the world does, because the runs file is read while the
        // world is being built.
        LogCapture log;
        World w("{}", false, data.path());
        EXPECT_FALSE(w.ads->first_run());
        EXPECT_TRUE(log.contains_substring((data.path() / "house_ads.json").string() + ": not {\"runs\": N}; kept as"));
        std::ifstream kept(data.path() / "house_ads.json.damaged");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), content);
        std::ifstream now(data.path() / "house_ads.json");
        // A damaged file still shows that the game ran before, so it counts as one earlier run and
        // this one is written as the second.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(now), {}), "{\"runs\":2}\n");
    }
}

TEST(AdService, NotificationsReachTheReceiverOnTheMainThreadAtTheNextFrame) {
    World w;
    // Raised from another thread, as a real service would.
    std::thread([&] { w.ads->raise("onVideoAdClicked"); }).join();
    w.ads->initialise(true);
    // Neither call delivers anything itself; both notifications wait for the engine's next step.
    EXPECT_TRUE(w.receiver->got.empty());
    w.frame();
    EXPECT_EQ(w.receiver->got, (std::vector<std::string>{"onVideoAdClicked", "onInitializationSucceeded"}));
    EXPECT_EQ(w.house->consent(), true);

    // With the receiver gone, a notification is dropped with one line.
    w.engine->destroy(w.receiver->object());
    w.frame();
    LogCapture log;
    w.ads->raise("onNativeAdLoaded");
    w.frame();
    EXPECT_TRUE(log.contains("adverts: onNativeAdLoaded has no receiver; dropped"));
}

TEST(AdService, AddressesComeFromTheConfigOrElseTheBuildSettings) {
    {
        // The config is empty here, so both addresses come from the settings in build.json.
        World w;
        EXPECT_EQ(w.ads->rate_us_address(), "https://example.com/rate");
        EXPECT_EQ(w.ads->more_games_address(), "https://example.com/more");
    }
    World w(R"({"house": {"rate_us": "https://example.org/r", "more_games": "https://example.org/m"}})");
    EXPECT_EQ(w.ads->rate_us_address(), "https://example.org/r");
    EXPECT_EQ(w.ads->more_games_address(), "https://example.org/m");
}

TEST(AdService, ProblemsInAdsJsonAreNamedAndTheRestOfTheFileStillApplies) {
    LogCapture log;
    // Bad values sit beside good ones at each level, so the test can tell a single rejected value
    // from a whole section being dropped.
    World w(R"({"house": {"rewarded_seconds": "five", "interstitial_close_after": 3,
                          "placements": {"x": {}, "2": {"fill": 2, "banner": "sideways", "latency": 0.5}},
                          "adverts": [{"title": "A", "colour": "blue"}],
                          "caps": {"interstitial_gap": 30, "per_visit": 1.5, "play_scenes": "Level"}}})");
    const auto file = (w.dir / "ads.json").string();
    for (const char* part : {": house.rewarded_seconds: must be a number", ": house.placements.x: a placement index",
                             ": house.placements.2.fill: must be from 0 to 1", ": house.placements.2.banner: must be one of",
                             ": house.adverts[0].colour: must be a colour", ": house.caps.per_visit: must be a whole number",
                             ": house.caps.play_scenes: must be a list of scene names"}) {
        // Each message has to give the file and the full path of the key, down to the list index,
        // as in house.adverts[0].colour.
        EXPECT_TRUE(log.contains_substring(file + part)) << part;
    }
    const HouseAdsConfig& c = w.house->config();
    // "five" is rejected and the default of 5 stays, while its neighbour, 3, is taken.
    EXPECT_EQ(c.rewarded_seconds, 5.0);
    EXPECT_EQ(c.interstitial_close_after, 3.0);
    EXPECT_EQ(c.placement(2).latency, 0.5);
    // An out-of-range value is not clamped or kept: the 2 is refused and the default of 1 stands,
    // and the placement's latency still applies.
    EXPECT_EQ(c.placement(2).fill, 1.0);
    // A bad colour costs the advert only its colour; the entry and its title remain.
    ASSERT_EQ(c.adverts.size(), 1u);
    EXPECT_EQ(c.adverts[0].title, "A");
    EXPECT_EQ(c.caps.interstitial_gap, 30.0);
    // 1.5 is refused outright, not rounded to 1, so the value stays at its default.
    EXPECT_EQ(c.caps.per_visit, 0);

    LogCapture broken_log;
    // With JSON that cannot be parsed there is nothing to salvage, so the world still starts, with
    // every house setting at its default.
    World broken(R"({"house": )");
    EXPECT_TRUE(broken_log.contains_substring("ads.json: ")) << "a file that does not parse is named";
    EXPECT_EQ(broken.house->config().rewarded_seconds, 5.0);
}

}  // namespace
