#pragma once
// Colour skin of the bike form: dresses its model, once, when the component
// starts: the first time its object is active in the level, so a form first
// shown late is dressed with the value saved by then.
#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <vector>

class BikeMaterial : public ish::Component {
public:
    std::vector<ish::Material> materials;  // not used
    std::vector<ish::Material> Yellow;     // colour 2
    std::vector<ish::Material> Red;        // colour 0
    std::vector<ish::Material> Green;      // colour 1
    std::vector<ish::Material> blue;       // not used
    ish::Ref<ish::SceneObject> head1;      // the model part whose renderer is dressed

    void start() override;
};
