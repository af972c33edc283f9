#pragma once
// Opens and closes the privacy-policy panel of the main menu: the scrolling
// policy text and its close button replace the button that opens them.
#include "engine/core/Component.h"

class privacypolicy : public ish::Component {
public:
    ish::Ref<ish::SceneObject> scrollview;     // the scrolling policy text
    ish::Ref<ish::SceneObject> crossbt;        // its close button
    ish::Ref<ish::SceneObject> privacyButton;  // the button that opens the policy

    void OnPrivacyButtonClicked();
    void OnExitButtonClicked();
};
