/*
 * Requests the standard banner whenever the component is enabled, leaving the facade's SceneIndex
 * as it is.
 */
#include "game/services/ShowSmartBanner.h"

#include "engine/core/Registry.h"
#include "game/services/VantiroAds.h"

ISH_REGISTER_TYPE(ShowSmartBanner) {}

void ShowSmartBanner::on_enable() { VantiroAds::require().ShowSmartBanner(); }
