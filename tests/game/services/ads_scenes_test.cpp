// The adverts where the game's scenes put them, played through the real
// scene files with presses through the UI: the icon on the main menu, none
// over the privacy text, an interstitial and the standard banner on the
// selection screens and result dialogs, the large banner on a loading panel
// (taken down as the level loads), the gameplay banner, the get-health
// dialog's rewarded video; and a run whose advert service fails on every
// call going on from the menu into a level.
#include "engine/ads/AdService.h"
#include "engine/ads/HouseAds.h"
#include "engine/analytics/Analytics.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/UI.h"
#include "game/mission/GlobalScripts.h"
#include "game/mission/TimeController.h"
#include "game/mission/startmission.h"
#include "game/player/RoboTransformControler.h"
#include "game/services/RewardedVideo.h"
#include "game/services/VantiroAds.h"

#include "game/startup/GameProcess.h"
#include "tests/support/FailingAdProvider.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ish {
inline void PrintTo(const AdCall& c, std::ostream* os) {
    *os << c.operation;
    if (c.index) *os << "(" << *c.index << ")";
}
}  // namespace ish

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class Game {
public:
    Game() {
        ish::GameProcess::reset();
        data_ = std::filesystem::temp_directory_path() / ("ish_ads_scenes_" + std::to_string(::getpid()));
        std::filesystem::remove_all(data_);
        // A returning player: a first run's first minutes have no interstitials.
        std::filesystem::create_directories(data_);
        std::ofstream(data_ / "house_ads.json") << R"({"runs": 2})";
        engine_ = std::make_unique<Engine>(EngineConfig{ISH_SOURCE_DIR "/assets", data_, true, 3});
        engine_->store().set_int("PrivacyPolicy", 1);  // the first-run notice was accepted
        engine_->store().set_int("ConsentAd", 1);
    }
    ~Game() {
        engine_.reset();
        VantiroAds::_instance.reset();
        std::filesystem::remove_all(data_);
    }

    Engine& engine() { return *engine_; }
    AdService& ads() { return *engine_->get<AdService>(); }
    void open(std::string_view scene) {
        engine_->scenes().load_now(scene);
        step();
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->step(kFrame);
    }
    void run(double real_seconds) {
        const double until = engine_->clock.real_time + real_seconds - 1e-9;
        while (engine_->clock.real_time < until) step();
    }
    void press(std::string_view name) {
        SceneObject* o = engine_->find(name);
        if (o == nullptr) throw std::runtime_error("no active " + std::string(name) + " in " + scene());
        const glm::vec2 at = *engine_->get<UI>()->centre(*o);
        engine_->get<Input>()->push_pointer(at, true);
        step();
        engine_->get<Input>()->push_pointer(at, false);
        step();
    }
    std::string scene() { return engine_->scenes().current_name(); }
    SceneObject& any(std::string_view name) {
        SceneObject* o = engine_->find_any(name);
        if (o == nullptr) throw std::runtime_error("no object " + std::string(name));
        return *o;
    }
    // The calls since the last time this was asked.
    std::vector<AdCall> calls() {
        std::vector<AdCall> out(ads().calls().begin(), ads().calls().end());
        ads().clear_calls();
        return out;
    }
    static bool has(const std::vector<AdCall>& list, const AdCall& call) {
        return std::find(list.begin(), list.end(), call) != list.end();
    }

private:
    std::filesystem::path data_;
    std::unique_ptr<Engine> engine_;
};

