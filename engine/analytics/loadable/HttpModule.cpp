// libish_http.so: the HTTP(S) client behind the desktop's collector upload
// (engine/analytics/desktop/HttpModuleApi.h), cpp-httplib over OpenSSL.
// Nothing of the game is linked in; no exception leaves the object.
#include "engine/analytics/desktop/HttpModuleApi.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace {

// Cuts the text to the 199 bytes that fit before the terminator in the 200-byte array.
void set_error(IshHttpAnswer* answer, std::string_view why) {
    const std::size_t n = std::min(why.size(), sizeof(answer->error) - 1);
    std::memcpy(answer->error, why.data(), n);
    answer->error[n] = '\0';
}

}  // namespace

struct IshHttpClient {
    httplib::Client client;
    explicit IshHttpClient(const std::string& origin) : client(origin) {}
};

namespace {

// Null stands for an origin httplib rejects as well as for an exception, because nothing may be
// thrown across the C table. The caller owns the client and gives it back through close.
IshHttpClient* open_client(const char* origin, long connect_ms, long read_ms, long write_ms) {
    try {
        const std::string where(origin);
        auto* c = new IshHttpClient(where);
        if (!c->client.is_valid()) {
            delete c;
            return nullptr;
        }
        c->client.set_connection_timeout(std::chrono::milliseconds(connect_ms));
        c->client.set_read_timeout(std::chrono::milliseconds(read_ms));
        c->client.set_write_timeout(std::chrono::milliseconds(write_ms));
        // deliver() uses a client for one batch, so a kept connection would never be reused.
        c->client.set_keep_alive(false);
        // A 302 thus arrives in post() as status 302, which deliver() treats as a refusal.
        c->client.set_follow_location(false);
        if (where.starts_with("https:")) c->client.enable_server_certificate_verification(true);
        return c;
    } catch (...) {
        return nullptr;
    }
}

// Status 0 with an error text means no answer came; a 404 or 500 is still an answer and sets only
// the status.
void post(IshHttpClient* c, const IshHttpPost* request, IshHttpAnswer* answer) {
    answer->status = 0;
    answer->error[0] = '\0';
    try {
        httplib::Headers headers;
        if (request->authorization != nullptr) headers.emplace("Authorization", request->authorization);
        const httplib::Result result =
            c->client.Post(request->target, headers, request->body, request->body_size, request->content_type);
        if (result) {
            answer->status = result->status;
        } else {
            set_error(answer, httplib::to_string(result.error()));
        }
    } catch (const std::exception& e) {
        set_error(answer, e.what());
    } catch (...) {
        set_error(answer, "the HTTP client failed");
    }
}

void stop(IshHttpClient* c) { c->client.stop(); }

void close_client(IshHttpClient* c) { delete c; }

// The order must follow the fields of IshHttpApi. stop and close_client have the same type, so
// swapping them would still compile, and cancel() would delete a client during its POST.
constexpr IshHttpApi kApi{kIshHttpApiVersion, open_client, post, stop, close_client};

}  // namespace

// C linkage keeps the name unmangled, as dlsym() looks it up by its plain text.
extern "C" __attribute__((visibility("default"))) const IshHttpApi* ish_http_api(void) { return &kApi; }
