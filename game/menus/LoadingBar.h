#pragma once
// The loading bar of the level screens (groups 1 and 2) and of the robot
// selection: loads a scene asynchronously with its activation held back
// while a slider fills at 0.2 per second of game time, so the bar takes at
// least 5 seconds to fill however fast the load is, and waits for the load
// beyond that for a slow one. The scene is let in once the load has reached
// 0.9 and the slider reads exactly 1.
//
// One resumption per frame: the first only yields (work starts the frame
// after the button press); the second starts the load and logs "Pro :" with
// its progress; from then on each frame ends the routine if the load is
// done, else raises the slider, writes the percentage (for a bar with a label,
// as "<size=35>N%</size>"), lets the scene in when both conditions hold, and
// yields.
//
// A load that fails (the scene is missing or broken) would otherwise hold
// the player on a bar that never finishes: the routine logs one line, hides
// the loading display (when given), empties the slider and ends, leaving the
// screen usable.
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>

namespace menus {

struct LoadingBar {
    std::string scene;                     // the scene to load, by name
    ish::Ref<ish::Slider> slider;          // range 0..1
    std::string slider_field;              // its field name, for messages
    ish::Ref<ish::SceneObject> display;    // the loading display, hidden on failure (may be empty)
    ish::Ref<ish::Text> percent;           // percentage label
    std::string percent_field;             // its field name; empty: the bar has no label
};

[[nodiscard]] ish::Routine run_loading_bar(LoadingBar bar);

// "<size=35>N%</size>" for a slider value 0..1, N rounded to a whole number.
[[nodiscard]] std::string percent_text(float value);

}  // namespace menus
