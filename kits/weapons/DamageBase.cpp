/*
 * Registers the four damage fields under the names scene files use, so data can set them.
 */
#include "kits/weapons/DamageBase.h"

#include "engine/core/Registry.h"

namespace ish {

ISH_REGISTER_TYPE(DamageBase) {
    t.field("Effect", &DamageBase::Effect);
    t.field("Owner", &DamageBase::Owner);
    t.field("Damage", &DamageBase::Damage);
    t.field("TargetTag", &DamageBase::TargetTag);
}

}  // namespace ish
