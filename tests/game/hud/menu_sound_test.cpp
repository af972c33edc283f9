// The menus as a player hears them, through the real scene files: music
// that starts on the first screen and plays on, unbroken, from screen to
// screen, at the player's music volume, and stops when a level (with its own
// music) loads; and a click for every button a finger can reach on every
// menu screen.
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "game/hud/MenuMusic.h"
#include "game/mission/GameDialogs.h"
#include "game/mission/GlobalScripts.h"
#include "game/startup/GameProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ish;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class MenuSound : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    void fresh() {
        engine_.reset();
        GameProcess::reset();
        data_ = std::make_unique<ish::testing::TempDir>("ish-menu-sound");
        engine_ = std::make_unique<Engine>(EngineConfig{ISH_SOURCE_DIR "/assets", data_->path(), true, 9});
    }
    void TearDown() override {
        engine_.reset();
        data_.reset();
    }
    Engine& engine() { return *engine_; }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) engine_->step(kFrame);
    }
    void open(const std::string& scene) {
        engine_->scenes().load_now(scene);
        run(0.2);
    }
    RecordingAudioBackend& heard() { return *Audio::current().recording(); }
    void press(SceneObject& o) {
        const auto at = UI::current().centre(o);
        ASSERT_TRUE(at.has_value()) << o.path();
        Input::current().push_pointer(*at, true);
        engine_->step(kFrame);
        Input::current().push_pointer(*at, false);
        engine_->step(kFrame);
    }

    std::unique_ptr<ish::testing::TempDir> data_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(MenuSound, TheMenuMusicPlaysOnFromScreenToScreenAndStopsForALevel) {
    engine().store().set_int("PrivacyPolicy", 1);
    open("MainMenu3");
    SceneObject* player = engine().find_any(MenuMusic::kPlayerName);
    ASSERT_NE(player, nullptr);
    auto* source = player->get_component<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->music) << "at the music volume";
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->is_playing());
    EXPECT_EQ(heard().count(AudioEvent::Kind::Play, "menu_music"), 1u);
    const double into_it = source->time();
    for (const char* scene : {"PlayerSelection", "LevelSelection", "MissionOneLevels", "MainMenu3"}) {
        open(scene);
        EXPECT_EQ(engine().find_any(MenuMusic::kPlayerName), player) << scene;
        EXPECT_TRUE(source->is_playing()) << scene;
    }
    EXPECT_EQ(heard().count(AudioEvent::Kind::Play, "menu_music"), 1u) << "never started again";
    EXPECT_GT(source->time(), into_it) << "it plays on";
    EXPECT_EQ(heard().count(AudioEvent::Kind::Stop, "menu_music"), 0u);

    GlobalScripts::CurrLevelIndex = 0;
    open("The City 1");
    EXPECT_EQ(engine().find_any(MenuMusic::kPlayerName), nullptr) << "the level's own music takes over";
    EXPECT_EQ(heard().count(AudioEvent::Kind::Stop, "menu_music"), 1u);
    EXPECT_GE(heard().count(AudioEvent::Kind::Play, "music"), 1u);
}

TEST_F(MenuSound, EveryButtonAFingerCanReachOnEveryMenuScreenClicks) {
    // A screen as a player reaches it: a scene (on a first run or not), the
    // buttons pressed on the way and the seconds waited.
    struct Screen {
        const char* scene;
        bool first_run;
        std::vector<std::string> presses;
        double wait;
    };
    const std::vector<Screen> screens = {
        {"StartUp", true, {}, 2.0},
        {"StartUp", true, {"ConsentDetailsButton"}, 2.0},
        {"Title", false, {}, 0.0},
        {"MainMenu3", true, {}, 6.5},
        {"MainMenu3", false, {}, 0.0},
        {"MainMenu3", false, {"ExitButton"}, 0.0},
        {"MainMenu3", false, {"PrivacyButton"}, 0.0},
        {"PlayerSelection", false, {}, 0.0},
        {"LevelSelection", false, {}, 0.0},
        {"MissionOneLevels", false, {}, 0.0},
        {"MissionTwoLevels", false, {}, 0.0},
        {"MissionThreeLevels", false, {}, 0.0},
        {"HammerSelection", false, {}, 0.0},
    };
    auto reach = [&](const Screen& s) {
        fresh();
        if (!s.first_run) engine().store().set_int("PrivacyPolicy", 1);
        open(s.scene);
        run(s.wait);
        for (const std::string& name : s.presses) {
            SceneObject* o = engine().find(name);
            ASSERT_NE(o, nullptr) << name;
            press(*o);
        }
        run(0.1);
    };
    int pressed = 0;
    for (const Screen& s : screens) {
        std::string where = s.scene;
        for (const auto& p : s.presses) where += " after " + p;
        SCOPED_TRACE(where);
        reach(s);
        // Every button on top where it lies, pressed each on a fresh screen.
        std::vector<std::string> names;
        for (SceneObject* o : engine().all_objects()) {
            const auto* button = o->get_component<Button>();
            if (button == nullptr || !button->interactable || !o->active_in_hierarchy()) continue;
            if (o->name.rfind("House", 0) == 0) continue;  // the adverts' own
            const auto at = UI::current().centre(*o);
            SceneObject* receiver = at ? UI::current().element_at(*at) : nullptr;
            if (receiver == o) names.push_back(o->name);
        }
        ASSERT_FALSE(names.empty());
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            reach(s);
            SceneObject* o = engine().find(name);
            ASSERT_NE(o, nullptr);
            auto clicks = [&] {
                return heard().count(AudioEvent::Kind::OneShot, "click") + heard().count(AudioEvent::Kind::AtPoint, "click");
            };
            const std::size_t before = clicks();
            press(*o);
            EXPECT_EQ(clicks(), before + 1) << name << " gave no single click";
            ++pressed;
        }
    }
    EXPECT_GE(pressed, 30) << "the screens hold at least this many buttons";
}

}  // namespace