TEST(AdsInScenes, TheMenusShowTheIconBannersAndInterstitialsAtTheirMoments) {
    Game g;
    g.ads().set_draw_house_adverts(true);
    // The way a run gets there: the facade started on an earlier screen.
    g.open("Title");
    g.press("ContinueButton");
    g.step();
    ASSERT_EQ(g.scene(), "MainMenu3");
    // The icon advert is drawn inside the menu's AdIcon, and the standard banner is up.
    SceneObject& icon = g.any("AdIcon");
    EXPECT_EQ(g.ads().house()->icons_up(), std::vector<SceneObject*>{&icon});
    g.run(0.5);
    EXPECT_EQ(g.ads().house()->banner(), 2);
    EXPECT_EQ(g.ads().house()->banner_format(), BannerFormat::Standard);
    bool drawn_inside = false;
    for (Transform* t : icon.transform().children()) drawn_inside |= t->object().name == "HouseAdIcon";
    EXPECT_TRUE(drawn_inside);

    // No adverts over the privacy text; both come back when it closes.
    g.calls();
    g.press("PrivacyButton");
    auto c = g.calls();
    EXPECT_TRUE(Game::has(c, {"hide_banner", {}}));
    EXPECT_TRUE(Game::has(c, {"remove_icon_ad", 2}));
    EXPECT_FALSE(g.ads().house()->banner());
    g.press("PrivacyCloseButton");
    c = g.calls();
    EXPECT_TRUE(Game::has(c, {"show_banner", 2}));
    EXPECT_TRUE(Game::has(c, {"show_icon_ad", 2}));

    // The selection screens open with an interstitial and the standard banner.
    g.press("PlayButton");
    g.step();
    ASSERT_EQ(g.scene(), "PlayerSelection");
    c = g.calls();
    EXPECT_TRUE(Game::has(c, {"show_interstitial", 2}));
    EXPECT_TRUE(Game::has(c, {"show_banner", 2}));
    g.run(0.4);  // the house interstitial is up after its latency
    EXPECT_TRUE(g.ads().house()->interstitial_open());
    // The interstitial takes every press until it is closed.
    g.press("SelectButton");
    EXPECT_EQ(g.scene(), "PlayerSelection");
    g.run(2.1);
    g.press("HouseInterstitialClose");
    EXPECT_FALSE(g.ads().house()->interstitial_open());
    g.press("SelectButton");
    g.run(6.0);
    ASSERT_EQ(g.scene(), "LevelSelection");
    EXPECT_TRUE(Game::has(g.calls(), {"show_interstitial", 2}));
}

TEST(AdsInScenes, ALoadingPanelShowsTheLargeBannerUntilItsSceneGoes) {
    Game g;
    g.open("MissionOneLevels");
    g.calls();
    g.press("Level1Button");
    EXPECT_TRUE(g.any("Loading").active_in_hierarchy());
    auto c = g.calls();
    EXPECT_TRUE(Game::has(c, {"show_banner", 0})) << "the large top-right banner";
    g.run(1.2);
    EXPECT_EQ(g.ads().house()->banner_format(), BannerFormat::LargeTopRight);
    g.run(6.0);
    ASSERT_EQ(g.scene(), "The City 1");
    c = g.calls();
    // The loading screen went with its scene and took its banner down, then
    // the briefing put up the gameplay banner (placement 3).
    const auto hide = std::find(c.begin(), c.end(), AdCall{"hide_banner", {}});
    const auto gameplay = std::find(c.begin(), c.end(), AdCall{"show_banner", 3});
    EXPECT_NE(hide, c.end());
    EXPECT_NE(gameplay, c.end());
    EXPECT_LT(hide, gameplay);
    EXPECT_EQ(VantiroAds::Instance()->SceneIndex, 3);
}

// A run that ends (its engine goes) with the privacy notice up, the privacy
// panel open or a loading bar showing: the placements' last calls on the way
// out reach the kept facade, and no error line is written.
TEST(AdsInScenes, ARunEndingWithAPlacementUpEndsWithoutErrorLines) {
    struct Case {
        const char* what;
        std::function<void(Game&)> reach;
        const char* last_call;  // the placement's call as the run ends
    };
    const Case cases[] = {
        {"privacy notice", [](Game& g) {
             g.engine().store().set_int("PrivacyPolicy", 0);
             g.open("MainMenu3");
             ASSERT_TRUE(g.any("PrivacyNotice").active_in_hierarchy());
         }, "ShowSmartBanner"},
        {"privacy panel", [](Game& g) {
             g.open("MainMenu3");
             g.press("PrivacyButton");
             ASSERT_TRUE(g.any("PrivacyScroll").active_in_hierarchy());
         }, "ShowSmartBanner"},
        {"loading bar", [](Game& g) {
             g.open("MissionOneLevels");
             g.press("Level1Button");
             ASSERT_TRUE(g.any("Loading").active_in_hierarchy());
         }, "HideBanner"},
    };
    for (const Case& c : cases) {
        std::optional<Game> g(std::in_place);
        c.reach(*g);
        LogCapture log;
        g.reset();
        for (const std::string& line : log.lines()) {
            EXPECT_EQ(line.find("MissingReference"), std::string::npos) << c.what << ": " << line;
        }
        EXPECT_TRUE(log.contains(c.last_call)) << c.what;
    }
}

