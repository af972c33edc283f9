#pragma once
// On the transformation model (the controller's `Animrobot`): makes the
// model play the change into the form a robot-to-form sequence brings in.
// While the model is shown, every frame it reads the current form of the
// controller on the object tagged "controls" (the sequence names it before
// the model plays), sets the model's animation int "form" (1 "leopard";
// 2 "bike"; 3 "helicopter"; 4 "plane"; 5 the car, "car" or "truck"; 0 any
// other) and shows, of `variants`, only the one for that form
// (variants[form - 1]: the parts of that form, which unfold as the robot
// folds away). Every direct child of the model (the robot and the variants)
// is turned, upright, to the current form's heading, so the change plays
// facing the way the form will face; the model's own rotation is left as the
// scene has it. Without a controller or a current form it does nothing.
//
// Scene file: {"type": "TransformationModel", "variants": ["Ground", "Bike", "Helicopter", "Plane", "Car"]}
#include "engine/core/Component.h"

#include <string_view>
#include <vector>

class TransformationModel : public ish::Component {
public:
    std::vector<ish::Ref<ish::SceneObject>> variants;

    // The animation's "form" value for a form's object name.
    [[nodiscard]] static int form_number(std::string_view form);

    void update() override;
};
