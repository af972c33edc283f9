#pragma once
// Marks the form in play among the HUD's form buttons, so a player sees at a
// glance which form they drive and that its button has nothing to change:
// every frame, the Image of the button whose form (by object name, `Forms`
// in the order of `Buttons`) is the current form takes `current` as its
// colour, the others `normal`. While a transformation plays (no form on
// screen) the last form stays marked; before any form, none is.
//
// Scene file (defaults shown):
//   {"type": "CurrentFormMark", "Buttons": [], "Forms": [],
//    "normal": [1, 1, 1, 1], "current": [1, 1, 1, 1]}
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

class CurrentFormMark : public ish::Component {
public:
    std::vector<ish::Ref<ish::SceneObject>> Buttons;
    std::vector<std::string> Forms;
    glm::vec4 normal{1.0f};
    glm::vec4 current{1.0f};

    void late_update() override;

    // The form marked now ("" before any form was in play).
    [[nodiscard]] const std::string& marked() const { return marked_; }

private:
    std::string marked_;
};
