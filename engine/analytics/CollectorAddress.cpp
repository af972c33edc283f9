#include "engine/analytics/CollectorAddress.h"

#include "engine/files/Printable.h"
#include "engine/platform/Platform.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>

namespace ish {

std::string CollectorAddress::origin() const { return fmt::format("{}://{}:{}", scheme, host, port); }

std::string CollectorAddress::shown() const {
    const std::size_t query = target.find('?');
    return origin() + (query == std::string::npos ? target : target.substr(0, query));
}

bool CollectorAddress::is_loopback() const {
    std::string name;
    // Only the scheme is lowered by parse(), so the host is lowered here before comparing; the
    // cast to unsigned char is needed because tolower is undefined for negative values.
    for (const char c : host) name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (name == "localhost" || name == "localhost." || name == "[::1]") return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (!name.starts_with("127.")) return false;
    int parts = 0;
    std::size_t digits = 0;
    for (const char c : name) {
        if (c == '.') {
            if (digits == 0 || digits > 3) return false;
            ++parts;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0 && digits <= 3;
}

std::optional<CollectorAddress> CollectorAddress::parse(std::string_view text, std::string& problem) {
    if (text.empty()) {
        problem = "an empty address";
        return std::nullopt;
    }
    if (const std::size_t start = text.find("://"); start != std::string_view::npos) {
        const std::string_view after = text.substr(start + 3);
        // Only the part before the first '/', '?' or '#' is searched, so an '@' in a path or query
        // is allowed. This comes before the general check so that the message can name the real
        // problem.
        if (after.substr(0, after.find_first_of("/?#")).find('@') != std::string_view::npos) {
            problem = "the address may not carry a user name or password; put the key in analytics.collector_key";
            return std::nullopt;
        }
    }
    if (!is_web_address(text)) {
        problem = "not an http:// or https:// address (blanks, quotes and control characters are not allowed)";
        return std::nullopt;
    }
    CollectorAddress a;
    const std::size_t colon = text.find("://");
    for (char ch : text.substr(0, colon)) a.scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    std::string_view rest = text.substr(colon + 3);
    const std::size_t end_of_authority = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end_of_authority);
    std::string_view tail = end_of_authority == std::string_view::npos ? std::string_view() : rest.substr(end_of_authority);
    // A fragment is never sent to a server, so it is cut off before the target is built.
    if (const std::size_t hash = tail.find('#'); hash != std::string_view::npos) tail = tail.substr(0, hash);
    std::string_view port_text;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            problem = "an unclosed [ in the host";
            return std::nullopt;
        }
        // The brackets stay in the host: origin() can then append ":port" without ambiguity, and
        // is_loopback() compares against "[::1]".
        a.host = std::string(authority.substr(0, close + 1));
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                problem = "unexpected text after the host";
                return std::nullopt;
            }
            port_text = authority.substr(close + 2);
        }
    } else {
        const std::size_t port_colon = authority.find(':');
        a.host = std::string(authority.substr(0, port_colon));
        if (port_colon != std::string_view::npos) port_text = authority.substr(port_colon + 1);
    }
    if (a.host.empty() || a.host == "[]") {
        problem = "no host";
        return std::nullopt;
    }
    a.port = a.scheme == "https" ? 443 : 80;
    // An empty port, as in "host:", keeps the scheme's default. from_chars must consume the whole
    // text, so "80a" is refused, as is a number too large for an int.
    if (!port_text.empty()) {
        int port = 0;
        const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port, 10);
        if (ec != std::errc() || end != port_text.data() + port_text.size() || port < 1 || port > 65535) {
            problem = fmt::format("port {} is not a number from 1 to 65535", printable(port_text, 20));
            return std::nullopt;
        }
        a.port = port;
    }
    a.target = tail.empty() ? "/" : (tail.starts_with('?') ? "/" + std::string(tail) : std::string(tail));
    return a;
}

}  // namespace ish
