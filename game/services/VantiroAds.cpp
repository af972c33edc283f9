/*
 * Turns the game's advert requests into service calls and receives the service's notifications,
 * through one shared instance. Either awake() or a lookup in Instance() fills _instance and
 * registers that facade as the service's receiver; start() then initialises the service. Requests
 * run inside guarded(), except IsRewardedVideoAvailable. SceneIndex is shared state: whoever set
 * it last decides the placement of the requests that name none. The banner requests also keep
 * banner_ in step with what the service was asked for.
 */
#include "game/services/VantiroAds.h"

#include "engine/ads/AdService.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "game/services/RewardedVideo.h"
#include "kits/rewardwheel/RewardWheel.h"

#include <exception>
#include <string>
#include <string_view>

ish::Ref<VantiroAds> VantiroAds::_instance;

// Operations are reached by these strings, as the consent screen does with "ShowBigBannerTopLeft",
// so renaming one means changing its callers by name too.
ISH_REGISTER_TYPE(VantiroAds) {
    t.field("userConsent", &VantiroAds::userConsent);
    t.field("SceneIndex", &VantiroAds::SceneIndex);
    t.op("initializeAds", &VantiroAds::initializeAds);
    t.op("HideBanner", &VantiroAds::HideBanner);
    t.op("ShowSmartBanner", &VantiroAds::ShowSmartBanner);
    t.op("ShowBigBannerTopLeft", &VantiroAds::ShowBigBannerTopLeft);
    t.op("ShowBigBannerTopRight", &VantiroAds::ShowBigBannerTopRight);
    t.op("ShowInterstitial", &VantiroAds::ShowInterstitial);
    t.op("ShowNativeAd", &VantiroAds::ShowNativeAd);
    t.op("HideNativeAd", &VantiroAds::HideNativeAd);
    t.op("ShowAdIcon", &VantiroAds::ShowAdIcon);
    t.op("HideAdIcon", &VantiroAds::HideAdIcon);
    t.op("ShowRewardedVideo", &VantiroAds::ShowRewardedVideo);
    t.op("LoadRewardedVideo", &VantiroAds::LoadRewardedVideo);
    t.op("RateUs", &VantiroAds::RateUs);
    t.op("MoreApps", &VantiroAds::MoreApps);
    t.op("onInterstitialAdShown", &VantiroAds::onInterstitialAdShown);
    t.op("onInterstitialAdClicked", &VantiroAds::onInterstitialAdClicked);
    t.op("onVideoAdShown", &VantiroAds::onVideoAdShown);
    t.op("onVideoAdClicked", &VantiroAds::onVideoAdClicked);
    t.op("onRewardedVideoAdShown", &VantiroAds::onRewardedVideoAdShown);
    t.op("onRewardedVideoAdCompleted", &VantiroAds::onRewardedVideoAdCompleted);
    t.op("onRewardedVideoAdClick", &VantiroAds::onRewardedVideoAdClick);
    t.op("onPopupAdShown", &VantiroAds::onPopupAdShown);
    t.op("onNativeAdLoaded", &VantiroAds::onNativeAdLoaded);
    t.op("onNativeAdFailedToLoad", &VantiroAds::onNativeAdFailedToLoad);
    t.op("onRewardedVideoCompleted", &VantiroAds::onRewardedVideoCompleted);
    t.op("onInitializationSucceeded", &VantiroAds::onInitializationSucceeded);
}

namespace {

// Looked up afresh for each call. The requests do this inside their guarded() bodies, so a failure
// to get the service is handled like a failed request.
ish::AdService& service() { return ish::AdService::current(); }

// Runs one facade operation; a failure inside is logged and kept from the caller.
template <typename F>
void guarded(std::string_view operation, F&& body) {
    // MissingReference is caught first so that its line can say something was missing. Steps the
    // body finished before the failure are not undone, so the order of calls inside a body
    // matters.
    try {
        body();
    } catch (const ish::MissingReference& e) {
        ish::logf("VantiroAds: {} failed: missing {}", operation, e.what());
    } catch (const std::exception& e) {
        ish::logf("VantiroAds: {} failed: {}", operation, e.what());
    } catch (...) {
        // An exception not derived from std::exception has no text to log, but it is still kept
        // from the caller.
        ish::logf("VantiroAds: {} failed", operation);
    }
}

void callback_line(std::string_view name) { ish::logf("Native Callabcks {}", name); }

}  // namespace

// ---- Singleton ------------------------------------------------------------------

