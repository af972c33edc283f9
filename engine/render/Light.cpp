/*
 * Enabled lights sit in the shared LiveList, whose first live entry is the main one; removal moves
 * the last entry into the gap, so with A, B and C listed, disabling A makes C main.
 */
#include "engine/render/Light.h"

#include "engine/render/LiveList.h"
#include "engine/core/Registry.h"

namespace ish {

Light* Light::main() { return LiveList<Light>::instance().first(); }

void Light::on_enable() { LiveList<Light>::instance().add(*this, live_slot_); }

void Light::on_disable() { LiveList<Light>::instance().remove(*this, live_slot_); }

glm::vec3 Light::direction() const { return glm::normalize(transform().forward()); }

}  // namespace ish

using ish::Light;
ISH_REGISTER_TYPE(Light) {
    t.field("colour", &Light::colour);
    t.field("intensity", &Light::intensity);
    t.field("ambient", &Light::ambient);
    t.field("shadow_strength", &Light::shadow_strength);
}
