/*
 * Dresses head1 once, at start, in the paint set that the stored "Robot" number picks out of
 * Yellow, Red and Green.
 */
#include "game/player/SnakeMaterial.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/MaterialField.h"
#include "engine/store/SettingsStore.h"
#include "game/player/ColourSkin.h"

ISH_REGISTER_TYPE(SnakeMaterial) {
    t.field("materials", &SnakeMaterial::materials);
    t.field("Yellow", &SnakeMaterial::Yellow);
    t.field("Red", &SnakeMaterial::Red);
    t.field("Green", &SnakeMaterial::Green);
    t.field("blue", &SnakeMaterial::blue);
    t.field("head1", &SnakeMaterial::head1);
}

void SnakeMaterial::start() {
    const int colour = ish::Engine::current().store().get_int("Robot");
    // When skin_for finds no set for the number, head1 keeps the materials it has.
    if (const auto* set = player::skin_for(colour, {&Yellow, &Red, &Green})) player::dress(head1, *set);
}
