#pragma once
// Moves a group of controls out of the way of a panel: while any object of
// `Panels` is active in the scene, the RectTransform on this object is
// offset by `offset` canvas units from where the scene put it (the weapon
// buttons rise above the bike's pedals). Checked every frame.
//
// Scene file (defaults shown): {"type": "ShiftWhileShown", "Panels": [], "offset": [0, 0]}
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <vector>

class ShiftWhileShown : public ish::Component {
public:
    std::vector<ish::Ref<ish::SceneObject>> Panels;
    glm::vec2 offset{0.0f};

    void awake() override;
    void update() override;

    [[nodiscard]] bool shifted() const { return shifted_; }

private:
    glm::vec2 home_{0.0f};
    bool shifted_ = false;
};
