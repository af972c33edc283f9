/*
 * Turns a wheel in its own space every frame: a fixed step of 0.02 s and a speed of 15 give 3
 * degrees.
 */
#include "game/player/Transformback_Tire.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

ISH_REGISTER_TYPE(Transformback_Tire) { t.field("bikeScript", &Transformback_Tire::bikeScript); }

void Transformback_Tire::update() {
    const double step = ish::Engine::current().clock.fixed_step;
    const float degrees = static_cast<float>(step * 10.0) * bikeScript.require("bikeScript").current_speed();
    transform().rotate(glm::vec3(degrees, 0.0f, 0.0f), ish::Space::Self);
}