VantiroAds* VantiroAds::Instance() {
    // A live handle is returned without a search. The lookup below runs only while the handle is
    // empty, before any facade has woken or after the last one went.
    if (VantiroAds* live = _instance.get()) return live;
    ish::Engine* engine = ish::Engine::current_or_null();
    // With no engine there is nothing to search, so the caller gets nullptr and not a failure.
    if (engine == nullptr) return nullptr;
    VantiroAds* found = nullptr;
    for (VantiroAds* candidate : engine->find_objects_of_type<VantiroAds>(true)) {
        // A facade already queued for destruction, such as a newcomer turned away by awake(), is
        // passed over; caching it would leave a handle to something about to vanish. The first
        // remaining candidate wins.
        if (!candidate->object().destroy_pending()) {
            found = candidate;
            break;
        }
    }
    // Stored even when nothing was found: the handle then stays empty and the next call searches
    // again.
    _instance = ish::Ref<VantiroAds>(found);
    if (found != nullptr) {
        // A facade found here may not have woken yet, so it is registered now and does not wait
        // for awake(). An engine without an advert service is accepted.
        if (auto* ads = engine->get<ish::AdService>()) ads->set_receiver(*found);
    }
    return found;
}

VantiroAds& VantiroAds::require() {
    VantiroAds* ads = Instance();
    if (ads == nullptr) throw ish::MissingReference("VantiroAds instance");
    return *ads;
}

void VantiroAds::awake() {
    ish::Engine& engine = ish::Engine::current();
    VantiroAds* current = _instance.get();
    // The handle can already point to this facade, when Instance() found it before it woke; it
    // must then carry on below and not destroy itself.
    if (current != nullptr && current != this) {
        engine.destroy(object());
        // Leaving here keeps the newcomer from taking over the handle or the service's
        // notifications.
        return;
    }
    _instance = ish::Ref<VantiroAds>(this);
    // Only a stored 1 changes the flag. Any other value leaves the scene's setting, so this step
    // can grant consent but not take it away.
    if (engine.store().get_int("ConsentAd") == 1) userConsent = true;
    if (object().transform().parent() == nullptr) engine.keep_across_scenes(object());
    if (auto* ads = engine.get<ish::AdService>()) ads->set_receiver(*this);
}

void VantiroAds::start() {
    // A newcomer that is about to remove itself initialises nothing.
    if (_instance.get() != this) return;
    ish::log("VantiroAds: initialising the advert service");
    initializeAds();
}

// ---- Requests -------------------------------------------------------------------

void VantiroAds::initializeAds() {
    guarded("initializeAds", [&] {
        // Consent reaches the service only through this call, so userConsent has to be settled
        // before it; awake() does its part earlier. If it fails, the load and the hide below are
        // skipped.
        service().initialise(userConsent);
        service().load_rewarded_video(SceneIndex);
        // HideBanner() has its own guard, so a failure there is logged under its own name and does
        // not reach this one.
        HideBanner();
    });
}

void VantiroAds::HideBanner() {
    guarded("HideBanner", [&] {
        service().hide_banner();
        // Cleared only after the service call has returned; if that call fails, banner_ still
        // names the banner that was up.
        banner_.reset();
        ish::log("HideBanner");
    });
}

void VantiroAds::ShowSmartBanner() {
    guarded("ShowSmartBanner", [&] {
        service().hide_banner();
        // banner_ is emptied between hide and show and set again only once show_banner() returns,
        // so a failed show leaves it empty. With banner 1 up and SceneIndex 3, it goes from 1 to
        // empty to 3.
        banner_.reset();
        ish::log("ShowSmartBanner");
        service().show_banner(SceneIndex);
        banner_ = SceneIndex;
    });
}

void VantiroAds::ShowBigBannerTopLeft() {
    guarded("ShowBigBannerTopLeft", [&] {
        service().hide_banner();
        banner_.reset();
        // Fixed placement: SceneIndex is neither used nor changed, so a later ShowSmartBanner()
        // still goes to the screen's own placement.
        service().show_banner(1);
        banner_ = 1;
        ish::log("ShowBigBannerTopLeft");
    });
}

void VantiroAds::ShowBigBannerTopRight() {
    guarded("ShowBigBannerTopRight", [&] {
        service().hide_banner();
        banner_.reset();
        service().show_banner(0);
        // Index 0 is a real banner here, so test banner_up() or the optional itself, not whether
        // the number is zero.
        banner_ = 0;
        ish::log("ShowBigBannerTopRight");
    });
}

void VantiroAds::ShowInterstitial() {
    guarded("ShowInterstitial", [&] {
        service().show_interstitial(SceneIndex);
        ish::log("ShowInterstitial");
    });
}

void VantiroAds::ShowNativeAd(ish::Ref<ish::SceneObject> nativePanel) {
    guarded("ShowNativeAd", [&] {
        service().show_native_ad(nativePanel.require("nativePanel"), SceneIndex);
        ish::log("ShowNativeAd");
    });
}

void VantiroAds::HideNativeAd() {
    guarded("HideNativeAd", [&] {
        // The service is given only the index, not the panel, so SceneIndex must still hold the
        // value it had at ShowNativeAd() for the request to name the same advert.
        service().hide_native_ad(SceneIndex);
        ish::log("HideNativeAd");
    });
}

void VantiroAds::ShowAdIcon(ish::Ref<ish::SceneObject> adIcon) {
    guarded("ShowAdIcon", [&] {
        service().show_icon_ad(adIcon.require("adIcon"), SceneIndex);
        ish::log("ShowAdIcon");
    });
}

