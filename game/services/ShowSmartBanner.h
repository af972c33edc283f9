#pragma once
// The standard banner while its object is shown. Enabled: ShowSmartBanner().
//
// Like the other placement components it does not check for a facade: a
// scene that uses it carries one, and without it the request stops with
// one log line (MissingReference "VantiroAds instance").
#include "engine/core/Component.h"

class ShowSmartBanner : public ish::Component {
public:
    void on_enable() override;
};
