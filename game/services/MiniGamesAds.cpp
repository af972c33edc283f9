/*
 * Covers the mini game with a loading panel, asks for an interstitial, then uncovers it.
 * ShowInterstitial() raises the cover at once and starts InterstitialSequence(), which takes it
 * down on a timer.
 */
#include "game/services/MiniGamesAds.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "game/services/VantiroAds.h"

ISH_REGISTER_TYPE(MiniGamesAds) {
    t.field("loadingPanal", &MiniGamesAds::loadingPanal);
    t.op("ShowInterstitial", &MiniGamesAds::ShowInterstitial);
    t.op("InterstitialSequence", &MiniGamesAds::InterstitialSequence);
}

void MiniGamesAds::set_sorting_order(int order) {
    require_component<ish::Canvas>().sorting_order = order;
}

void MiniGamesAds::start() {
    set_sorting_order(-1);
    loadingPanal.require("loadingPanal").set_active(false);
}

void MiniGamesAds::ShowInterstitial() {
    loadingPanal.require("loadingPanal").set_active(true);
    set_sorting_order(100);
    start_routine(InterstitialSequence());
}

ish::Routine MiniGamesAds::InterstitialSequence() {
    co_await ish::wait_seconds(2.5);
    VantiroAds::require().ShowInterstitial();
    // Nothing here waits for the advert's outcome: the cover comes down 2.5 + 0.5 = 3 s after the
    // start.
    co_await ish::wait_seconds(0.5);
    set_sorting_order(-1);
    loadingPanal.require("loadingPanal").set_active(false);
}
