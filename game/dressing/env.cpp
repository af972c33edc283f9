/*
 * Runs once at start: resolves the template reference, instantiates it at this object's pose and
 * switches the copy on.
 */
#include "game/dressing/env.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(env) {
    t.field("enver", &env::enver);
}

void env::start() {
    const ish::SceneObject& original = enver.require("enver");
    ish::SceneObject& copy = ish::Engine::current().instantiate(original, transform().position(), transform().rotation());
    copy.set_active(true);
}
