#pragma once
// Says on the failure dialog why the mission failed: when its object (the
// dialog) is shown, the text of `ReasonText` becomes
//   `destroyed` while the player's form has no hit points left,
//   `fell` while any collider of the form overlaps a fail zone (a
//   MissionFail trigger: the river, the harbour's water), or `other` for any other failure (giving up a repair).
// A dialog that fails for one reason only (time's up) just sets `other`.
//
// Scene file (defaults shown):
//   {"type": "FailReason", "ReasonText": null,
//    "destroyed": "Your robot was destroyed.", "fell": "You fell into the river.",
//    "other": "Your robot could not fight on."}
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace ish {
class Text;
}

class FailReason : public ish::Component {
public:
    ish::Ref<ish::Text> ReasonText;
    std::string destroyed = "Your robot was destroyed.";
    std::string fell = "You fell into the river.";
    std::string other = "Your robot could not fight on.";

    void on_enable() override;
};
