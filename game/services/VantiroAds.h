#pragma once
// The advert facade: the one component through which the game asks for
// adverts. One facade is in use at a time; `_instance` is the class-wide
// handle to it.
//
// This form of the facade carries the singleton rules, the current
// placement index and the two banner requests the mission flow makes:
// `HideBanner` takes the banner down and `ShowSmartBanner` hides the current
// banner, then puts up the standard banner for `SceneIndex`, so at most one
// banner is up at a time. Which banner is up is kept here (banner_up(),
// banner_index()); drawing adverts from an advert provider is added on top
// of these operations, which keep their names and log lines.
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

#include <optional>

class VantiroAds : public ish::Component {
public:
    // The facade in use (empty when none has woken, or after its scene went).
    static ish::Ref<VantiroAds> _instance;

    // The user's advert consent, given to the provider when it is initialised.
    bool userConsent = false;
    // The current placement index: every request that names no index of its
    // own uses it. The mission briefing and the result dialogs set it to 3.
    int SceneIndex = 0;

    // `_instance`; when it is empty, a facade is looked up among the loaded
    // objects (active or not) and cached. nullptr when there is none.
    [[nodiscard]] static VantiroAds* Instance();

    // Takes the banner down. Logs "HideBanner".
    void HideBanner();
    // Takes the banner down, then shows the standard banner for `SceneIndex`.
    // Logs "ShowSmartBanner" after the hide.
    void ShowSmartBanner();
    // Takes the banner down, then shows the large top-left banner (placement
    // 1) / the large top-right one (placement 0). Log "ShowBigBannerTopLeft" /
    // "ShowBigBannerTopRight".
    void ShowBigBannerTopLeft();
    void ShowBigBannerTopRight();
    // Opens the rate-us address / the more-games address the advert service
    // supplies as a web page. RateUs logs "RateUs" after opening, MoreApps
    // logs "MoreApps" before. Until a provider supplies its own addresses
    // they are the build's store links (build.json "settings":
    // "rate_us_link", "more_apps_link"); an empty one opens nothing.
    void RateUs();
    void MoreApps();

    // A banner is up, and the placement index it was asked for.
    [[nodiscard]] bool banner_up() const { return banner_.has_value(); }
    [[nodiscard]] std::optional<int> banner_index() const { return banner_; }

    // The first facade to wake becomes `_instance`; a later one, while the
    // first is alive, destroys its own object.
    void awake() override;

private:
    std::optional<int> banner_;
};
