// Arbitrary text as the analytics collector's address (--analytics-url, or
// services.json's collector_url). Either a problem, or an address whose
// parts are what the HTTP client needs: a scheme it speaks, a host, a port
// in range, a target that starts the request line and carries nothing that
// could end it; parsing what it prints gives the same address again.
#include "FuzzSupport.h"
#include "engine/analytics/CollectorAddress.h"
#include "engine/platform/Platform.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ish;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const std::optional<CollectorAddress> a = CollectorAddress::parse(text, problem);
    if (!a) {
        ISH_FUZZ_CHECK(!problem.empty() && fuzz::is_printable_message(problem));
        return 0;
    }
    ISH_FUZZ_CHECK(is_web_address(text));
    ISH_FUZZ_CHECK(a->scheme == "http" || a->scheme == "https");
    ISH_FUZZ_CHECK(!a->host.empty() && a->port >= 1 && a->port <= 65535);
    ISH_FUZZ_CHECK(a->target.starts_with('/'));
    for (const char c : a->target) ISH_FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && c != 0x7f && c != '#');
    ISH_FUZZ_CHECK(a->shown().find('?') == std::string::npos);
    ISH_FUZZ_CHECK(a->host.find('@') == std::string::npos);
    (void)a->is_loopback();
    std::string again_problem;
    const std::optional<CollectorAddress> again = CollectorAddress::parse(a->origin() + a->target, again_problem);
    ISH_FUZZ_CHECK(again.has_value());
    ISH_FUZZ_CHECK(again->scheme == a->scheme && again->host == a->host && again->port == a->port &&
                again->target == a->target);
    return 0;
}
