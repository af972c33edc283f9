#pragma once
// A gameplay scene as the game loads it: the real scene file ("The City 1"
// unless a test names "The City 3") with its prefabs, the real store in a
// temp folder, the real scheduler, physics, UI, input and (recorded) audio.
// Process-wide state is put back to a fresh process's values first, as a new
// run of the game would have it. Helpers run frames, find objects, press
// buttons and the back key, and read what the player sees and hears.
#include "engine/analytics/Analytics.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "game/mission/GameDialogs.h"
#include "game/mission/GlobalScripts.h"
#include "game/mission/TimeController.h"
#include "game/mission/startmission.h"
#include "game/player/RoboTransformControler.h"
#include "game/services/CustomAnalytics.h"
#include "game/services/VantiroAds.h"
#include "game/startup/GameProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ish::testing {

// The frame of every city test, in real seconds.
constexpr double kFrame = 1.0 / 60.0;

class CityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ish::GameProcess::reset();
        data_ = std::make_unique<TempDir>("ish-city");
        engine_ = std::make_unique<ish::Engine>(ish::EngineConfig{ISH_SOURCE_DIR "/assets", data_->path(), true, 7});
    }
    void TearDown() override {
        engine_.reset();
        data_.reset();
    }

    ish::Engine& engine() { return *engine_; }
    ish::SettingsStore& store() { return engine_->store(); }

    // Loads the gameplay scene at `level` and runs its first frame (the
    // components start in it).
    void load(int level, std::string_view scene = "The City 1") {
        GlobalScripts::CurrLevelIndex = level;
        engine_->scenes().load_now(scene);
        frame();
    }
    void frame() { engine_->step(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Frames until `seconds` of real time have run.
    void run(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }
    // Frames until `done` holds (at most `limit` seconds); the seconds it took.
    double run_until(const std::function<bool()>& done, double limit = 10.0) {
        double t = 0.0;
        while (!done() && t < limit) {
            frame();
            t += kFrame;
        }
        return t;
    }
    // Past the 5-second briefing hold (started in the first frame).
    void past_briefing() { run(5.0); }

    ish::SceneObject& object(std::string_view name) {
        ish::SceneObject* o = engine_->find_any(name);
        if (o == nullptr) throw std::runtime_error("no object named " + std::string(name));
        return *o;
    }
    bool active(std::string_view name) { return object(name).active_in_hierarchy(); }
    std::string text(std::string_view name) { return object(name).get_component<ish::Text>()->text; }
    // Clicks a button in this frame's input phase, as a release over it would.
    void click(std::string_view name) {
        ish::Button* b = object(name).get_component<ish::Button>();
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->click()) << name << " did not click";
    }
    // A finger goes down on the element's centre in one frame and lifts in
    // the next; the button clicks in that second frame's input phase. The
    // lift is pushed, not yet run: the caller runs the frame.
    void press_and_lift(std::string_view name) {
        const auto centre = ish::UI::current().centre(object(name));
        ASSERT_TRUE(centre.has_value()) << name;
        ish::Input::current().push_pointer(*centre, true);
        frame();
        ish::Input::current().push_pointer(*centre, false);
    }
    // The back key goes down in the next frame (and up in the one after).
    void push_back_key() { ish::Input::current().push_key("escape", true); }
    void release_back_key() { ish::Input::current().push_key("escape", false); }
    void back_key() {
        push_back_key();
        frame();
        release_back_key();
        frame();
    }

    // The mission dialog's start button: the dialog goes, the controls show.
    void start_mission() {
        click("StartButton");
        frames(3);
        ASSERT_FALSE(active("MissionDialog"));
    }

    GameDialogs& dialogs() { return *object("Main Camera").get_component<GameDialogs>(); }
    TimeController& timer() { return *object("Main Camera").get_component<TimeController>(); }
    RoboTransformControler& controller() { return *object("Controls").get_component<RoboTransformControler>(); }
    // Calls a registered operation by name, as a delayed call or binding would.
    void call(ish::Component& c, std::string_view op) { ASSERT_TRUE(engine_->call(c, op)) << op; }

    [[nodiscard]] std::size_t events(std::string_view name) const { return ish::Analytics::current().count(name); }
    [[nodiscard]] std::size_t clicks_heard() {
        return ish::Audio::current().recording()->count(ish::AudioEvent::Kind::OneShot, "click");
    }
    [[nodiscard]] double time_scale() const { return engine_->clock.time_scale; }

    std::unique_ptr<TempDir> data_;
    std::unique_ptr<ish::Engine> engine_;
};

}  // namespace ish::testing
