#pragma once
// Keeps the player's forms (objects tagged "Player") in the play area: a
// square of 2 × half_size world units round the world origin, under a
// ceiling. A form in the air within `margin` of the edge is turned about the
// vertical axis toward the middle, harder the nearer the edge it is (up to
// 70 degrees a second), so a plane or a helicopter comes round in a wide
// turn instead of leaving the city; a form never goes past the edge (it is
// held there) or above the ceiling. A form that has fallen below `floor`
// (through the ground) is put back on the ground where it is, at rest.
// Ground forms meet the scene's barrier first; this is the guarantee.
#include "engine/core/Component.h"

class PlayAreaBounds : public ish::Component {
public:
    float half_size = 440.0f;  // world units from the origin to each edge, along x and z
    float margin = 90.0f;      // the band inside the edge in which flying forms turn back
    float ceiling = 150.0f;    // the highest a form may fly
    float floor = -5.0f;       // below this a form has fallen through the ground

    // Turns, holds and lifts one form as the frame needs (`dt` seconds of game time).
    void keep_in(ish::SceneObject& form, float dt) const;

    void late_update() override;
};
