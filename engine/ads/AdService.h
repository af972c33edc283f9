#pragma once
// The advert mediation service of an engine: the provider in use (the
// built-in house adverts unless another is set), a record of every call made
// to it, and the delivery of its notifications.
//
// Calls. Each operation of AdProvider.h is offered here under the same name;
// the call is recorded (operation and placement index) before it is passed
// to the provider, so the record shows what the game asked for even when the
// provider fails. A provider's failure reaches the caller.
//
// Notifications. Whatever thread a provider raises a notification on, it is
// queued and delivered on the main thread, at the start of the next frame,
// to the receiver: the component named by set_receiver() (the game's advert
// facade names itself), by calling its operation of the same name. With no
// receiver alive a notification is dropped with one log line.
//
// The built-in provider's settings come from assets/ads.json (HouseAdsConfig.h);
// a missing file leaves the defaults, a bad one is reported where it is wrong.
// Its first-run cap learns from the service whether this is the first run of
// the player's data folder: the service counts runs in house_ads.json there.
//
// One per engine (a system): AdService::current() for the running engine.
#include "engine/ads/AdProvider.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

class HouseAds;

struct AdCall {
    std::string operation;     // "show_banner", "hide_banner", ... (AdProvider's names)
    std::optional<int> index;  // the placement index, for the operations that take one
    friend bool operator==(const AdCall&, const AdCall&) = default;
};

class AdService final : public EngineSystem {
public:
    explicit AdService(Engine& engine);
    ~AdService() override;

    // The file in the data folder where runs are counted.
    static constexpr const char* kRunsFile = "house_ads.json";
    // This is the data folder's first run.
    [[nodiscard]] bool first_run() const { return first_run_; }

    // The service of the running engine; throws std::logic_error when there
    // is none.
    [[nodiscard]] static AdService& current();

    // After the UI (presses on adverts are taken this frame), before the frame hooks.
    [[nodiscard]] int order() const override { return 15; }
    void begin_frame(Engine& engine) override;
    void scene_unloading(Engine& engine) override;

    // ---- The operations --------------------------------------------------------
    void initialise(bool consent);
    void load_rewarded_video(int index);
    [[nodiscard]] bool is_rewarded_video_ready(int index);
    void show_rewarded_video(int index);
    void show_banner(int index);
    void hide_banner();
    void show_interstitial(int index);
    void show_native_ad(SceneObject& panel, int index);
    void hide_native_ad(int index);
    void show_icon_ad(SceneObject& icon, int index);
    void remove_icon_ad(SceneObject& icon, int index);
    [[nodiscard]] std::string rate_us_address();
    [[nodiscard]] std::string more_games_address();

    // ---- Provider ----------------------------------------------------------------
    // Replaces the provider (nullptr puts the house adverts back).
    void set_provider(std::unique_ptr<AdProvider> provider);
    [[nodiscard]] AdProvider& provider() { return *provider_; }
    // The built-in provider when it is the one in use, else nullptr.
    [[nodiscard]] HouseAds* house() const { return house_; }
    // Drawn adverts for the built-in provider (on by default in a windowed
    // run only); kept when a provider is swapped back in.
    void set_draw_house_adverts(bool on);

    // ---- Record -----------------------------------------------------------------
    [[nodiscard]] const std::deque<AdCall>& calls() const { return calls_; }
    void clear_calls() { calls_.clear(); }
    static constexpr std::size_t kMaxCalls = 5000;  // the oldest go first

    // ---- Notifications --------------------------------------------------------------
    void set_receiver(Component& receiver);
    [[nodiscard]] Component* receiver() const { return receiver_.get(); }
    // Queues a notification (thread-safe); providers call it through their notifier.
    void raise(std::string_view notification);
    // Delivers the queued notifications now (main thread).
    void deliver_notifications();

private:
    void record(std::string_view operation, std::optional<int> index);

    Engine& engine_;
    bool first_run_ = true;
    std::unique_ptr<AdProvider> provider_;
    HouseAds* house_ = nullptr;
    std::optional<bool> draw_house_;
    std::deque<AdCall> calls_;
    Ref<Component> receiver_;
    std::mutex raised_mutex_;
    std::vector<std::string> raised_;
    // Notifications raised by a provider that has since been replaced are
    // still delivered; this keeps the queue alive for late raisers.
    std::shared_ptr<AdService*> self_;
};

}  // namespace ish
