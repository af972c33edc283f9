/*
 * Recomputes the sky angle from total clock time on every update, so rounding never accumulates;
 * at speed 2, 30 s gives 60 degrees.
 */
#include "game/dressing/skyboxrotation.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/RenderSettings.h"

ISH_REGISTER_TYPE(skyboxrotation) {
    t.field("speed", &skyboxrotation::speed);
}

void skyboxrotation::update() {
    const double angle = ish::Engine::current().clock.time * static_cast<double>(speed);
    ish::RenderSettings::skybox_material().set_float("_Rotation", static_cast<float>(angle));
}
