#pragma once
// The native advert: the object it sits on is the advert's frame, and the
// advert is drawn inside it while the object is enabled.
//   enabled:  if a facade exists, ShowNativeAd(own object); log "VantiroNativeAd OnEnable"
//   disabled: if a facade exists, HideNativeAd(); log "VantiroNativeAd OnDisable"
// While a scene shows one, PanelAds asks for no large banner.
#include "engine/core/Component.h"

class VantiroNativeAd : public ish::Component {
public:
    // The scene's native advert: the first active and enabled one, or nullptr.
    [[nodiscard]] static VantiroNativeAd* in_scene();

    void on_enable() override;
    void on_disable() override;
};
