#pragma once
// Level glue for the player's health bar: every frame the PlayerHealth on
// the same object shows the current form's hit points (its DamageManager's
// HP out of `FullHP`, scaled to the bar's maxHealth), and the object follows
// the form, so that the bar's death effects play where the form fell. The
// current form is the controller's (RoboTransformControler on the object
// tagged "controls"); while there is none, or it is not in play yet (hidden
// while a transformation brings it in), the bar keeps its last value. It
// comes before the PlayerHealth on its object, so the bar shows this frame's
// hit points, and looks again after the due calls (a form shown by a
// transformation's routine), writing the bar's fill the way PlayerHealth
// does when the health changed there.
//
// Scene file (defaults shown): {"type": "PlayerHealthLink", "FullHP": 3000}
#include "engine/core/Component.h"

class PlayerHealthLink : public ish::Component {
public:
    int FullHP = 3000;

    void update() override;
    void late_update() override;

private:
    // Sets the bar's health from the current form in play; true when it changed.
    bool follow();
};
