/*
 * Maps a banner position to the matching large-banner call on the advert facade.
 */
#include "game/services/BannerPostion.h"

#include "game/services/VantiroAds.h"

void show_big_banner(VantiroAds& ads, BannerPostion position) {
    if (position == BannerPostion::TopRight) ads.ShowBigBannerTopRight();
    else ads.ShowBigBannerTopLeft();
}
