/*
 * Runs the slider and the asynchronous scene load side by side, one step per frame, and lets the
 * scene activate when both have got far enough. The routine owns its copy of the bar settings, so
 * they outlast the button press that started it.
 */
#include "game/menus/LoadingBar.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"

#include <cmath>

namespace menus {

// Rounds to the nearest whole percent, with halves going up: 0.456 reads 46% and 0.125 reads 13%.
std::string percent_text(float value) {
    return fmt::format("<size=35>{}%</size>", std::lround(static_cast<double>(value) * 100.0));
}

ish::Routine run_loading_bar(LoadingBar bar) {
    co_await ish::next_frame();
    ish::Engine& engine = ish::Engine::current();
    std::shared_ptr<ish::AsyncLoad> load = engine.scenes().load_scene_async(bar.scene);
    load->allow_scene_activation = false;
    ish::logf("Pro :{}", load->progress());
    while (true) {
        // A failed load also reports done: tell the two apart first.
        if (load->failed()) {
            ish::logf("loading \"{}\" failed: {}", bar.scene, load->error());
            if (ish::SceneObject* display = bar.display.get()) display->set_active(false);
            if (ish::Slider* slider = bar.slider.get()) slider->set_value(0.0f);
            co_return;
        }
        if (load->done()) co_return;
        ish::Slider& slider = bar.slider.require(bar.slider_field);
        // Adds to whatever the slider already holds, so the fill starts from the scene's value; a
        // 0.05 second frame adds 0.01.
        slider.set_value(slider.value() + static_cast<float>(ish::Engine::current().clock.delta * 0.2));
        if (!bar.percent_field.empty()) bar.percent.require(bar.percent_field).text = percent_text(slider.value());
        // The exact comparison relies on the slider stopping at its maximum of 1.
        if (load->progress() >= 0.9f && slider.value() == 1.0f) load->allow_scene_activation = true;
        co_await ish::next_frame();
    }
}

}  // namespace menus
