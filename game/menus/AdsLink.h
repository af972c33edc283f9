#pragma once
// Calls one operation of the advert facade in use by its registered name.
// The link buttons (MoreGames, RateUS) and the start-up screen reach the
// facade this way, so the request is made exactly as a scene binding would
// make it. No facade: the calling operation stops with MissingReference.
#include <string_view>

namespace menus {
void call_ads(std::string_view operation);
}
