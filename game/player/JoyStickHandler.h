#pragma once
// On the robot form: turns the events of the joystick "playerjoystick" into
// the robot's walk blend ("horizontal", "vertical"), its flight pose (bool
// "flymode") and its footstep loop.
//
// Listens to the joystick events while enabled, so only while the robot is
// the current form (hidden forms are inactive). The footstep flag starts true
// when the component starts: the first walk after that plays no footsteps;
// each release stops the loop and clears the flag, and the next move starts
// it again.
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/Connection.h"
#include "kits/touch/VirtualJoystick.h"

class JoyStickHandler : public ish::Component {
public:
    static constexpr const char* kJoystickName = "playerjoystick";
    static constexpr float kFootstepVolume = 0.1f;

    ish::Ref<ish::Animator> anim;      // this object's animation state machine, taken at start
    ish::AudioClipPtr footstepsound;   // footstep loop
    ish::Ref<ish::AudioSource> audio;  // plays the footstep loop

    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    // Every frame: "flymode" follows the flight flag.
    void update() override;

    void on_moved(const ish::JoystickEvent& e);
    void on_released(const ish::JoystickEvent& e);

    [[nodiscard]] bool footstep_flag() const { return soundcheck; }

private:
    ish::Ref<ish::SceneObject> joystick;  // looked up by name at start; not used afterwards
    bool soundcheck = true;               // footstep flag
    ish::Connection moved_, released_;
};
