#pragma once
// The rocket launcher of a form, on the form's child named "rocketnozzle".
// onfirerocket(): plays `rocketsound` once through `player`, spawns a copy of
// the `bullet` template at `muzzlePoint` (position and rotation) and sets its
// rigid body's velocity to the muzzle's forward axis times `speed`.
//
// The rocket is given its form as owner (when its Damage has none), so that
// it passes through the form that fires it instead of going off on it.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

class Rocketbombing : public ish::Component {
public:
    ish::Ref<ish::SceneObject> bullet;       // the rocket template (with a rigid body)
    ish::Ref<ish::SceneObject> muzzlePoint;  // launch point; its forward axis is the launch direction
    float speed = 10.0f;                     // launch speed, world units per second
    ish::AudioClipPtr rocketsound;
    ish::Ref<ish::AudioSource> player;       // plays the launch sound

    // Launches one rocket; returns it.
    ish::SceneObject& launch();
    void onfirerocket() { (void)launch(); }
};
