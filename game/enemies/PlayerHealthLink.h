#pragma once
// Level glue for the player's health bar: every frame the PlayerHealth on
// the same object shows the current form's hit points (its DamageManager's
// HP out of `FullHP`, scaled to the bar's maxHealth), and the object follows
// the form, so that the bar's death effects play where the form fell. The
// current form is the controller's (RoboTransformControler on the object
// tagged "controls"); while there is none the bar keeps its last value.
//
// Scene file (defaults shown): {"type": "PlayerHealthLink", "FullHP": 3000}
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

class PlayerHealthLink : public ish::Component {
public:
    int FullHP = 3000;

    void update() override;
};
