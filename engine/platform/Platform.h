#pragma once
// What the game may ask of the device it runs on. The desktop build answers
// "desktop" for the platform's name; code that must behave differently on
// phones compares against "Android".
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

class Platform {
public:
    // $XDG_DATA_HOME/ironshift, else ~/.local/share/ironshift. A relative or
    // empty XDG_DATA_HOME is ignored; without $HOME the account's home folder
    // from the password database is used. The folder is not created here.
    [[nodiscard]] static std::filesystem::path default_data_dir();

    std::string name = "desktop";
    std::filesystem::path asset_dir;  // read-only game assets
    std::filesystem::path data_dir;   // the user's data (store, logs, screenshots)
    bool headless = false;            // headless runs only log web pages

    [[nodiscard]] bool is_android() const { return name == "Android"; }

    // Opens an http or https address in the user's browser through fork/exec of
    // xdg-open (never a shell), logging "open url: <address>"; it returns at
    // once and leaves no child behind. Headless runs only log and record it.
    // Any other scheme, or an address that `is_web_address` refuses, is refused
    // with a log line. Returns whether the address was handed on.
    bool open_url(std::string_view url);
    // Asks the application to quit at the end of this frame.
    void quit() { quit_requested = true; }
    bool quit_requested = false;

    // Every address open_url handed on (or, headless, logged), in order (for
    // reports and tests).
    std::vector<std::string> opened_urls;
};

// True when `url` is an http:// or https:// address (scheme in any case) with a
// host, an optional numeric port, well-formed percent escapes and only the
// characters a web address may carry as they are: no blanks, control
// characters, quotes, '<', '>', '\\', '^', '`', '{', '|' or '}'.
[[nodiscard]] bool is_web_address(std::string_view url);

}  // namespace ish
