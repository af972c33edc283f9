#pragma once
// The built-in advert provider: the game's own ("house") adverts, served by
// the rules of assets/ads.json (HouseAdsConfig.h) and drawn with the engine's
// UI components on a canvas above everything else.
//
// What it shows:
//  - banners: the standard banner at the bottom centre, the large banners in
//    the top-left and top-right corners (where a placement's banner goes is
//    its `banner` setting); one at a time, a new one replaces the old;
//  - interstitials: full screen, with a close button that appears after
//    `interstitial_close_after` seconds; raises onInterstitialAdShown (video
//    placements: onVideoAdShown) when it is up and ...Clicked when pressed;
//  - rewarded videos: ready `latency` seconds after a load (if the placement
//    fills); shown full screen with a countdown of `rewarded_seconds`, then
//    onRewardedVideoAdCompleted and a close button; closing it raises
//    onRewardedVideoCompleted. onRewardedVideoAdShown when it starts,
//    onRewardedVideoAdClick when pressed;
//  - icon and native adverts, drawn inside the object they are given (filling
//    its rectangle, as its last child); a native advert raises
//    onNativeAdLoaded, or onNativeAdFailedToLoad when the placement does not
//    fill;
//  - initialise raises onInitializationSucceeded.
// All waiting is on real time, so adverts behave the same while the game
// clock is stopped. A pressed advert opens its link as a web page; a banner
// or icon whose advert has no link takes no presses (they reach what lies
// below), while interstitials and rewarded videos take every press.
//
// Fill: every request is decided once, when it is made: an interstitial
// first against the frequency caps (HouseAdsConfig.h), then one at a time
// (a request while one is up is not served), then the placement's fill
// chance; other adverts by their fill chance alone. Each decision is kept
// (decisions()), and so is every advert that came up (shown()), for the
// run's report.
//
// Drawing: on in a windowed run; off in a headless one unless asked for
// (--ads house), so scripts and the autoplay bot are never held up by an
// interstitial. Without drawing the provider keeps the same state and
// raises the same notifications: an interstitial is closed at once, a
// rewarded video closes itself when its countdown ends.
#include "engine/ads/AdProvider.h"
#include "engine/ads/HouseAdsConfig.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace ish {

class Component;

// What a failing call throws.
class AdFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One advert that came up, or one decision about a request.
struct AdRecord {
    std::string kind;   // "banner", "interstitial", "rewarded_video", "icon", "native"
    int placement = 0;  // the placement index asked for
    std::string scene;  // the scene running then
    double time = 0.0;  // real seconds since the engine started
    bool drawn = false; // shown(): it was drawn on screen (an undrawn run keeps the state only)
    bool filled = false;  // decisions(): the request was served
    std::string reason;   // decisions(): why ("filled", "no fill", or the cap that held it back)
};

class HouseAds final : public AdProvider {
public:
    // Records kept (the oldest go first).
    static constexpr std::size_t kMaxRecords = 2000;

    explicit HouseAds(HouseAdsConfig config = {});
    ~HouseAds() override;

    void initialise(bool consent) override;
    void load_rewarded_video(int index) override;
    bool is_rewarded_video_ready(int index) override;
    void show_rewarded_video(int index) override;
    void show_banner(int index) override;
    void hide_banner() override;
    void show_interstitial(int index) override;
    void show_native_ad(SceneObject& panel, int index) override;
    void hide_native_ad(int index) override;
    void show_icon_ad(SceneObject& icon, int index) override;
    void remove_icon_ad(SceneObject& icon, int index) override;
    std::string rate_us_address() override;
    std::string more_games_address() override;

    void attach(Engine& engine, AdNotifier notify) override;
    void frame(Engine& engine) override;

    // ---- Settings -------------------------------------------------------------
    void configure(HouseAdsConfig config) { config_ = std::move(config); }
    [[nodiscard]] const HouseAdsConfig& config() const { return config_; }
    // Draws the adverts (see above). Turning it off takes drawn adverts down.
    void set_drawing(bool on);
    [[nodiscard]] bool drawing() const { return drawing_; }

