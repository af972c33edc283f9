/*
 * Reports the enabling and disabling of a merger to the current physics world state, and does
 * nothing when there is no such state.
 */
#include "engine/physics/MergedCollider.h"

#include "engine/core/Registry.h"
#include "engine/physics/detail/WorldState.h"

namespace ish {

ISH_REGISTER_TYPE(MergedCollider) { t.field("cell_size", &MergedCollider::cell_size); }

void MergedCollider::on_enable() {
    if (auto* w = physics_detail::current_state()) w->merge_enabled(*this);
}

void MergedCollider::on_disable() {
    if (auto* w = physics_detail::current_state()) w->merge_disabled(*this);
}

}  // namespace ish
