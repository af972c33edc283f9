#pragma once
// A mission start without a button, for test scenes: when it starts it
// enables the follow camera and runs the intro skip at once, which writes a
// mission text chosen by the scene's build index, hides the intro's dialog
// and skip button, enables the timer, places the camera, shows the in-level
// controls and deactivates this object. The skip is also public, for the
// intro's skip button.
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

#include <optional>
#include <string_view>

class Start_game : public ish::Component {
public:
    ish::Ref<ish::SceneObject> dialogmission;    // the scene's mission dialog
    ish::Ref<ish::SceneObject> animationstopbt;  // the intro's skip button
    ish::Ref<ish::SceneObject> maincam;          // camera anchor for play (its transform is used)
    ish::Ref<ish::Text> statementtxt;            // mission text chosen by build index

    // The mission text for a build index; nullopt leaves the text unchanged.
    [[nodiscard]] static std::optional<std::string_view> mission_text(int build_index);

    // Intro skip.
    void stopstartanim();

    void start() override;
};
