/*
 * Turns a shared index into a camera glide: the selection operations change count, update resolves
 * it to a viewpoint, and late_update moves the camera part of the way there. Confirming saves the
 * index before loading the next scene. The index is static and outlives the component, so start
 * resets it.
 */
#include "game/menus/CameraController.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/store/SettingsStore.h"
#include "game/menus/LoadingBar.h"
#include "game/menus/MenuSupport.h"

#include <algorithm>
#include <cmath>

int CameraController::count = 0;

ISH_REGISTER_TYPE(CameraController) {
    t.field("views", &CameraController::views);
    t.field("transitionSpeed", &CameraController::transitionSpeed);
    t.field("currentView", &CameraController::currentView);
    t.field("loadingSlider", &CameraController::loadingSlider);
    t.field("loadingText", &CameraController::loadingText);
    t.op("_next", &CameraController::_next);
    t.op("_previous", &CameraController::_previous);
    t.op("_Selected", &CameraController::_Selected);
    t.op("nextScene", &CameraController::nextScene);
    t.op("_back", &CameraController::_back);
    t.op("LoadScene", &CameraController::LoadScene);
}

float CameraController::lerp_angle(float from, float to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The difference brought into -180..180: the shorter way round.
    float delta = std::fmod(to - from, 360.0f);
    // fmod keeps the sign of the difference, so it may be negative here. From 350 to 10 the -340
    // becomes 20, and the blend ends at 370, the same direction as 10.
    if (delta < 0.0f) delta += 360.0f;
    // From 10 to 350 the 340 becomes -20, so the turn goes down through 0.
    if (delta > 180.0f) delta -= 360.0f;
    return from + delta * t;
}

void CameraController::step_towards(ish::Transform& camera, const ish::Transform& target, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    camera.set_position(glm::mix(camera.position(), target.position(), t));
    const glm::vec3 from = camera.euler_angles();
    const glm::vec3 to = target.euler_angles();
    camera.set_euler_angles(glm::vec3(lerp_angle(from.x, to.x, t), lerp_angle(from.y, to.y, t),
                                      lerp_angle(from.z, to.z, t)));
}

void CameraController::start() {
    // The glide runs on scaled time, so a time scale of 0 left by an earlier scene would hold the
    // camera still.
    mission::set_time_scale(1.0);
    count = 0;
}

void CameraController::update() { currentView = &mission::element(views, count, "views"); }

void CameraController::late_update() {
    const ish::SceneObject& view = currentView.require("currentView");
    // At a speed of 2, a frame of 0.02 s closes 4% of the gap; one of 0.6 s gives 1.2, which
    // step_towards clamps to 1.
    const float t = static_cast<float>(ish::Engine::current().clock.delta) * transitionSpeed;
    step_towards(transform(), view.transform(), t);
}

void CameraController::_next() {
    // With three views the index runs 0, 1, 2 and back to 0.
    if (count == static_cast<int>(views.size()) - 1) {
        count = 0;
    } else {
        ++count;
    }
}

void CameraController::_previous() {
    if (count == 0) {
        count = 2;
    } else {
        --count;
    }
}

void CameraController::_Selected() {
    ish::Engine::current().store().set_int("Robot", count);
    menus::load_relative(+1);
}

void CameraController::nextScene() { menus::load_relative(+1); }

void CameraController::_back() { ish::Engine::current().scenes().load_scene("MainMenu3"); }

ish::Routine CameraController::LoadScene() {
    menus::LoadingBar bar;
    bar.scene = "HammerSelection";
    bar.slider = loadingSlider;
    bar.slider_field = "loadingSlider";
    bar.percent = loadingText;
    bar.percent_field = "loadingText";
    return menus::run_loading_bar(std::move(bar));
}
