#include "game/dressing/Lookat.h"

#include "engine/core/SceneObject.h"

ISH_REGISTER_TYPE(Lookat) { Lookat::describe(t); }

void Lookat::update() {
    const glm::vec3 target = player.require("player").transform().position();
    transform().look_at(target);
}
