#include "game/menus/PanelSwitch.h"

#include "game/menus/MenuSupport.h"

ISH_REGISTER_TYPE(PanelSwitch) { PanelSwitch::describe(t); }

void PanelSwitch::Show(ish::Ref<ish::SceneObject> panel) { menus::set_shown(panel, "panel", true); }

void PanelSwitch::Hide(ish::Ref<ish::SceneObject> panel) { menus::set_shown(panel, "panel", false); }
