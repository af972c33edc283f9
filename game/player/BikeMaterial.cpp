/*
 * Picks the bike's material set by the saved colour and dresses the model through the shared skin
 * helpers.
 */
#include "game/player/BikeMaterial.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/render/MaterialField.h"
#include "engine/store/SettingsStore.h"
#include "game/player/ColourSkin.h"

#include <string>

ISH_REGISTER_TYPE(BikeMaterial) {
    t.field("materials", &BikeMaterial::materials);
    t.field("Yellow", &BikeMaterial::Yellow);
    t.field("Red", &BikeMaterial::Red);
    t.field("Green", &BikeMaterial::Green);
    t.field("blue", &BikeMaterial::blue);
    t.field("head1", &BikeMaterial::head1);
}

void BikeMaterial::start() {
    ish::SettingsStore& store = ish::Engine::current().store();
    // Only logged: nothing in the game writes "bike".
    ish::log("Bike = " + std::to_string(store.get_int("bike")));
    // The pointers go in SkinSets order (yellow, red, green), not by colour number: 2 gives
    // Yellow, 0 gives Red. A value outside 0 to 2 gives nullptr and the model keeps its materials.
    if (const auto* set = player::skin_for(store.get_int("Robot"), {&Yellow, &Red, &Green})) player::dress(head1, *set);
}
