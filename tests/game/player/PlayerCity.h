#pragma once
// The gameplay scene "The City 1" as the game loads it (real scene file,
// prefabs, store in a temp folder, scheduler, physics, UI, input and recorded
// audio), past the briefing hold, with helpers to ask for forms, fly and read
// what the player sees: the current form, the follow camera, the joystick.
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UI.h"
#include "game/mission/GlobalScripts.h"
#include "game/mission/RoboTransformControler.h"
#include "game/mission/TimeController.h"
#include "game/mission/startmission.h"
#include "game/services/CustomAnalytics.h"
#include "game/services/VantiroAds.h"
#include "kits/camera/FollowCamera.h"
#include "kits/touch/VirtualJoystick.h"

#include "game/startup/GameProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace playercity {

constexpr double kFrame = 1.0 / 60.0;

// Everything a fresh process starts with.
inline void fresh_process() { ish::GameProcess::reset(); }

class PlayerCityTest : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_process();
        data_ = std::filesystem::temp_directory_path() /
                ("ish_player_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(data_);
        std::filesystem::create_directories(data_);
        engine_ = std::make_unique<ish::Engine>(ish::EngineConfig{ISH_SOURCE_DIR "/assets", data_, true, 7});
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove_all(data_);
    }

    // Loads "The City 1" at `level` and runs through the briefing hold, so
    // the game clock runs.
    void load(int level) {
        GlobalScripts::CurrLevelIndex = level;
        engine_->scenes().load_now("The City 1");
        frame();
        run(5.05);
        ASSERT_EQ(engine_->clock.time_scale, 1.0) << "the briefing hold is over";
    }
    // The mission dialog's start button: the dialog goes, the controls show.
    void start_mission() {
        ish::Button* start = object("StartButton").get_component<ish::Button>();
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(start->click());
        frames(3);
        ASSERT_FALSE(active("MissionDialog"));
    }
    void frame() { engine_->step(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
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

    ish::Engine& engine() { return *engine_; }
    ish::SceneObject& object(std::string_view name) {
        ish::SceneObject* o = engine_->find_any(name);
        if (o == nullptr) throw std::runtime_error("no object named " + std::string(name));
        return *o;
    }
    bool active(std::string_view name) { return object(name).active_in_hierarchy(); }
    RoboTransformControler& controller() { return *object("Controls").get_component<RoboTransformControler>(); }
    ish::SceneObject& current() { return *controller().getcurrent_objplayer().get(); }
    ish::FollowCamera& camera() { return *object("Main Camera").get_component<ish::FollowCamera>(); }
    ish::VirtualJoystick& stick() { return *object("playerjoystick").get_component<ish::VirtualJoystick>(); }

    // A form button's request, as its click binding makes it.
    void request(const std::string& form) {
        ASSERT_TRUE(engine_->call(controller(), "start_transformationto_Obj", form)) << form;
    }
    void fly(bool on) { ASSERT_TRUE(engine_->call(controller(), "onflymode", on)); }

    // Times the transformation sound was started so far.
    std::size_t transform_sounds() {
        return ish::Audio::current().recording()->count(ish::AudioEvent::Kind::OneShot, "transform_whine");
    }

    std::filesystem::path data_;
    std::unique_ptr<ish::Engine> engine_;
};

inline void expect_vec(const glm::vec3& got, const glm::vec3& want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what << " x";
    EXPECT_NEAR(got.y, want.y, tolerance) << what << " y";
    EXPECT_NEAR(got.z, want.z, tolerance) << what << " z";
}

// The difference of two headings in degrees, in -180..180.
inline float angle_between(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

}  // namespace playercity
