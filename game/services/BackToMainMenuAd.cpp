/*
 * Asks the advert facade for the smart banner each time it is enabled.
 */
#include "game/services/BackToMainMenuAd.h"

#include "engine/core/Registry.h"
#include "game/services/VantiroAds.h"

ISH_REGISTER_TYPE(BackToMainMenuAd) {}

void BackToMainMenuAd::on_enable() { VantiroAds::require().ShowSmartBanner(); }
