/*
 * Shows or hides whichever object the binding passes as its argument, so one component can serve
 * several panels and keeps no state.
 */
#include "game/menus/PanelSwitch.h"

#include "engine/core/Registry.h"
#include "game/menus/MenuSupport.h"

ISH_REGISTER_TYPE(PanelSwitch) {
    t.op("Show", &PanelSwitch::Show);
    t.op("Hide", &PanelSwitch::Hide);
}

void PanelSwitch::Show(ish::Ref<ish::SceneObject> panel) { mission::set_shown(panel, "panel", true); }

void PanelSwitch::Hide(ish::Ref<ish::SceneObject> panel) { mission::set_shown(panel, "panel", false); }
