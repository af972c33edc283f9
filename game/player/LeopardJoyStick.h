#pragma once
// On the leopard form: plays its "run" state while the joystick
// "player2joystick" is held and "idle" when it is released (not in flight),
// with a footstep loop like the robot's.
//
// Footsteps: the flag starts true when the component starts, so the first
// run after that is silent; a release stops the loop and clears the flag, so
// from then on every run plays footsteps, as the robot's walk does.
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/Connection.h"
#include "kits/touch/VirtualJoystick.h"

class LeopardJoyStick : public ish::Component {
public:
    static constexpr const char* kJoystickName = "player2joystick";
    static constexpr float kFootstepVolume = 0.1f;

    ish::Ref<ish::Animator> anim;      // this object's animation state machine, taken at start
    ish::Ref<ish::SceneObject> charac;  // not used
    ish::AudioClipPtr footstepsound;
    ish::Ref<ish::AudioSource> audio;

    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    void on_moved(const ish::JoystickEvent& e);
    void on_released(const ish::JoystickEvent& e);

    [[nodiscard]] bool footstep_flag() const { return soundcheck; }

private:
    ish::Ref<ish::SceneObject> joystick;  // looked up by name at start; not used afterwards
    bool soundcheck = true;
    ish::Connection moved_, released_;
};
