#pragma once
// Shows or hides another object from a button binding, for screens whose
// buttons open a panel before their component acts (the robot selection's
// workshop button shows the loading display, then starts the loading bar):
//   {"target": "WorkshopButton", "call": "PanelSwitch.Show", "arg": {"object": "Loading"}}
#include "engine/core/Component.h"

class PanelSwitch : public ish::Component {
public:
    void Show(ish::Ref<ish::SceneObject> panel);
    void Hide(ish::Ref<ish::SceneObject> panel);
};
