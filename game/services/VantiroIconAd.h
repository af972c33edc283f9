#pragma once
// The advert icon: the object it sits on is the icon's frame, and the
// advert is drawn inside it.
//
//   enable steps   if a facade exists, ShowAdIcon(own object); (re)start the
//                  refresh cycle; log "VantiroIconAd OnEnable"
//   disable steps  if a facade exists, HideAdIcon(own object); stop the
//                  component's routines (the cycle); log "VantiroIconAdOnDisable"
// They run when the component is enabled / disabled, and when other
// placements (LoadingAd, PanelAds, PrivacyPolicyAd) make room for their own
// adverts: those run the steps of the scene's icon, when it has one.
//
// Refresh cycle (scaled game time): wait 8 s; HideAdIcon; wait 0.5 s;
// ShowAdIcon; again. The icon is thus reloaded every 8.5 s while its object
// is enabled. The enable steps stop a cycle already running before starting
// one, so the icon never runs two cycles at once (which would take it down
// and up out of step).
#include "engine/core/Component.h"

class VantiroIconAd : public ish::Component {
public:
    // The scene's icon: the first active and enabled one, or nullptr.
    [[nodiscard]] static VantiroIconAd* in_scene();
    // The steps of the scene's icon, when it has one.
    static void scene_enable_steps();
    static void scene_disable_steps();

    void enable_steps();
    void disable_steps();
    ish::Routine RefreshCycle();

    void on_enable() override { enable_steps(); }
    void on_disable() override { disable_steps(); }
};
