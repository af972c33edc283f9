/*
 * Wires the button on its own object to the advert call "MoreApps"; without a Button there,
 * start() stops before adding a listener.
 */
#include "game/menus/MoreGames.h"

#include "engine/core/Registry.h"
#include "game/menus/AdsLink.h"
#include "game/menus/MenuSupport.h"

ISH_REGISTER_TYPE(MoreGames) {}

void MoreGames::start() {
    ish::Button& button = require_component<ish::Button>();
    MoreAppsButton = ish::Ref<ish::Button>(&button);
    button.add_listener(*this, [] { menus::call_ads("MoreApps"); }).release();
}
