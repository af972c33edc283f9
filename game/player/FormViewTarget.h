#pragma once
// A camera target that stays with whatever form is in play: every frame it
// moves its object to the current form of the controller (on the object
// tagged "controls") raised by `height`, and turns it to the form's heading
// (yaw only), so a follow camera aimed at it frames that form from behind.
// The robot's close view during a transformation uses it: while a form
// changes into another the robot waits hidden where it was last put, with
// the heading it had then, and the view must be of the form that stays.
// Without a controller or a current form it stays where it is.
//
// Scene file (defaults shown): {"type": "FormViewTarget", "height": 3}
#include "engine/core/Component.h"

class FormViewTarget : public ish::Component {
public:
    float height = 3.0f;  // world units above the form's origin

    // Moves the object now (also done every frame).
    void follow();

    void update() override { follow(); }
};
