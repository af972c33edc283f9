#pragma once
// Places a copy of an environment template (a block of buildings, a park)
// at its own object's position and rotation when the scene starts. The copy
// is always active, even when the template itself is kept inactive in the
// scene; the template is left as it is.
#include "engine/core/Component.h"

class env : public ish::Component {
public:
    ish::Ref<ish::SceneObject> enver;  // the environment template to place

    void start() override;
};
