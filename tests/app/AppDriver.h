#pragma once
// The test component of tests/app/data's scenes: its operations are what the
// scenes' buttons call, and its frame hook reports the back key. Include it
// in one source file of a test program.
#include "engine/analytics/Analytics.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"

#include <string>

class AppDriver : public ish::Component {
public:
    void Load(std::string scene) { ish::Engine::current().scenes().load_scene(scene); }
    // Two saved keys and an event, as a result dialog would write them.
    void Save() {
        ish::Engine& e = ish::Engine::current();
        e.store().set_int("Tank1", 3);
        e.store().set_string("GameId", "pack/");
        ish::Analytics::current().log_event("Save_3");
    }
    void Event(std::string name) { ish::Analytics::current().log_event(name); }
    void Say(std::string line) { ish::log(line); }
    void Quit() { ish::Engine::current().platform().quit(); }
    void Pause() {
        ish::Engine::current().clock.time_scale = 0.0;
        ish::log("paused");
    }
    void Flood(int lines) {
        for (int i = 0; i < lines; ++i) ish::logf("flood {}", i);
    }
    // From now on every frame writes the frame number under two keys.
    void Autosave() { autosave_ = true; }

    void update() override {
        ish::Engine& e = ish::Engine::current();
        const ish::Input& input = ish::Input::current();
        if (input.back_down()) ish::log("back key down");
        if (input.back_up()) ish::log("back key up");
        if (input.key("space")) ish::log("space held");
        if (autosave_) {
            const int frame = static_cast<int>(e.frame());
            e.store().set_int("Tank2", frame);
            e.store().set_int("Tank3", frame);
        }
    }

private:
    bool autosave_ = false;
};

ISH_REGISTER_TYPE(AppDriver) {
    t.op("Load", &AppDriver::Load);
    t.op("Save", &AppDriver::Save);
    t.op("Event", &AppDriver::Event);
    t.op("Say", &AppDriver::Say);
    t.op("Quit", &AppDriver::Quit);
    t.op("Pause", &AppDriver::Pause);
    t.op("Flood", &AppDriver::Flood);
    t.op("Autosave", &AppDriver::Autosave);
}
