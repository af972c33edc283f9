#pragma once
// Keeps its object's forward axis (+Z) pointed at another object every frame:
// a turret head, a sign, a camera rig following the player. When both stand
// at the same point there is no direction to face and the object keeps its
// rotation.
#include "engine/core/Component.h"

class Lookat : public ish::Component {
public:
    ish::Ref<ish::SceneObject> player;  // the object to face

    void update() override;
};
