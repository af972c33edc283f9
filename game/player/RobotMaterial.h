#pragma once
// Colour skin of the robot form: dresses its model and shows the
// colour's extra part of `king`, once, when the component
// starts: the first time its object is active in the level, so a form first
// shown late is dressed with the value saved by then.
#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <vector>

class RobotMaterial : public ish::Component {
public:
    std::vector<ish::Material> materials;  // not used
    std::vector<ish::Material> Yellow;     // colour 2
    std::vector<ish::Material> Red;        // colour 0
    std::vector<ish::Material> Green;      // colour 1
    std::vector<ish::Material> blue;       // not used
    ish::Ref<ish::SceneObject> head1;      // the model part whose renderer is dressed
    // Extra parts, one per colour in reverse order: [2] red, [1] green, [0] yellow.
    std::vector<ish::Ref<ish::SceneObject>> king;
    std::vector<ish::Ref<ish::SceneObject>> hand;  // not used

    void start() override;
};
