#pragma once
// Rewarded videos for the reward wheel's buttons (and any other button that
// offers a reward for watching). Placement 1 is preferred, 0 is the
// fall-back; RewardNo is the placement of the last video shown.
//
//   enabled: RewardNo = 0; the service loads a rewarded video for placement 1
//   OnShowRewardedVideo() (bound to the buttons):
//     1. if none is ready for 1, load one for 1; otherwise, if none is ready
//        for 0, load one for 0 and set RewardNo to 0;
//     2. if one is ready for 1, show it and set RewardNo to 1; otherwise, if
//        one is ready for 0, show it and set RewardNo to 0.
// It asks the advert service directly, by those fixed placements (the
// facade's requests use its SceneIndex); a failure of the service stops the
// operation with one log line.
//
// When the video completes, the facade makes ExchnageCoinsButton and
// FreeTurnButton interactable again, as the wheel asked (VantiroAds.h).
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

class RewardedVideo : public ish::Component {
public:
    ish::Ref<ish::Button> ExchnageCoinsButton;
    ish::Ref<ish::Button> FreeTurnButton;

    // Placement of the last rewarded video shown (process-wide).
    static int RewardNo;

    void on_enable() override;
    void OnShowRewardedVideo();
};
