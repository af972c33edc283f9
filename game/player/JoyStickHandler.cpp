/*
 * Drives the robot's Animator and footstep source from joystick events. start() takes the
 * Animator, while on_enable and on_disable pair the subscriptions. The static flymode picks the
 * path in both handlers: in flight they write at most the pose bool and leave the walk axes and
 * the sound alone.
 */
#include "game/player/JoyStickHandler.h"

#include "engine/audio/AudioClipField.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/player/RoboTransformControler.h"

ISH_REGISTER_TYPE(JoyStickHandler) {
    t.field("footstepsound", &JoyStickHandler::footstepsound);
    t.field("audio", &JoyStickHandler::audio);
}

void JoyStickHandler::start() {
    joystick = ish::Ref<ish::SceneObject>(ish::Engine::current().find(kJoystickName));
    anim = ish::Ref<ish::Animator>(get_component<ish::Animator>());
    soundcheck = true;
}

void JoyStickHandler::on_enable() {
    moved_ = ish::VirtualJoystick::moved().connect(*this, [this](const ish::JoystickEvent& e) { on_moved(e); });
    released_ = ish::VirtualJoystick::released().connect(*this, [this](const ish::JoystickEvent& e) { on_released(e); });
}

void JoyStickHandler::on_disable() {
    moved_.disconnect();
    released_.disconnect();
}

// The handlers capture this, so they must not stay connected after the component is gone.
void JoyStickHandler::on_destroy() { on_disable(); }

// Polling keeps the pose in step with take-off and landing even when no joystick event arrives.
void JoyStickHandler::update() { anim.require("anim").set_bool("flymode", RoboTransformControler::flymode); }

void JoyStickHandler::on_moved(const ish::JoystickEvent& e) {
    if (e.name != kJoystickName) return;
    ish::Animator& a = anim.require("anim");
    if (RoboTransformControler::flymode) {
        a.set_bool("flymode", true);
        return;
    }
    a.set_bool("flymode", false);
    // Move events repeat while the stick is held; the flag lets only the first one after a release
    // call play().
    if (!soundcheck) {
        ish::AudioSource& source = audio.require("audio");
        source.clip = footstepsound;
        source.loop = true;
        source.play();
        source.volume = kFootstepVolume;
        soundcheck = true;
    }
    a.set_float("horizontal", e.axes.x);
    a.set_float("vertical", e.axes.y);
}

void JoyStickHandler::on_released(const ish::JoystickEvent& e) {
    ish::Animator& a = anim.require("anim");
    if (e.name != kJoystickName) {
        // The one effect another joystick has on the robot.
        if (RoboTransformControler::flymode) a.set_bool("flymode", true);
        return;
    }
    if (RoboTransformControler::flymode) return;
    a.set_bool("flymode", false);
    // The flag is true from start() on with nothing playing yet, so the first release just clears
    // it and thereby arms the sound for the next move.
    if (soundcheck) {
        ish::AudioSource& source = audio.require("audio");
        source.clip = nullptr;
        source.stop();
        soundcheck = false;
    }
    a.set_float("horizontal", e.axes.x);
    a.set_float("vertical", e.axes.y);
}
