/*
 * Switches the Animator between two named states on joystick events and starts or stops a footstep
 * loop with them. on_enable and on_disable pair the subscriptions, start() takes the Animator both
 * handlers need, and soundcheck carries the sound state from one event to the next. Events of
 * other joysticks, and those that come in flight, change nothing.
 */
#include "game/player/LeopardJoyStick.h"

#include "engine/audio/AudioClipField.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/player/RoboTransformControler.h"

ISH_REGISTER_TYPE(LeopardJoyStick) {
    t.field("charac", &LeopardJoyStick::charac);
    t.field("footstepsound", &LeopardJoyStick::footstepsound);
    t.field("audio", &LeopardJoyStick::audio);
}

void LeopardJoyStick::start() {
    joystick = ish::Ref<ish::SceneObject>(ish::Engine::current().find("playerjoystick"));
    anim = ish::Ref<ish::Animator>(get_component<ish::Animator>());
    soundcheck = true;
}

void LeopardJoyStick::on_enable() {
    moved_ = ish::VirtualJoystick::moved().connect(*this, [this](const ish::JoystickEvent& e) { on_moved(e); });
    released_ = ish::VirtualJoystick::released().connect(*this, [this](const ish::JoystickEvent& e) { on_released(e); });
}

void LeopardJoyStick::on_disable() {
    moved_.disconnect();
    released_.disconnect();
}

// The lambdas capture this, so a destroyed component must not stay connected.
void LeopardJoyStick::on_destroy() { on_disable(); }

void LeopardJoyStick::on_moved(const ish::JoystickEvent& e) {
    if (e.name != kJoystickName || RoboTransformControler::flymode) return;
    ish::Animator& a = anim.require("anim");
    // Move events come every frame the stick is held: the run goes on rather
    // than starting over each frame.
    if (a.current_state() != "run") a.play("run");
    // While the flag is set the source is left alone, so a held stick does not restart the clip
    // with each event.
    if (!soundcheck) {
        ish::AudioSource& source = audio.require("audio");
        source.clip = footstepsound;
        source.loop = true;
        source.play();
        source.volume = kFootstepVolume;
        soundcheck = true;
    }
}

void LeopardJoyStick::on_released(const ish::JoystickEvent& e) {
    if (e.name != kJoystickName || RoboTransformControler::flymode) return;
    anim.require("anim").play("idle");
    // Already true before any run, so a first release clears it as well.
    if (soundcheck) {
        ish::AudioSource& source = audio.require("audio");
        source.clip = nullptr;
        source.stop();
        soundcheck = false;
    }
}
