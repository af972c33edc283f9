#include "engine/platform/ShowWebPage.h"

#include <emscripten.h>

namespace ish {
namespace {

// A new tab with no way back to the game's page (opener cleared). The
// browser may refuse a tab not opened soon after a touch or click: that is
// reported, never retried behind the player's back.
EM_JS(int, open_in_new_tab, (const char* address), {
    if (typeof window === 'undefined' || typeof window.open !== 'function') return 0;
    const tab = window.open(UTF8ToString(address), '_blank');
    if (!tab) return 0;
    try { tab.opener = null; } catch (e) {}
    return 1;
});

}  // namespace

bool show_web_page(const std::string& address, std::string& problem) {
    if (open_in_new_tab(address.c_str()) == 1) return true;
    problem = "the browser did not open a new tab for " + address;
    return false;
}

}  // namespace ish
