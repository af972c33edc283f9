/*
 * Each update re-aims the object from the target's current position, storing nothing between
 * frames.
 */
#include "game/dressing/Lookat.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

ISH_REGISTER_TYPE(Lookat) {
    t.field("player", &Lookat::player);
}

void Lookat::update() {
    const glm::vec3 target = player.require("player").transform().position();
    transform().look_at(target);
}
