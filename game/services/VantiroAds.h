#pragma once
// The advert facade: the one component through which the game asks for
// adverts. It holds the current placement index and turns each request into
// calls of the advert mediation service (engine/ads/AdService.h), and it is
// where the service delivers its notifications.
//
// One facade is in use at a time; `_instance` is the class-wide handle to it.
// The first facade to wake becomes `_instance` and, when it sits on a root
// object, keeps that object across scene loads: a request made while a scene
// unloads (a LoadingAd hiding its banner as it goes) still finds it, and
// `SceneIndex` lasts until someone sets it again. A facade that wakes while
// `_instance` holds another live one (the next scene's own) destroys its own
// object.
//
// Every operation that talks to the service writes its log line and makes
// its service calls in the order below; all of them except
// IsRewardedVideoAvailable catch any failure, log it as
// "VantiroAds: <operation> failed: <what>" and return normally, so the game
// goes on without the advert. A failure inside IsRewardedVideoAvailable
// reaches its caller.
//
//   operation                    service calls                               log line
//   initializeAds()              initialise(userConsent); load rewarded
//                                video(SceneIndex); then HideBanner()        -
//   HideBanner()                 hide banner                                 "HideBanner"
//   ShowSmartBanner()            hide banner; show banner(SceneIndex)        "ShowSmartBanner" (after the hide)
//   ShowBigBannerTopLeft()       hide banner; show banner(1)                 "ShowBigBannerTopLeft"
//   ShowBigBannerTopRight()      hide banner; show banner(0)                 "ShowBigBannerTopRight"
//   ShowInterstitial()           show interstitial(SceneIndex)               "ShowInterstitial"
//   ShowNativeAd(panel)          show native advert(panel, SceneIndex)       "ShowNativeAd"
//   HideNativeAd()               hide native advert(SceneIndex)              "HideNativeAd"
//   ShowAdIcon(icon)             show icon advert(icon, SceneIndex)          "ShowAdIcon"
//   HideAdIcon(icon)             remove icon advert(icon, SceneIndex)        "HideAdIcon"
//   MoreAppsShowAdIcon(icon, i)  show icon advert(icon, i)                   "MoreAppsShowAdIcon"
//   MoreAppsHideAdIcon(icon, i)  remove icon advert(icon, i)                 "MoreAppsHideAdIcon"
//   ShowRewardedVideo()          show rewarded video(SceneIndex)             "ShowRewardedVideo"
//   LoadRewardedVideo()          load rewarded video(SceneIndex)             "ShowRewardedVideo" (sic: the same text)
//   IsRewardedVideoAvailable()   is rewarded video ready(SceneIndex)         "IsRewardedVideoAvailable"
//   RateUs()                     rate-us address; open it as a web page      "RateUs" (after opening)
//   MoreApps()                   more-games address; open it as a web page   "MoreApps" (before opening)
// The calls come first and the line after them unless the table says
// otherwise, so a call that fails leaves only its error line.
//
// Notifications from the service arrive as operations of the same name, on
// the main thread; each writes "Native Callabcks <name>" (onRewardedVideoCompleted:
// just its name). onRewardedVideoAdCompleted also makes the reward wheel's
// buttons interactable again when the scene has a RewardedVideo component
// and the wheel asked for the video (RewardWheel.h).
#include "engine/core/Component.h"

#include <optional>

class VantiroAds : public ish::Component {
public:
    // The facade in use (empty when none has woken, or after it went).
    static ish::Ref<VantiroAds> _instance;

    // The user's advert consent, given to the service at initialisation. The
    // scene's value stands, or true when the player's consent is on record
    // (the saved key "ConsentAd" is 1) when the facade wakes.
    bool userConsent = false;
    // The current placement index: every request that names no index of its
    // own uses it. Placement components, the mission briefing and the result
    // dialogs set it.
    int SceneIndex = 0;

    // `_instance`; when it is empty, a facade is looked up among the loaded
    // objects (active or not) and cached. nullptr when there is none.
    [[nodiscard]] static VantiroAds* Instance();
    // Instance(), for callers that need a facade: throws MissingReference
    // ("VantiroAds instance") when there is none.
    [[nodiscard]] static VantiroAds& require();

    void initializeAds();
    void HideBanner();
    void ShowSmartBanner();
    void ShowBigBannerTopLeft();
    void ShowBigBannerTopRight();
    void ShowInterstitial();
    void ShowNativeAd(ish::Ref<ish::SceneObject> nativePanel);
    void HideNativeAd();
    void ShowAdIcon(ish::Ref<ish::SceneObject> adIcon);
    void HideAdIcon(ish::Ref<ish::SceneObject> adIcon);
    // Two arguments: callable from code only, not bound by name.
    void MoreAppsShowAdIcon(ish::Ref<ish::SceneObject> adIcon, int sceneIndex);
    void MoreAppsHideAdIcon(ish::Ref<ish::SceneObject> adIcon, int sceneIndex);
    void ShowRewardedVideo();
    void LoadRewardedVideo();
    [[nodiscard]] bool IsRewardedVideoAvailable();
    void RateUs();
    void MoreApps();

    // ---- Notifications ------------------------------------------------------------
    void onInterstitialAdShown();
    void onInterstitialAdClicked();
    void onVideoAdShown();
    void onVideoAdClicked();
    void onRewardedVideoAdShown();
    void onRewardedVideoAdCompleted();
    void onRewardedVideoAdClick();
    void onPopupAdShown();
    void onNativeAdLoaded();
    void onNativeAdFailedToLoad();
    void onRewardedVideoCompleted();
    void onInitializationSucceeded();

    // The banner this facade last asked for and has not hidden since, by its
    // placement index.
    [[nodiscard]] bool banner_up() const { return banner_.has_value(); }
    [[nodiscard]] std::optional<int> banner_index() const { return banner_; }

    // Wake: the singleton rule above.
    void awake() override;
    // Start: logs that the service is being initialised and runs initializeAds().
    void start() override;

private:
    std::optional<int> banner_;
};
