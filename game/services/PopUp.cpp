/*
 * Shows a panel, then fills in its message, on each enable. In that order, a missing text
 * reference leaves the panel already shown.
 */
#include "game/services/PopUp.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

ISH_REGISTER_TYPE(PopUp) {
    t.field("pop_up_panel", &PopUp::pop_up_panel);
    t.field("text_to_show", &PopUp::text_to_show);
    t.field("pop_up_text", &PopUp::pop_up_text);
}

void PopUp::on_enable() {
    pop_up_panel.require("pop_up_panel").set_active(true);
    pop_up_text.require("pop_up_text").text = text_to_show;
}
