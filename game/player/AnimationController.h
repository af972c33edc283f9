#pragma once
// Four one-shot moves of a form's animation, bound to buttons: each sets the
// animation trigger of its name ("go", "back", "left", "right").
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"

class AnimationController : public ish::Component {
public:
    // The animation state machine of this object, taken when the component starts.
    ish::Ref<ish::Animator> animator;

    void start() override;
    void go();
    void back();
    void left();
    void right();
};
