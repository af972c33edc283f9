#pragma once
// Dresses a model that has no colour skin of its own in one of the robot's
// colours, once, when it starts, the way the robot, bike and snake skins do:
// the helicopter and the plane, the transformation model, the robots on the
// selection screen. The renderer on the object named `part` (this object or
// one below it) gets the colour's material set, whole, and the object named
// in `extras` for that colour (below this object) is shown; the parts of the
// model that draw with that renderer's materials take the colour with it.
//
// `colour` -1 takes the saved choice (the key "Robot"; absent reads 0); 0
// red, 1 green, 2 yellow fix one. A colour with no set (a saved 3) changes
// nothing. A part or an extra that is not there is skipped with a log line.
//
// Scene file (defaults shown):
//   {"type": "PaintJob", "colour": -1, "part": "", "Red": [], "Green": [],
//    "Yellow": [], "extras": []}      // extras: [red's, green's, yellow's] names
#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <string>
#include <vector>

class PaintJob : public ish::Component {
public:
    int colour = -1;
    std::string part;
    std::vector<ish::Material> Red;     // colour 0
    std::vector<ish::Material> Green;   // colour 1
    std::vector<ish::Material> Yellow;  // colour 2
    std::vector<std::string> extras;    // by colour

    // The colour this model wears: `colour`, or the saved choice.
    [[nodiscard]] int chosen_colour() const;

    void start() override;
};