void VantiroAds::HideAdIcon(ish::Ref<ish::SceneObject> adIcon) {
    guarded("HideAdIcon", [&] {
        // Removal names both the object and the index, so both should match the ShowAdIcon()
        // request.
        service().remove_icon_ad(adIcon.require("adIcon"), SceneIndex);
        ish::log("HideAdIcon");
    });
}

// The caller's index is passed straight on and SceneIndex stays untouched, so this icon does not
// disturb the placement of the other requests.
void VantiroAds::MoreAppsShowAdIcon(ish::Ref<ish::SceneObject> adIcon, int sceneIndex) {
    guarded("MoreAppsShowAdIcon", [&] {
        service().show_icon_ad(adIcon.require("adIcon"), sceneIndex);
        ish::log("MoreAppsShowAdIcon");
    });
}

void VantiroAds::MoreAppsHideAdIcon(ish::Ref<ish::SceneObject> adIcon, int sceneIndex) {
    guarded("MoreAppsHideAdIcon", [&] {
        service().remove_icon_ad(adIcon.require("adIcon"), sceneIndex);
        ish::log("MoreAppsHideAdIcon");
    });
}

void VantiroAds::ShowRewardedVideo() {
    guarded("ShowRewardedVideo", [&] {
        // Readiness is not checked here; a caller that wants to know first asks
        // IsRewardedVideoAvailable() under the same SceneIndex.
        service().show_rewarded_video(SceneIndex);
        ish::log("ShowRewardedVideo");
    });
}

void VantiroAds::LoadRewardedVideo() {
    guarded("LoadRewardedVideo", [&] {
        service().load_rewarded_video(SceneIndex);
        // The load reports itself with the show operation's text, as the
        // game's logs always have.
        ish::log("ShowRewardedVideo");
    });
}

bool VantiroAds::IsRewardedVideoAvailable() {
    // Left outside guarded() because the caller needs an answer: a failure is passed on and not
    // turned into true or false. The log line follows only when the service has answered.
    const bool ready = service().is_rewarded_video_ready(SceneIndex);
    ish::log("IsRewardedVideoAvailable");
    return ready;
}

void VantiroAds::RateUs() {
    guarded("RateUs", [&] {
        const std::string address = service().rate_us_address();
        // An empty address opens nothing, but the log line below is still written.
        if (!address.empty()) ish::Engine::current().platform().open_url(address);
        ish::log("RateUs");
    });
}

void VantiroAds::MoreApps() {
    guarded("MoreApps", [&] {
        const std::string address = service().more_games_address();
        // Written before the page is opened, so it appears even if opening fails; in RateUs() such
        // a failure leaves only the error line.
        ish::log("MoreApps");
        if (!address.empty()) ish::Engine::current().platform().open_url(address);
    });
}

// ---- Notifications --------------------------------------------------------------

void VantiroAds::onInterstitialAdShown() { callback_line("onInterstitialAdShown"); }
// These handlers only log; onRewardedVideoAdCompleted() is the one notification that changes
// anything in the game.
void VantiroAds::onInterstitialAdClicked() { callback_line("onInterstitialAdClicked"); }
void VantiroAds::onVideoAdShown() { callback_line("onVideoAdShown"); }
void VantiroAds::onVideoAdClicked() { callback_line("onVideoAdClicked"); }
void VantiroAds::onRewardedVideoAdShown() { callback_line("onRewardedVideoAdShown"); }
void VantiroAds::onRewardedVideoAdClick() { callback_line("onRewardedVideoAdClick"); }
void VantiroAds::onPopupAdShown() { callback_line("onPopupAdShown"); }
void VantiroAds::onNativeAdLoaded() { callback_line("onNativeAdLoaded"); }
void VantiroAds::onNativeAdFailedToLoad() { callback_line("onNativeAdFailedToLoad"); }
// Not to be confused with onRewardedVideoAdCompleted(): this one unlocks no button, and its log
// line has no prefix.
void VantiroAds::onRewardedVideoCompleted() { ish::log("onRewardedVideoCompleted"); }
void VantiroAds::onInitializationSucceeded() { callback_line("onInitializationSucceeded"); }

void VantiroAds::onRewardedVideoAdCompleted() {
    callback_line("onRewardedVideoAdCompleted");
    // The argument true includes inactive objects, so a wheel that is hidden when the video ends
    // is found as well.
    RewardedVideo* wheel = ish::Engine::current().find_object_of_type<RewardedVideo>(true);
    // The two flags are tested separately, so one video can unlock either button, both or neither.
    // They are only read here, not cleared.
    if (wheel != nullptr && RewardWheel::coinExchange) {
        wheel->ExchnageCoinsButton.require("ExchnageCoinsButton").interactable = true;
        ish::log("Native Callabcks onRewardedVideoAdCompleted ExchnageCoinsButton Active");
    }
    if (wheel != nullptr && RewardWheel::freeTurn) {
        wheel->FreeTurnButton.require("FreeTurnButton").interactable = true;
        ish::log("Native Callabcks onRewardedVideoAdCompleted FreeTurnButton Active");
    }
}
