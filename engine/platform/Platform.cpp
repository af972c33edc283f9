#include "engine/platform/Platform.h"

#include "engine/files/Printable.h"
#include "engine/log/Log.h"
#include "engine/platform/ShowWebPage.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace ish {
namespace {

// The folder of the user's own data (store, logs) below a data root.
constexpr const char* kAppFolder = "ironshift";

// The user's home folder: $HOME when it is an absolute path, else the
// account's entry in the password database; empty when neither exists.
std::filesystem::path home_dir() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A character a web address may hold as it is (RFC 3986: unreserved, reserved
// and '%'). Anything else (blanks, control characters, quotes, '<', '>',
// '\\', '^', '`', '{', '|', '}') is written percent-encoded by a well-formed
// address, so an address carrying it raw is refused.
bool is_url_char(char c) {
    if (is_alpha(c) || is_digit(c)) return true;
    switch (c) {
        case '-': case '.': case '_': case '~':                      // unreserved
        case ':': case '/': case '?': case '#': case '[': case ']': case '@':  // gen-delims
        case '!': case '$': case '&': case '\'': case '(': case ')':
        case '*': case '+': case ',': case ';': case '=':            // sub-delims
        case '%':
            return true;
        default:
            return false;
    }
}

// The host of an authority ("user@host:port"): a registered name or an IPv4
// address (letters, digits, '-', '.', '_', '~', percent escapes), or an IPv6
// literal in brackets. The port, when present, is digits only.
bool is_valid_authority(std::string_view authority) {
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        for (const char c : host.substr(1, close - 1)) {
            if (!is_hex(c) && c != ':' && c != '.') return false;
        }
        std::string_view rest = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
        }
    } else {
        if (const auto colon = host.find(':'); colon != std::string_view::npos) {
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
        }
        if (host.empty()) return false;
        for (std::size_t i = 0; i < host.size(); ++i) {
            const char c = host[i];
            if (c == '%') {
                if (i + 2 >= host.size() || !is_hex(host[i + 1]) || !is_hex(host[i + 2])) return false;
                i += 2;
            } else if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '.' && c != '_' && c != '~') {
                return false;
            }
        }
    }
    for (const char c : port) {
        if (!is_digit(c)) return false;
    }
    return true;
}

}  // namespace

std::filesystem::path Platform::default_data_dir() {
    // Relative or empty values of the variable do not count (XDG base folders).
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / kAppFolder;
    }
    const std::filesystem::path home = home_dir();
    if (!home.empty()) return home / ".local" / "share" / kAppFolder;
    // No home folder at all (a stripped service account): the working folder.
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return (ec ? std::filesystem::path(".") : here) / ("." + std::string(kAppFolder));
}

bool is_web_address(std::string_view url) {
    std::size_t scheme_end = url.find(':');
    if (scheme_end == std::string_view::npos) return false;
    std::string scheme(url.substr(0, scheme_end));
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (scheme != "http" && scheme != "https") return false;
    if (url.substr(scheme_end, 3) != "://") return false;
    for (const char c : url) {
        if (!is_url_char(c)) return false;
    }
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] != '%') continue;
        if (i + 2 >= url.size() || !is_hex(url[i + 1]) || !is_hex(url[i + 2])) return false;
    }
    const std::string_view rest = url.substr(scheme_end + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    return is_valid_authority(authority);
}

bool Platform::open_url(std::string_view url) {
    if (!is_web_address(url)) {
        log(fmt::format("open url: refused {} (only well-formed http and https addresses are opened)", printable(url, 400)));
        return false;
    }
    std::string address(url);
    log(fmt::format("open url: {}", address));
    if (headless) {
        opened_urls.push_back(std::move(address));
        return true;
    }

    std::string problem;
    if (!show_web_page(address, problem)) {
        log(fmt::format("open url: {}", problem));
        return false;
    }
    opened_urls.push_back(std::move(address));
    return true;
}

}  // namespace ish
