/*
 * Tints each button image according to whether its paired name matches the current form. Pairs
 * share an index, so surplus entries in the longer list are ignored.
 */
#include "game/hud/CurrentFormMark.h"

#include "engine/core/Registry.h"
#include "engine/ui/Image.h"
#include "game/hud/PlayerForm.h"

#include <algorithm>

ISH_REGISTER_TYPE(CurrentFormMark) {
    t.field("Buttons", &CurrentFormMark::Buttons);
    t.field("Forms", &CurrentFormMark::Forms);
    t.field("normal", &CurrentFormMark::normal);
    t.field("current", &CurrentFormMark::current);
}

void CurrentFormMark::late_update() {
    // While there is no current form the last name is kept, and the mark stays put.
    if (const ish::SceneObject* form = hud::current_form()) marked_ = form->name;
    const std::size_t n = std::min(Buttons.size(), Forms.size());
    for (std::size_t i = 0; i < n; ++i) {
        ish::SceneObject* button = Buttons[i].get();
        auto* image = button != nullptr ? button->get_component<ish::Image>() : nullptr;
        if (image != nullptr) image->colour = Forms[i] == marked_ ? current : normal;
    }
}
