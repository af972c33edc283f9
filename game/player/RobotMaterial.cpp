/*
 * Reads the saved "Robot" colour once at start, dresses the head1 part with the matching material
 * set and shows that colour's extra part from king.
 */
#include "game/player/RobotMaterial.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/render/MaterialField.h"
#include "engine/store/SettingsStore.h"
#include "game/mission/SceneAccess.h"
#include "game/player/ColourSkin.h"

#include <string>

ISH_REGISTER_TYPE(RobotMaterial) {
    t.field("materials", &RobotMaterial::materials);
    t.field("Yellow", &RobotMaterial::Yellow);
    t.field("Red", &RobotMaterial::Red);
    t.field("Green", &RobotMaterial::Green);
    t.field("blue", &RobotMaterial::blue);
    t.field("head1", &RobotMaterial::head1);
    t.field("king", &RobotMaterial::king);
    t.field("hand", &RobotMaterial::hand);
}

void RobotMaterial::start() {
    const int colour = ish::Engine::current().store().get_int("Robot");
    ish::log("Robot = " + std::to_string(colour));
    const auto* set = player::skin_for(colour, {&Yellow, &Red, &Green});
    // A colour without a material set ends here, with the model and the extra parts left as they
    // were, so 2 - colour below is not used as an index for it.
    if (set == nullptr) return;
    player::dress(head1, *set);
    // The extra parts run the other way: colour 0 shows king[2].
    mission::element(king, 2 - colour, "king").set_active(true);
}
