#pragma once
// The advert mediation service, as the game uses it: banners, large corner
// banners, interstitials, rewarded videos, icon and native adverts, each
// asked for by placement index (an integer the service maps to a placement
// it has configured), and the two addresses it supplies.
//
// A provider implements these operations. Any of them may fail by throwing;
// the game's facade decides which failures it keeps to itself. A provider
// tells what happened (an interstitial was shown, a rewarded video
// completed, a native advert loaded or failed) through the AdNotifier it is
// given; the notifications reach the game on the main thread (AdService.h),
// whatever thread the provider raised them on.
#include <functional>
#include <string>
#include <string_view>

namespace ish {

class Engine;
class SceneObject;

// Raises one notification by name ("onInterstitialAdShown"). Thread-safe.
using AdNotifier = std::function<void(std::string_view notification)>;

class AdProvider {
public:
    virtual ~AdProvider() = default;

    // ---- The service's operations -------------------------------------------
    // Starts the service with the user's advert consent.
    virtual void initialise(bool consent) = 0;
    virtual void load_rewarded_video(int index) = 0;
    [[nodiscard]] virtual bool is_rewarded_video_ready(int index) = 0;
    virtual void show_rewarded_video(int index) = 0;
    virtual void show_banner(int index) = 0;
    virtual void hide_banner() = 0;
    virtual void show_interstitial(int index) = 0;
    // Native and icon adverts are drawn inside the object given (a UI element).
    virtual void show_native_ad(SceneObject& panel, int index) = 0;
    virtual void hide_native_ad(int index) = 0;
    virtual void show_icon_ad(SceneObject& icon, int index) = 0;
    virtual void remove_icon_ad(SceneObject& icon, int index) = 0;
    [[nodiscard]] virtual std::string rate_us_address() = 0;
    [[nodiscard]] virtual std::string more_games_address() = 0;

    // ---- Engine side ----------------------------------------------------------
    // Set once, before any operation.
    virtual void attach(Engine& /*engine*/, AdNotifier /*notify*/) {}
    // Once per frame on the main thread (timers, drawing).
    virtual void frame(Engine& /*engine*/) {}
    // The running scene is about to be torn down.
    virtual void scene_unloading(Engine& /*engine*/) {}
};

}  // namespace ish
