#pragma once
// The address of an analytics collector: "http://host[:port][/path][?query]"
// or the same with https. Parsed once, when it is configured, so that a bad
// address is refused where it is written (the command line, the settings
// file) with a message saying why.
//
// An address may not carry a user name or password ("http://user:pw@host"):
// it is written to the log, and secrets go in the settings file's
// collector_key instead, which is sent as a request header and never logged.
// For the same reason the log shows an address without its query
// (shown()).
#include <optional>
#include <string>
#include <string_view>

namespace ish {

struct CollectorAddress {
    std::string scheme;  // "http" or "https" (lower case)
    std::string host;    // as written (a name, an IPv4 address, or [an IPv6 address])
    int port = 0;        // 80 / 443 when not written
    std::string target;  // path and query as sent ("/" when none was written)

    // Scheme, host and port, the form the HTTP client wants: "http://127.0.0.1:8080".
    [[nodiscard]] std::string origin() const;
    // For log lines: origin and path, without the query.
    [[nodiscard]] std::string shown() const;
    // The host is this machine: "localhost", 127.x.x.x or [::1].
    [[nodiscard]] bool is_loopback() const;

    // The address, or nullopt with `problem` saying what is wrong with it.
    [[nodiscard]] static std::optional<CollectorAddress> parse(std::string_view text, std::string& problem);
};

}  // namespace ish
