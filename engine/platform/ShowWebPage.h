#pragma once
// Hands a checked web address (is_web_address) to the device's browser:
// xdg-open on the desktop, a new tab in the browser build. Returns at once;
// false, with `problem` saying why, when it could not be handed on.
// Platform::open_url is the way in for the game: it checks and logs.
#include <string>

namespace ish {

bool show_web_page(const std::string& address, std::string& problem);

}  // namespace ish
