/*
 * Sends one blast to the camera's shake from where the object stands at start().
 */
#include "game/hud/BlastShake.h"

#include "engine/core/Registry.h"
#include "game/hud/CameraShake.h"

ISH_REGISTER_TYPE(BlastShake) {
    t.field("strength", &BlastShake::strength);
    t.field("radius", &BlastShake::radius);
}

void BlastShake::start() { CameraShake::blast(transform().position(), strength, radius); }