    // ---- What is up (for tests and the report) --------------------------------
    [[nodiscard]] std::optional<bool> consent() const { return consent_; }
    // The banner that is up (its placement index), if one is.
    [[nodiscard]] std::optional<int> banner() const;
    [[nodiscard]] std::optional<BannerFormat> banner_format() const;
    [[nodiscard]] bool interstitial_open() const { return interstitial_.has_value(); }
    [[nodiscard]] bool interstitial_closable() const;
    [[nodiscard]] bool rewarded_video_playing() const { return rewarded_.has_value(); }
    // Seconds left of the countdown of the rewarded video playing (0 once done).
    [[nodiscard]] double rewarded_seconds_left() const;
    // Objects an icon or native advert is drawn in (or will be, once its latency has passed).
    [[nodiscard]] std::vector<SceneObject*> icons_up() const;
    [[nodiscard]] std::optional<int> native_up_index() const;
    // Adverts that came up and decisions made, in order.
    [[nodiscard]] const std::deque<AdRecord>& shown() const { return shown_; }
    [[nodiscard]] const std::deque<AdRecord>& decisions() const { return decisions_; }
    // Whether this is the first run of the player's data folder (the
    // first-run cap applies); the advert service tells it.
    void set_first_run(bool first) { first_run_ = first; }
    [[nodiscard]] bool first_run() const { return first_run_; }
    // The cap that holds an interstitial back now, or "" when none does.
    [[nodiscard]] std::string interstitial_cap();

    // Closes the interstitial or the rewarded video as its close button does
    // (nothing happens while the button is not there yet).
    bool close();
    // Presses the advert on screen (interstitial, rewarded video), as a tap would.
    void press();

    // The canvases the banners and the full-screen adverts are drawn on
    // (nullptr until something is drawn there), for tests.
    [[nodiscard]] SceneObject* overlay() const { return overlay_.get(); }
    [[nodiscard]] SceneObject* full_screen_overlay() const { return full_screen_overlay_.get(); }

private:
    struct Pending {
        int index = 0;
        double wait = 0.0;  // real seconds until it is up
        bool filled = true;
    };
    struct BannerState : Pending {
        bool up = false;
        std::size_t advert = 0;
        Ref<SceneObject> drawn;
    };
    struct FullScreen : Pending {
        bool up = false;
        double shown_for = 0.0;  // real seconds since it came up
        bool completed = false;  // rewarded videos: the countdown has ended
        std::size_t advert = 0;
        Ref<SceneObject> drawn;
    };
    struct Hosted : Pending {
        Ref<SceneObject> host;
        bool up = false;
        bool reported = false;
        std::size_t advert = 0;
        Ref<SceneObject> drawn;
    };

    // Records a decision and returns `filled`.
    bool decide(const char* kind, int index, bool filled, std::string reason);
    void note_shown(const char* kind, int index);
    // A new visit starts when the game moves between play and the menus.
    void follow_visits();
    [[nodiscard]] std::string scene_name() const;
    [[nodiscard]] double now() const;

    // Throws AdFailure by the placement's failure chance.
    void maybe_fail(const char* operation, int index);
    [[nodiscard]] bool fills(int index);
    [[nodiscard]] std::size_t next_advert();
    void notify(std::string_view name);
    void bring_up_banner();
    void bring_up_full_screen(FullScreen& f, bool rewarded);
    void bring_up_hosted(Hosted& h, bool native);
    void take_down(Ref<SceneObject>& drawn);
    void open_link(std::size_t advert);
    SceneObject& ensure_overlay(Ref<SceneObject>& slot, const char* name, int sorting_order);
    enum class CardStyle { Banner, Icon, FullScreen };
    SceneObject& draw_card(SceneObject& parent, const std::string& name, std::size_t advert, CardStyle style);
    void update_full_screen_drawing(FullScreen& f);
    void on_press(SceneObject& o, std::function<void(HouseAds&)> action);

    HouseAdsConfig config_;
    Engine* engine_ = nullptr;
    AdNotifier notify_;
    std::mt19937_64 random_;
    bool drawing_ = false;
    bool drawing_set_ = false;
    std::optional<bool> consent_;
    std::size_t advert_turn_ = 0;

    std::optional<BannerState> banner_;
    std::optional<FullScreen> interstitial_;
    std::vector<FullScreen> interstitials_waiting_;
    std::optional<FullScreen> rewarded_;
    std::vector<Pending> rewarded_loading_;
    std::set<int> rewarded_ready_;
    std::vector<Hosted> icons_;
    std::optional<Hosted> native_;
    std::deque<AdRecord> shown_;
    std::deque<AdRecord> decisions_;
    bool first_run_ = false;
    std::optional<double> last_full_screen_;  // real time the last full-screen advert came up
    std::optional<bool> visit_in_play_;       // the current visit: to play, or to the menus
    int visit_interstitials_ = 0;
    Ref<SceneObject> overlay_;              // banners
    Ref<SceneObject> full_screen_overlay_;  // interstitials and rewarded videos
    std::shared_ptr<HouseAds*> alive_;  // cleared when the provider goes
};

}  // namespace ish
