#pragma once
// Sets the facade's placement index for the interstitials of its screen.
// Enabled: SceneIndex = sceneIndex. It also offers the routine
// DelayShowAds (3 s of real time, then the facade's ShowInterstitial()),
// which it never starts itself.
//
// Like the other placement components it does not check for a facade: a
// scene that uses it carries one, and without it the request stops with
// one log line (MissingReference "VantiroAds instance").
#include "engine/core/Component.h"

class ShowInterstitialAd : public ish::Component {
public:
    int sceneIndex = 0;

    void on_enable() override;
    ish::Routine DelayShowAds();
};
