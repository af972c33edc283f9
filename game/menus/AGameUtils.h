#pragma once
// The game's two store links. The addresses are build settings, kept in the
// "settings" object of assets/build.json:
//   "rate_us_link":   the game's own page in the store (rating button)
//   "more_apps_link": the maker's developer page in the store (more games)
// Opening goes through the platform's open_url, which takes only http and
// https addresses; a missing, empty or refused address opens nothing and
// writes one log line naming the setting.
#include <string>
#include <string_view>

class AGameUtils {
public:
    AGameUtils() = delete;

    static constexpr std::string_view kRateUsSetting = "rate_us_link";
    static constexpr std::string_view kMoreAppsSetting = "more_apps_link";

    // Opens the game's store page. Returns whether an address was handed on.
    static bool rateUsLink();
    // Opens the maker's developer page in the store.
    static bool moreAppsLink();

    // The build setting `key` as text ("" when absent or not a string).
    [[nodiscard]] static std::string link(std::string_view key);

private:
    static bool open(std::string_view key);
};
