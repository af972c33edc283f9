/*
 * Shows a rewarded video from one of two placements when a button asks for it. Enabling the
 * component requests a load for placement 1; each press then requests at most one load and shows
 * whichever placement is ready, trying 1 before 0.
 */
#include "game/services/RewardedVideo.h"

#include "engine/ads/AdService.h"
#include "engine/core/Registry.h"

int RewardedVideo::RewardNo = 0;

ISH_REGISTER_TYPE(RewardedVideo) {
    t.field("ExchnageCoinsButton", &RewardedVideo::ExchnageCoinsButton);
    t.field("FreeTurnButton", &RewardedVideo::FreeTurnButton);
    t.op("OnShowRewardedVideo", &RewardedVideo::OnShowRewardedVideo);
}

namespace {
constexpr int kPreferred = 1;
constexpr int kFallback = 0;
}  // namespace

void RewardedVideo::on_enable() {
    RewardNo = 0;
    ish::AdService::current().load_rewarded_video(kPreferred);
}

void RewardedVideo::OnShowRewardedVideo() {
    ish::AdService& ads = ish::AdService::current();
    if (!ads.is_rewarded_video_ready(kPreferred)) {
        ads.load_rewarded_video(kPreferred);
    } else if (!ads.is_rewarded_video_ready(kFallback)) {
        ads.load_rewarded_video(kFallback);
        RewardNo = kFallback;
    }
    // Readiness is asked again after the load request. With 1 empty and 0 ready, the press loads 1
    // and, if 1 is still not ready, shows 0. When neither is ready nothing is shown and RewardNo
    // keeps its value.
    if (ads.is_rewarded_video_ready(kPreferred)) {
        ads.show_rewarded_video(kPreferred);
        RewardNo = kPreferred;
    } else if (ads.is_rewarded_video_ready(kFallback)) {
        ads.show_rewarded_video(kFallback);
        RewardNo = kFallback;
    }
}
