#pragma once
// The standard banner of its screen, for its own placement. Enabled:
// SceneIndex = sceneIndex; HideBanner(); ShowSmartBanner().
//
// Like the other placement components it does not check for a facade: a
// scene that uses it carries one, and without it the request stops with
// one log line (MissingReference "VantiroAds instance").
#include "engine/core/Component.h"

class ShowbannerAd : public ish::Component {
public:
    int sceneIndex = 0;

    void on_enable() override;
};
