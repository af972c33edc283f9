/*
 * Invokes an operation by name on the current advert facade, and throws when there is none.
 */
#include "game/menus/AdsLink.h"

#include "engine/core/Engine.h"
#include "game/services/VantiroAds.h"

namespace menus {

void call_ads(std::string_view operation) {
    VantiroAds* ads = VantiroAds::Instance();
    if (ads == nullptr) throw ish::MissingReference("VantiroAds instance");
    ish::Engine::current().call(*ads, operation);
}

}  // namespace menus
