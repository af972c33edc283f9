#pragma once
// On the transformation animation model (the controller's `Animrobot`): turns
// the model's bool "start" on and off, which plays the transformation clip
// and returns the model to its standing pose.
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"

class Tranformationplayer : public ish::Component {
public:
    // The animation state machine of this object, taken when the component starts.
    ish::Ref<ish::Animator> anim;

    void start() override;
    // Sets "start" to true: the transformation plays.
    void play_transformation();
    // Sets "start" to false: back to the standing pose.
    void off_transformation();
};
