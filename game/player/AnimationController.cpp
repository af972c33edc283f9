/*
 * Turns button operations into animator triggers: start() takes the Animator on the same object,
 * and each move goes through that reference. start() has to run first, as a move with an empty
 * reference stops at require.
 */
#include "game/player/AnimationController.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(AnimationController) {
    t.op("go", &AnimationController::go);
    t.op("back", &AnimationController::back);
    t.op("left", &AnimationController::left);
    t.op("right", &AnimationController::right);
}

void AnimationController::start() { animator = ish::Ref<ish::Animator>(get_component<ish::Animator>()); }

void AnimationController::go() { animator.require("animator").set_trigger("go"); }

void AnimationController::back() { animator.require("animator").set_trigger("back"); }

void AnimationController::left() { animator.require("animator").set_trigger("left"); }

void AnimationController::right() { animator.require("animator").set_trigger("right"); }
