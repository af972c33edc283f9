#pragma once
// An advert service whose every operation throws, as one whose library is
// broken or missing: for tests that the game keeps playing and logs the
// failure. Each call is counted in `calls`, when given.
#include "engine/ads/AdProvider.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace ish::testing {

class FailingAdProvider final : public AdProvider {
public:
    explicit FailingAdProvider(std::string message, std::shared_ptr<std::atomic<int>> calls = nullptr)
        : message_(std::move(message)), calls_(std::move(calls)) {}

    void initialise(bool) override { fail(); }
    void load_rewarded_video(int) override { fail(); }
    bool is_rewarded_video_ready(int) override { fail(); }
    void show_rewarded_video(int) override { fail(); }
    void show_banner(int) override { fail(); }
    void hide_banner() override { fail(); }
    void show_interstitial(int) override { fail(); }
    void show_native_ad(SceneObject&, int) override { fail(); }
    void hide_native_ad(int) override { fail(); }
    void show_icon_ad(SceneObject&, int) override { fail(); }
    void remove_icon_ad(SceneObject&, int) override { fail(); }
    std::string rate_us_address() override { fail(); }
    std::string more_games_address() override { fail(); }

private:
    [[noreturn]] void fail() {
        if (calls_) ++*calls_;
        throw std::runtime_error(message_);
    }
    std::string message_;
    std::shared_ptr<std::atomic<int>> calls_;
};

}  // namespace ish::testing
