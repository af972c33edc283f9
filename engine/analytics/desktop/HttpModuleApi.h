#pragma once
// The HTTP(S) client the desktop's collector upload runs through, as a
// shared object of its own (libish_http.so, built from
// engine/analytics/loadable/) that the game opens when it delivers its first
// batch. The client and the TLS library under it are a few megabytes of
// code; a game with no collector configured never maps them.
//
// Plain C types only: the object and the game agree on this table and
// nothing else, and a table of another version is refused.
#include <cstddef>

extern "C" {

struct IshHttpClient;  // one connection's settings; one request at a time

struct IshHttpPost {
    const char* target;         // path and query, e.g. "/events?k=1"
    const char* authorization;  // the Authorization header's value, or null for none
    const char* body;
    std::size_t body_size;
    const char* content_type;
};

struct IshHttpAnswer {
    int status = 0;       // the answer's HTTP status; 0 when none came
    char error[200] = {};  // why none came (0-terminated), when status is 0
};

struct IshHttpApi {
    unsigned version;  // kIshHttpApiVersion
    // `origin` is "scheme://host[:port]"; https verifies the server's
    // certificate and name. Null when the origin cannot be used.
    IshHttpClient* (*open)(const char* origin, long connect_timeout_ms, long read_timeout_ms,
                           long write_timeout_ms);
    // One blocking POST; no redirects followed, no connection kept.
    void (*post)(IshHttpClient* client, const IshHttpPost* request, IshHttpAnswer* answer);
    // From another thread: a post under way on `client` gives up soon.
    void (*stop)(IshHttpClient* client);
    void (*close)(IshHttpClient* client);
};

// The one symbol the object exports.
const IshHttpApi* ish_http_api(void);
}

inline constexpr unsigned kIshHttpApiVersion = 1;
inline constexpr const char* kIshHttpApiSymbol = "ish_http_api";
inline constexpr const char* kIshHttpModuleFile = "libish_http.so";
