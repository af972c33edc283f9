#pragma once
// A marker component with no fields and no behaviour. Scenes carry it where
// an object only needs to be recognisable by type.
#include "engine/core/Component.h"

class Takingvalues : public ish::Component {};
