/*
 * Looks up the Button on its own object at start and makes a click send "RateUs" through the
 * advert facade.
 */
#include "game/menus/RateUS.h"

#include "engine/core/Registry.h"
#include "game/menus/AdsLink.h"
#include "game/menus/MenuSupport.h"

ISH_REGISTER_TYPE(RateUS) {}

void RateUS::start() {
    ish::Button& button = require_component<ish::Button>();
    RateUSButton = ish::Ref<ish::Button>(&button);
    button.add_listener(*this, [] { menus::call_ads("RateUs"); }).release();
}
