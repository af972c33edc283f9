#include "kits/weapons/DamageBase.h"

namespace ish {

ISH_REGISTER_TYPE(DamageBase) { DamageBase::describe(t); }

}  // namespace ish