TEST_F(MenuSound, EveryButtonAFingerCanReachInALevelSoundsAtOnce) {
    // The level's screens as a player reaches them: the mission dialog, the
    // HUD in play (at the first level, with the locked forms' padlocks, and
    // at the sixth, every form open), the pause panel and each result
    // dialog. The weapons sound their shots; every other button clicks (the
    // transformation's own sound comes seconds later).
    struct Screen {
        const char* name;
        std::function<void()> reach;
    };
    auto start_at = [&](int level) {
        fresh();
        engine().store().set_int("PrivacyPolicy", 1);
        GlobalScripts::CurrLevelIndex = level;
        open("The City 1");
        run(5.5);
    };
    auto start = [&] { start_at(5); };
    auto play_at = [&](int level) {
        start_at(level);
        press(*engine().find("StartButton"));
        run(1.0);
    };
    auto play = [&] { play_at(5); };
    auto dialog = [&](void (GameDialogs::*show)()) {
        return [=, this] {
            play();
            (engine().find_with_tag("MainCamera")->get_component<GameDialogs>()->*show)();
            run(0.6);
        };
    };
    const std::vector<Screen> screens = {
        {"the mission dialog", start},
        {"play at the first level", [&] { play_at(0); }},
        {"play", play},
        {"the pause panel",
         [&] {
             play();
             press(*engine().find("PauseButton"));
             run(0.2);
         }},
        {"the failure dialog", dialog(&GameDialogs::Dia_Failed)},
        {"the time's-up dialog", dialog(&GameDialogs::Dia_TimesUp)},
        {"the game-over dialog", dialog(&GameDialogs::Dia_GameOver)},
        {"the success dialog", dialog(&GameDialogs::Dia_Success)},
    };
    int pressed = 0;
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        s.reach();
        auto reachable = [&](SceneObject* o) {
            const auto* button = o != nullptr ? o->get_component<Button>() : nullptr;
            if (button == nullptr || !button->interactable || !o->active_in_hierarchy()) return false;
            const auto at = UI::current().centre(*o);
            return at && UI::current().element_at(*at) == o;
        };
        std::vector<std::string> names;
        for (SceneObject* o : engine().all_objects()) {
            if (o->name.rfind("House", 0) != 0 && reachable(o)) names.push_back(o->name);
        }
        ASSERT_FALSE(names.empty());
        // The buttons one after another while they stay on screen; the
        // screen is reached again when a press took it away (a scene load,
        // the pause panel, a take-off).
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            if (!reachable(engine().find(name))) s.reach();
            SceneObject* o = engine().find(name);
            ASSERT_TRUE(reachable(o));
            const std::size_t before = heard().events().size();
            press(*o);
            std::vector<std::string> sounds;
            for (std::size_t i = before; i < heard().events().size(); ++i) {
                const AudioEvent& e = heard().events()[i];
                if (e.kind == AudioEvent::Kind::OneShot || e.kind == AudioEvent::Kind::AtPoint ||
                    e.kind == AudioEvent::Kind::Play) {
                    sounds.push_back(e.clip);
                }
            }
            const std::string own = name == "FireButton" ? "rocket_launch" : name == "GunButton" ? "gun_shot" : "click";
            EXPECT_NE(std::find(sounds.begin(), sounds.end(), own), sounds.end()) << name << " gave no " << own;
            ++pressed;
        }
    }
    EXPECT_GE(pressed, 30) << "the level's screens hold at least this many buttons";
}
