#pragma once
// Interstitials for the mini games (the reward wheel and others call
// ShowInterstitial()). The component sits on a canvas of its own, above or
// below the mini game by its sorting order.
//   start: the canvas's sorting order is -1 (below the mini game) and
//          loadingPanal is hidden
//   ShowInterstitial(): shows loadingPanal and raises the canvas to 100
//          (above the mini game); 2.5 s of game time later asks the facade
//          for an interstitial; 0.5 s after that puts the canvas back to -1
//          and hides loadingPanal
#include "engine/core/Component.h"

class MiniGamesAds : public ish::Component {
public:
    ish::Ref<ish::SceneObject> loadingPanal;

    void start() override;
    void ShowInterstitial();
    ish::Routine InterstitialSequence();

private:
    void set_sorting_order(int order);
};
