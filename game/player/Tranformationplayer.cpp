/*
 * Drives one animator flag: start() looks up the Animator, and both operations write the bool
 * "start" through that reference, so start() has to run before them.
 */
#include "game/player/Tranformationplayer.h"

#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(Tranformationplayer) {
    t.op("play_transformation", &Tranformationplayer::play_transformation);
    t.op("off_transformation", &Tranformationplayer::off_transformation);
}

void Tranformationplayer::start() { anim = ish::Ref<ish::Animator>(get_component<ish::Animator>()); }

void Tranformationplayer::play_transformation() { anim.require("anim").set_bool("start", true); }

void Tranformationplayer::off_transformation() { anim.require("anim").set_bool("start", false); }
