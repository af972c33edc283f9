/*
 * Serves the game's own adverts while imitating a mediation service, with its fill rate, latency,
 * failures and frequency caps. A show operation decides whether the request is filled and stores a
 * small state with a wait; frame() counts the wait down, and a bring_up method then picks the
 * advert, records it as shown and, with drawing on, builds its UI objects. With drawing off the
 * same decisions, records and notifications happen without any objects. attach() has to come
 * first, since drawing works through the engine it stores. Button callbacks reach the provider
 * through a shared token that the destructor clears.
 */
#include "engine/ads/HouseAds.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ish {
namespace {

constexpr int kOverlaySortingOrder = 32000;  // above every canvas of the game

// Scales the colour channels and leaves alpha alone, so a darker shade is just as opaque.
glm::vec4 darker(glm::vec4 c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// Anchors are fractions of the parent, with y running down from its top edge: an anchor y of 1
// with a negative position lies above the bottom edge. Where the two anchors differ on an axis,
// size is added to the stretched span, so a negative size is an inset.
RectTransform& place(SceneObject& o, glm::vec2 anchor_min, glm::vec2 anchor_max, glm::vec2 pivot, glm::vec2 size,
                     glm::vec2 position = {0.0f, 0.0f}) {
    auto& r = o.add_component<RectTransform>();
    r.anchor_min = anchor_min;
    r.anchor_max = anchor_max;
    r.pivot = pivot;
    r.size = size;
    r.position = position;
    return r;
}

// Fills the parent with a `margin` on every side.
RectTransform& fill(SceneObject& o, float margin = 0.0f) {
    // The margin counts twice because the inset is shared by two opposite sides: a margin of 10 in
    // a parent 300 wide gives 300 - 20 = 280.
    return place(o, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {-2.0f * margin, -2.0f * margin});
}

Text& label(Engine& engine, SceneObject& parent, const std::string& name, const std::string& text, int size,
            TextAlignment alignment, glm::vec4 colour = glm::vec4(1.0f)) {
    SceneObject& o = engine.create_object(name, &parent);
    auto& t = o.add_component<Text>();
    t.text = text;
    t.font_size = size;
    t.alignment = alignment;
    t.colour = colour;
    // Titles and texts come from the configuration, so markup characters in them are shown as
    // written.
    t.rich_text = false;
    return t;
}

Image& image(SceneObject& o, glm::vec4 colour) {
    auto& i = o.add_component<Image>();
    i.colour = colour;
    return i;
}

}  // namespace

HouseAds::HouseAds(HouseAdsConfig config) : config_(std::move(config)), alive_(std::make_shared<HouseAds*>(this)) {
    // The list must never be empty: next_advert() and draw_card() take a remainder by its size.
    if (config_.adverts.empty()) config_.adverts = HouseAdsConfig::default_adverts();
}

HouseAds::~HouseAds() {
    // Drawn adverts go with the provider; their buttons must not call it after.
    if (engine_ != nullptr && Engine::current_or_null() == engine_) {
        if (banner_) take_down(banner_->drawn);
        if (interstitial_) take_down(interstitial_->drawn);
        if (rewarded_) take_down(rewarded_->drawn);
        for (auto& h : icons_) take_down(h.drawn);
        if (native_) take_down(native_->drawn);
        take_down(overlay_);
        take_down(full_screen_overlay_);
    }
    // Buttons that outlive the provider hold this token, see null in it and do nothing.
    if (alive_) *alive_ = nullptr;
}

void HouseAds::attach(Engine& engine, AdNotifier notify) {
    engine_ = &engine;
    notify_ = std::move(notify);
    // Seeded from the engine's seed, so the same seed and the same sequence of requests give the
    // same failures and fills.
    random_.seed(engine.config().seed ^ 0x9e3779b97f4a7c15ull);
    // An explicit set_drawing() made before attach() wins over this default.
    if (!drawing_set_) drawing_ = !engine.config().headless;
}

void HouseAds::set_drawing(bool on) {
    // Set even when the value does not change, so that attach() knows a choice was made.
    drawing_set_ = true;
    if (drawing_ == on) return;
    drawing_ = on;
    if (on) return;
    if (banner_) take_down(banner_->drawn);
    if (interstitial_) take_down(interstitial_->drawn);
    if (rewarded_) take_down(rewarded_->drawn);
    for (auto& h : icons_) take_down(h.drawn);
    if (native_) take_down(native_->drawn);
}

void HouseAds::notify(std::string_view name) {
    if (notify_) notify_(name);
}

// Called first in the operations that can fail, so a throw leaves the provider's state as it was:
// a failed show_banner(), for instance, keeps the old banner up.
void HouseAds::maybe_fail(const char* operation, int index) {
    const double chance = config_.placement(index).failure;
    // A zero chance returns without drawing a random number, so placements that cannot fail do not
    // shift the sequence for the others. A chance of 1 fails every time, because the number drawn
    // is below 1.
    if (chance <= 0.0) return;
    if (std::uniform_real_distribution<double>(0.0, 1.0)(random_) < chance) {
        throw AdFailure(fmt::format("house adverts: {} for placement {} failed", operation, index));
    }
}

// The two certain cases likewise use up no random number. With a fill of 0.25, a draw of 0.2 is
// filled and one of 0.25 is not.
bool HouseAds::fills(int index) {
    const double chance = config_.placement(index).fill;
    if (chance >= 1.0) return true;
    if (chance <= 0.0) return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < chance;
}

// One turn counter is shared by all kinds of advert. With three adverts the turns give 0, 1, 2, 0,
// and a banner followed by an icon shows two different ones.
std::size_t HouseAds::next_advert() { return advert_turn_++ % config_.adverts.size(); }

// ---- Fill decisions and what came up --------------------------------------------

std::string HouseAds::scene_name() const { return engine_ != nullptr ? engine_->scenes().current_name() : std::string(); }

// Real time in seconds from the engine's clock; before attach() it is 0.
double HouseAds::now() const { return engine_ != nullptr ? engine_->clock.real_time : 0.0; }

namespace {
void keep(std::deque<AdRecord>& list, AdRecord r) {
    list.push_back(std::move(r));
    while (list.size() > HouseAds::kMaxRecords) list.pop_front();
}
}  // namespace

// Records the outcome and hands filled back, so a caller can decide and branch in one expression.
// A reason passed in replaces the standard "filled" or "no fill".
bool HouseAds::decide(const char* kind, int index, bool filled, std::string reason) {
    AdRecord r;
    r.kind = kind;
    r.placement = index;
    r.scene = scene_name();
    r.time = now();
    r.filled = filled;
    r.reason = !reason.empty() ? std::move(reason) : filled ? "filled" : "no fill";
    keep(decisions_, std::move(r));
    return filled;
}

void HouseAds::note_shown(const char* kind, int index) {
    AdRecord r;
    r.kind = kind;
    r.placement = index;
    r.scene = scene_name();
    r.time = now();
    // Undrawn adverts are recorded as shown too; this flag tells them apart.
    r.drawn = drawing_;
    keep(shown_, std::move(r));
}

// A visit is an unbroken stay on one side, either in the play scenes or outside them. Going from
// one play scene straight to another keeps the count; crossing between the sides resets it. The
// first call starts a visit as well, since an empty optional differs from both values.
void HouseAds::follow_visits() {
    const std::vector<std::string>& play = config_.caps.play_scenes;
    const bool in_play = std::find(play.begin(), play.end(), scene_name()) != play.end();
    if (visit_in_play_ != in_play) {
        visit_in_play_ = in_play;
        visit_interstitials_ = 0;
    }
}

// Returns the reason for refusing an interstitial, or an empty string when it may go ahead. A cap
// set to 0 is off.
std::string HouseAds::interstitial_cap() {
    const FrequencyCaps& caps = config_.caps;
    // Brought up to date here as well as in frame(), because the scene may have changed since the
    // last frame and the count must belong to the current visit.
    follow_visits();
    if (first_run_ && caps.first_run_grace > 0.0 && now() < caps.first_run_grace) {
        return fmt::format("capped: none in a first run's first {:g} s", caps.first_run_grace);
    }
    // Rewarded videos set last_full_screen_ too, so they also hold interstitials back. With a gap
    // of 60 and the last one at 100 s, a request at 130 s is refused and one at 160 s passes.
    if (caps.interstitial_gap > 0.0 && last_full_screen_ && now() - *last_full_screen_ < caps.interstitial_gap) {
        return fmt::format("capped: at most one every {:g} s", caps.interstitial_gap);
    }
    if (caps.per_visit > 0 && visit_interstitials_ >= caps.per_visit) {
        return fmt::format("capped: at most {} per visit to {}", caps.per_visit,
                           visit_in_play_.value_or(false) ? "a level" : "the menus");
    }
    return {};
}

// ---- Operations ---------------------------------------------------------------

void HouseAds::initialise(bool consent) {
    // House adverts are the game's own: nothing about the player is used, so
    // they are served the same with or without consent.
    consent_ = consent;
    notify("onInitializationSucceeded");
}

void HouseAds::load_rewarded_video(int index) {
    maybe_fail("loading a rewarded video", index);
    // A video that is ready or still loading is not asked for again, so repeated calls neither
    // roll the fill again nor add decisions to the record.
    if (rewarded_ready_.contains(index)) return;
    if (std::any_of(rewarded_loading_.begin(), rewarded_loading_.end(), [&](const Pending& p) { return p.index == index; })) {
        return;
    }
    if (!decide("rewarded_video", index, fills(index), "")) return;
    const double wait = config_.placement(index).latency;
    // Without latency the video is ready before this call returns; otherwise frame() moves it over
    // once its wait has run out.
    if (wait <= 0.0) rewarded_ready_.insert(index);
    else rewarded_loading_.push_back({index, wait, true});
}

bool HouseAds::is_rewarded_video_ready(int index) {
    maybe_fail("asking for a rewarded video", index);
    return rewarded_ready_.contains(index);
}

void HouseAds::show_rewarded_video(int index) {
    maybe_fail("showing a rewarded video", index);
    // Silently does nothing when a rewarded video is already up or none is loaded for this
    // placement.
    if (rewarded_ || !rewarded_ready_.contains(index)) return;
    // One load pays for one showing; the game has to load again for the next.
    rewarded_ready_.erase(index);
    last_full_screen_ = now();
    FullScreen f;
    f.index = index;
    rewarded_ = f;
    // Passes the stored state, not the local f, because the drawn objects and the later countdown
    // belong to the member.
    bring_up_full_screen(*rewarded_, true);
}

void HouseAds::show_banner(int index) {
    maybe_fail("showing a banner", index);
    // The old banner goes before the fill is decided, so an unfilled request leaves no banner at
    // all.
    if (banner_) take_down(banner_->drawn);
    banner_.reset();
    if (!decide("banner", index, fills(index), "")) return;
    BannerState b;
    b.index = index;
    b.wait = config_.placement(index).latency;
    banner_ = b;
    if (b.wait <= 0.0) bring_up_banner();
}

void HouseAds::hide_banner() {
    if (banner_) take_down(banner_->drawn);
    banner_.reset();
}

void HouseAds::show_interstitial(int index) {
    maybe_fail("showing an interstitial", index);
    // Caps are checked before the fill, so a capped request uses no random number for it and does
    // not count against the visit.
    if (std::string cap = interstitial_cap(); !cap.empty()) {
        decide("interstitial", index, false, std::move(cap));
        return;
    }
    // One at a time: a request while one is up (or on its way) is not served.
    if (interstitial_ || !interstitials_waiting_.empty()) {
        decide("interstitial", index, false, "one is already up");
        return;
    }
    if (!decide("interstitial", index, fills(index), "")) return;
    // The gap and the visit count start when the request is accepted, not when the advert appears,
    // so one still waiting out its latency already counts.
    last_full_screen_ = now();
    ++visit_interstitials_;
    FullScreen f;
    f.index = index;
    f.wait = config_.placement(index).latency;
    if (f.wait > 0.0) {
        interstitials_waiting_.push_back(f);
        return;
    }
    interstitial_ = f;
    bring_up_full_screen(*interstitial_, false);
}

void HouseAds::show_native_ad(SceneObject& panel, int index) {
    maybe_fail("showing a native advert", index);
    if (native_) take_down(native_->drawn);
    Hosted h;
    h.index = index;
    h.host = Ref<SceneObject>(&panel);
    // An unfilled native advert is kept, unlike the other kinds, so that onNativeAdFailedToLoad
    // can be sent after the same wait as a success.
    h.filled = decide("native", index, fills(index), "");
    h.wait = config_.placement(index).latency;
    native_ = h;
    if (h.wait <= 0.0) bring_up_hosted(*native_, true);
}

void HouseAds::hide_native_ad(int index) {
    maybe_fail("hiding a native advert", index);
    // Hiding another placement than the one held leaves the current advert alone.
    if (!native_ || native_->index != index) return;
    take_down(native_->drawn);
    native_.reset();
}

void HouseAds::show_icon_ad(SceneObject& icon, int index) {
    maybe_fail("showing an icon advert", index);
    const Ref<SceneObject> host(&icon);
    // An object hosts one icon advert at a time, whatever its placement: the earlier one is taken
    // down and forgotten even if the new request is not filled.
    for (auto& h : icons_) {
        if (h.host == host) take_down(h.drawn);
    }
    std::erase_if(icons_, [&](const Hosted& h) { return h.host == host; });
    if (!decide("icon", index, fills(index), "")) return;
    Hosted h;
    h.index = index;
    h.host = host;
    h.wait = config_.placement(index).latency;
    icons_.push_back(h);
    // Brings up the element in the list, not the local h, so the drawn reference is stored where a
    // later removal finds it.
    if (h.wait <= 0.0) bring_up_hosted(icons_.back(), false);
}

void HouseAds::remove_icon_ad(SceneObject& icon, int index) {
    maybe_fail("removing an icon advert", index);
    const Ref<SceneObject> host(&icon);
    for (auto& h : icons_) {
        // Host and placement must both match; an icon shown on the same object for another
        // placement stays.
        if (h.host == host && h.index == index) take_down(h.drawn);
    }
    std::erase_if(icons_, [&](const Hosted& h) { return h.host == host && h.index == index; });
}

namespace {
// Gives an empty string when there is no engine, the key is absent or its value is not a string.
std::string build_setting(Engine* engine, const char* key) {
    if (engine == nullptr) return {};
    const nlohmann::json& settings = engine->scenes().build_settings();
    const auto it = settings.find(key);
    return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

std::string HouseAds::rate_us_address() {
    // An address in the adverts' configuration wins over the one in the build settings.
    return !config_.rate_us.empty() ? config_.rate_us : build_setting(engine_, "rate_us_link");
}

std::string HouseAds::more_games_address() {
    return !config_.more_games.empty() ? config_.more_games : build_setting(engine_, "more_apps_link");
}

// ---- State --------------------------------------------------------------------

std::optional<int> HouseAds::banner() const {
    // A banner still waiting out its latency is not reported.
    if (!banner_ || !banner_->up) return std::nullopt;
    return banner_->index;
}

std::optional<BannerFormat> HouseAds::banner_format() const {
    if (!banner_ || !banner_->up) return std::nullopt;
    return config_.placement(banner_->index).banner;
}

bool HouseAds::interstitial_closable() const {
    return interstitial_ && interstitial_->shown_for >= config_.interstitial_close_after;
}

double HouseAds::rewarded_seconds_left() const {
    if (!rewarded_) return 0.0;
    return std::max(0.0, config_.rewarded_seconds - rewarded_->shown_for);
}

std::vector<SceneObject*> HouseAds::icons_up() const {
    std::vector<SceneObject*> out;
    for (const auto& h : icons_) {
        if (SceneObject* o = h.host.get()) out.push_back(o);
    }
    return out;
}

std::optional<int> HouseAds::native_up_index() const {
    if (!native_ || !native_->host.get() || !native_->filled) return std::nullopt;
    return native_->index;
}

// Returns whether something was closed. A rewarded video is dealt with first; until it has
// completed the call is refused, even if an interstitial is up as well.
bool HouseAds::close() {
    if (rewarded_) {
        if (!rewarded_->completed) return false;
        take_down(rewarded_->drawn);
        rewarded_.reset();
        // Sent on closing, after the state is cleared. It differs from onRewardedVideoAdCompleted,
        // which frame() sends when the countdown ends.
        notify("onRewardedVideoCompleted");
        return true;
    }
    if (interstitial_) {
        if (!interstitial_closable()) return false;
        take_down(interstitial_->drawn);
        interstitial_.reset();
        return true;
    }
    return false;
}

void HouseAds::press() {
    if (rewarded_) {
        notify("onRewardedVideoAdClick");
        open_link(rewarded_->advert);
        return;
    }
    if (interstitial_) {
        const bool video = config_.placement(interstitial_->index).interstitial == InterstitialKind::Video;
        notify(video ? "onVideoAdClicked" : "onInterstitialAdClicked");
        open_link(interstitial_->advert);
    }
}

void HouseAds::open_link(std::size_t advert) {
    // An advert without a link is legal, and pressing it opens nothing.
    if (engine_ == nullptr || advert >= config_.adverts.size()) return;
    const std::string& link = config_.adverts[advert].link;
    if (!link.empty()) engine_->platform().open_url(link);
}

// ---- Time ---------------------------------------------------------------------

void HouseAds::frame(Engine& engine) {
    // The waits and countdowns run on the clock's real delta, the same kind of time that now()
    // reads for the caps.
    const double dt = engine.clock.real_delta;
    follow_visits();

    if (banner_ && !banner_->up) {
        banner_->wait -= dt;
        if (banner_->wait <= 0.0) bring_up_banner();
    }

    for (auto& p : rewarded_loading_) p.wait -= dt;
    for (const auto& p : rewarded_loading_) {
        if (p.wait <= 0.0) rewarded_ready_.insert(p.index);
    }
    std::erase_if(rewarded_loading_, [](const Pending& p) { return p.wait <= 0.0; });

    for (auto& f : interstitials_waiting_) f.wait -= dt;
    // Due entries are copied out and removed from the waiting list first, then brought up.
    // show_interstitial() accepts none while another is up or waiting, so at most one is expected
    // here.
    std::vector<FullScreen> due;
    for (const auto& f : interstitials_waiting_) {
        if (f.wait <= 0.0) due.push_back(f);
    }
    std::erase_if(interstitials_waiting_, [](const FullScreen& f) { return f.wait <= 0.0; });
    for (auto& f : due) {
        // An entry that finds another interstitial up is dropped, as it has already left the
        // waiting list.
        if (interstitial_) break;
        interstitial_ = f;
        bring_up_full_screen(*interstitial_, false);
    }

    if (interstitial_ && interstitial_->up) {
        interstitial_->shown_for += dt;
        update_full_screen_drawing(*interstitial_);
    }
    if (rewarded_ && rewarded_->up) {
        rewarded_->shown_for += dt;
        if (!rewarded_->completed && rewarded_->shown_for >= config_.rewarded_seconds) {
            // Set before the notification and kept until closing, so the completion is reported
            // once however long the video stays on screen.
            rewarded_->completed = true;
            notify("onRewardedVideoAdCompleted");
            // Undrawn, nobody can press close: the video ends with its countdown.
            if (!drawing_) close();
        }
        // Tested again because close() may just have cleared the state.
        if (rewarded_) update_full_screen_drawing(*rewarded_);
    }

    // Icons and native adverts whose object has gone go with it.
    std::erase_if(icons_, [](const Hosted& h) { return h.host.empty(); });
    if (native_ && native_->host.empty()) native_.reset();
    for (auto& h : icons_) {
        if (h.up) continue;
        h.wait -= dt;
        if (h.wait <= 0.0) bring_up_hosted(h, false);
    }
    if (native_ && !native_->up) {
        native_->wait -= dt;
        if (native_->wait <= 0.0) bring_up_hosted(*native_, true);
    }
}

// ---- Drawing ------------------------------------------------------------------

void HouseAds::take_down(Ref<SceneObject>& drawn) {
    // Does nothing for an advert that was never drawn or whose object has already gone, so callers
    // need not check. The reference is cleared in either case.
    if (SceneObject* o = drawn.get(); o != nullptr && engine_ != nullptr) engine_->destroy(*o);
    drawn.reset();
}

SceneObject& HouseAds::ensure_overlay(Ref<SceneObject>& slot, const char* name, int sorting_order) {
    // Made on first use and then shared; if the root has been destroyed, a new one takes its
    // place.
    if (SceneObject* o = slot.get()) return *o;
    SceneObject& root = engine_->create_object(name);
    auto& canvas = root.add_component<Canvas>();
    canvas.sorting_order = sorting_order;
    // Laid out like the game's own canvases (720 units high on any screen),
    // so the banner takes the same strip the game's layouts keep free.
    canvas.reference_resolution = {1280.0f, 720.0f};
    canvas.match = 1.0f;
    engine_->keep_across_scenes(root);
    slot = Ref<SceneObject>(&root);
    return root;
}

void HouseAds::on_press(SceneObject& o, std::function<void(HouseAds&)> action) {
    // The button may outlive the provider (a test swaps providers): it holds
    // a token, not the provider.
    o.add_component<Button>()
        .add_listener([alive = alive_, action = std::move(action)] {
            if (HouseAds* self = *alive) action(*self);
        })
        .release();
}

SceneObject& HouseAds::draw_card(SceneObject& parent, const std::string& name, std::size_t advert, CardStyle style) {
    const HouseAdvert& ad = config_.adverts[advert % config_.adverts.size()];
    const bool full = style == CardStyle::FullScreen;
    SceneObject& card = engine_->create_object(name, &parent);
    // An advert with nowhere to go is only a picture: presses pass through
    // it to what lies below (a banner over the driving buttons, an icon over
    // the menu's own more-games button). Full-screen adverts take them all.
    image(card, ad.colour).raycast_target = full || !ad.link.empty();
    switch (style) {
        case CardStyle::FullScreen: {
            Text& title = label(*engine_, card, name + "Title", ad.title, 60, TextAlignment::Centre);
            place(title.object(), {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {-48.0f, 90.0f}, {0.0f, 70.0f});
            Text& body = label(*engine_, card, name + "Text", ad.text, 30, TextAlignment::Top);
            // On the 900 by 520 card this is 780 by 180, centred 30 below the middle, so it spans
            // 200 to 380 from the top. The title ends at 160 and the pill starts at 400, which
            // leaves a gap on both sides.
            place(body.object(), {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {-120.0f, -340.0f}, {0.0f, 30.0f});
            // The call to action, a lighter pill at the foot of the card.
            SceneObject& action = engine_->create_object(name + "Action", &card);
            place(action, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {300.0f, 70.0f}, {0.0f, -50.0f});
            // Lets presses fall through to the card, which carries the button.
            image(action, glm::vec4(1.0f, 1.0f, 1.0f, 0.92f)).raycast_target = false;
            label(*engine_, action, name + "ActionText", ad.link.empty() ? "Coming soon" : "Play now", 30,
                  TextAlignment::Centre, darker(ad.colour, 0.75f));
            break;
        }
        case CardStyle::Banner: {
            Text& title = label(*engine_, card, name + "Title", ad.title, 28, TextAlignment::Centre);
            place(title.object(), {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {-60.0f, -8.0f});
            break;
        }
        case CardStyle::Icon: {
            Text& title = label(*engine_, card, name + "Title", ad.title, 18, TextAlignment::Centre);
            place(title.object(), {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {-12.0f, -30.0f}, {0.0f, 8.0f});
            break;
        }
    }
    Text& badge = label(*engine_, card, name + "Badge", "Ad", full ? 20 : 18, TextAlignment::TopLeft,
                        glm::vec4(1.0f, 1.0f, 1.0f, 0.85f));
    place(badge.object(), {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {40.0f, 22.0f}, {6.0f, 3.0f});
    return card;
}

void HouseAds::bring_up_banner() {
    BannerState& b = *banner_;
    b.up = true;
    // The turn is taken and the showing recorded before the drawing check, so the rotation is the
    // same with drawing on or off.
    b.advert = next_advert();
    note_shown("banner", b.index);
    if (!drawing_) return;
    SceneObject& root = ensure_overlay(overlay_, "HouseAdverts", kOverlaySortingOrder);
    SceneObject& card = draw_card(root, "HouseBanner", b.advert, CardStyle::Banner);
    switch (config_.placement(b.index).banner) {
        case BannerFormat::Standard: place(card, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {468.0f, 60.0f}); break;
        case BannerFormat::LargeTopLeft:
            place(card, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {320.0f, 220.0f}, {8.0f, 8.0f});
            break;
        case BannerFormat::LargeTopRight:
            place(card, {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {320.0f, 220.0f}, {-8.0f, 8.0f});
            break;
    }
    // Copied by value for the callback, since the banner state can be replaced while the button
    // still exists.
    const std::size_t advert = b.advert;
    if (!config_.adverts[advert].link.empty()) on_press(card, [advert](HouseAds& self) { self.open_link(advert); });
    b.drawn = Ref<SceneObject>(&card);
}

void HouseAds::bring_up_full_screen(FullScreen& f, bool rewarded) {
    f.up = true;
    f.advert = next_advert();
    note_shown(rewarded ? "rewarded_video" : "interstitial", f.index);
    const bool video = !rewarded && config_.placement(f.index).interstitial == InterstitialKind::Video;
    notify(rewarded ? "onRewardedVideoAdShown" : video ? "onVideoAdShown" : "onInterstitialAdShown");
    if (!drawing_) {
        // Nobody could close it: an undrawn interstitial is over at once.
        if (!rewarded) interstitial_.reset();
        return;
    }
    // Full-screen adverts lie above the banners, whichever came first.
    SceneObject& root = ensure_overlay(full_screen_overlay_, "HouseFullScreenAdverts", kOverlaySortingOrder + 1);
    const std::string name = rewarded ? "HouseRewardedVideo" : "HouseInterstitial";
    SceneObject& screen = engine_->create_object(name, &root);
    fill(screen);
    image(screen, {0.0f, 0.0f, 0.0f, 0.88f});  // takes every press: nothing below is reachable
    SceneObject& card = draw_card(screen, name + "Card", f.advert, CardStyle::FullScreen);
    place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {900.0f, 520.0f});
    on_press(card, [](HouseAds& self) { self.press(); });
    if (rewarded) {
        Text& countdown = label(*engine_, screen, "HouseRewardedCountdown", "", 34, TextAlignment::Centre);
        place(countdown.object(), {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {700.0f, 60.0f}, {0.0f, 20.0f});
    }
    SceneObject& close_button = engine_->create_object(rewarded ? "HouseRewardedClose" : "HouseInterstitialClose", &screen);
    place(close_button, {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {72.0f, 72.0f}, {-16.0f, 16.0f});
    image(close_button, {1.0f, 1.0f, 1.0f, 0.92f});
    label(*engine_, close_button, "HouseCloseMark", "X", 40, TextAlignment::Centre, {0.1f, 0.1f, 0.1f, 1.0f});
    on_press(close_button, [](HouseAds& self) { self.close(); });
    // Hidden at first; the update below shows it as soon as closing is allowed, so a close delay
    // of zero needs no extra frame.
    close_button.set_active(false);
    f.drawn = Ref<SceneObject>(&screen);
    update_full_screen_drawing(f);
}

void HouseAds::update_full_screen_drawing(FullScreen& f) {
    SceneObject* screen = f.drawn.get();
    if (screen == nullptr) return;
    // Finds the close button and the countdown by name among the direct children of the screen, so
    // the names must match those given in bring_up_full_screen().
    for (Transform* child : screen->transform().children()) {
        SceneObject& o = child->object();
        if (o.name == "HouseInterstitialClose") o.set_active(interstitial_closable());
        if (o.name == "HouseRewardedClose") o.set_active(f.completed);
        if (o.name == "HouseRewardedCountdown") {
            if (auto* t = o.get_component<Text>()) {
                // Rounds up, so 2.4 s left reads 3 and 0 is not shown while time remains. The
                // small subtraction keeps a rounding error such as 3.0000000001 from showing as 4.
                const int left = static_cast<int>(std::ceil(rewarded_seconds_left() - 1e-9));
                t->text = f.completed ? "Reward earned" : fmt::format("Reward in {}", left);
            }
        }
    }
}

void HouseAds::bring_up_hosted(Hosted& h, bool native) {
    // Set for an unfilled advert as well, so that frame() stops counting and does not bring it up
    // again.
    h.up = true;
    // Native adverts report their outcome, once for each request; icons report nothing.
    if (native && !h.reported) {
        h.reported = true;
        notify(h.filled ? "onNativeAdLoaded" : "onNativeAdFailedToLoad");
    }
    if (!h.filled) return;
    h.advert = next_advert();
    note_shown(native ? "native" : "icon", h.index);
    SceneObject* host = h.host.get();
    if (!drawing_ || host == nullptr) return;
    if (!native) {
        SceneObject& card = draw_card(*host, "HouseAdIcon", h.advert, CardStyle::Icon);
        const std::size_t advert = h.advert;
        if (!config_.adverts[advert].link.empty()) on_press(card, [advert](HouseAds& self) { self.open_link(advert); });
        h.drawn = Ref<SceneObject>(&card);
        return;
    }
    const HouseAdvert& ad = config_.adverts[h.advert % config_.adverts.size()];
    SceneObject& panel = engine_->create_object("HouseNativeAd", host);
    image(panel, {0.96f, 0.96f, 0.94f, 1.0f});
    Text& title = label(*engine_, panel, "HouseNativeAdTitle", ad.title, 30, TextAlignment::TopLeft, darker(ad.colour, 0.8f));
    place(title.object(), {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {-32.0f, 44.0f}, {0.0f, 14.0f});
    Text& body = label(*engine_, panel, "HouseNativeAdText", ad.text, 22, TextAlignment::TopLeft, {0.2f, 0.2f, 0.2f, 1.0f});
    place(body.object(), {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {-32.0f, -130.0f});
    SceneObject& install = engine_->create_object("HouseNativeAdButton", &panel);
    place(install, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {220.0f, 56.0f}, {0.0f, -14.0f});
    image(install, ad.colour);
    label(*engine_, install, "HouseNativeAdButtonText", "Install", 26, TextAlignment::Centre);
    const std::size_t advert = h.advert;
    // Attached even when the advert has no link, unlike on banners and icons; open_link() then
    // ignores the press.
    on_press(install, [advert](HouseAds& self) { self.open_link(advert); });
    Text& badge = label(*engine_, panel, "HouseNativeAdBadge", "Ad", 18, TextAlignment::TopRight, {0.4f, 0.4f, 0.4f, 1.0f});
    place(badge.object(), {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {40.0f, 22.0f}, {-6.0f, 4.0f});
    h.drawn = Ref<SceneObject>(&panel);
}

}  // namespace ish