TEST(AdsInScenes, ResultDialogsAskForAnInterstitialAndGetHealthOffersARewardedVideo) {
    Game g;
    GlobalScripts::CurrLevelIndex = 0;
    g.open("The City 1");
    g.run(5.5);
    g.press("StartButton");
    g.run(1.0);
    g.calls();
    for (const char* dialog : {"SuccessDialog", "FailedDialog", "TimesUpDialog", "GameOverDialog"}) {
        g.any(dialog).set_active(true);
        const auto c = g.calls();
        EXPECT_EQ(c, (std::vector<AdCall>{{"show_interstitial", 3}, {"hide_banner", {}}, {"show_banner", 3}})) << dialog;
        g.any(dialog).set_active(false);
    }

    SceneObject& health = g.any("GetHealthDialog");
    health.set_active(true);
    EXPECT_EQ(g.calls(), (std::vector<AdCall>{{"load_rewarded_video", 1}}));
    g.run(1.1);  // the house video of placement 1 is ready after a second
    ish::LogCapture log;
    g.press("GetHealthButton");
    const auto c = g.calls();
    EXPECT_TRUE(Game::has(c, {"show_rewarded_video", 1}));
    EXPECT_EQ(RewardedVideo::RewardNo, 1);
    EXPECT_FALSE(health.active_self()) << "the button also resumes play";
    g.run(5.2);
    EXPECT_TRUE(log.contains("Native Callabcks onRewardedVideoAdCompleted"));
}

TEST(AdsInScenes, AServiceThatFailsOnEveryCallLeavesTheGamePlayingAndLogging) {
    Game g;
    g.ads().set_provider(std::make_unique<ish::testing::FailingAdProvider>("no advert service"));
    ish::LogCapture log;
    g.open("MainMenu3");
    g.step();
    EXPECT_TRUE(log.contains("VantiroAds: initializeAds failed: no advert service"));
    EXPECT_TRUE(log.contains("VantiroAds: ShowAdIcon failed: no advert service"));
    // The icon is the more-games link through the facade.
    g.press("AdIcon");
    EXPECT_TRUE(log.contains("VantiroAds: MoreApps failed: no advert service"));
    g.press("MoreGamesButton");
    EXPECT_TRUE(g.engine().get<Analytics>()->was_sent("More _"));

    g.press("PlayButton");
    g.step();
    ASSERT_EQ(g.scene(), "PlayerSelection");
    EXPECT_TRUE(log.contains("VantiroAds: ShowInterstitial failed: no advert service"));
    g.press("SelectButton");
    g.run(6.0);
    ASSERT_EQ(g.scene(), "LevelSelection");
    g.press("Group1Button");
    g.step();
    ASSERT_EQ(g.scene(), "MissionOneLevels");
    g.press("Level1Button");
    g.run(7.0);
    ASSERT_EQ(g.scene(), "The City 1");

    // The level runs: the briefing ends, the mission starts and its clock runs.
    g.run(5.5);
    g.press("StartButton");
    g.run(2.0);
    EXPECT_EQ(g.engine().clock.time_scale, 1.0);
    EXPECT_TRUE(g.engine().get<Analytics>()->was_sent("Level_Started_0"));
    EXPECT_TRUE(log.contains("VantiroAds: ShowSmartBanner failed: no advert service"));
    // The rewarded video's own requests are not the facade's: their failure
    // ends the press with one line, and the rest of the button still runs.
    g.any("GetHealthDialog").set_active(true);
    g.press("GetHealthButton");
    EXPECT_FALSE(g.any("GetHealthDialog").active_self());
    EXPECT_TRUE(log.contains_substring("no advert service"));
}

}  // namespace
