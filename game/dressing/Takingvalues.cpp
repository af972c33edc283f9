#include "game/dressing/Takingvalues.h"

ISH_REGISTER_TYPE(Takingvalues) {}
