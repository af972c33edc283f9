/*
 * Holds the part of the uploader that does not depend on the transport: construction stores the
 * address, key and timeouts, and body_for() turns a batch into the JSON text that deliver() posts.
 */
#include "engine/analytics/HttpBatchUploader.h"

#include <nlohmann/json.hpp>

namespace ish {

HttpBatchUploader::HttpBatchUploader(CollectorAddress address, std::string key, UploadTiming timing)
    : address_(std::move(address)), key_(std::move(key)), timing_(timing) {}

HttpBatchUploader::~HttpBatchUploader() = default;

std::string HttpBatchUploader::body_for(std::span<const AnalyticsEvent> events) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AnalyticsEvent& e : events) {
        nlohmann::ordered_json j;
        j["id"] = e.id;
        j["name"] = e.name;
        j["time"] = e.time;
        j["session"] = e.session;
        list.push_back(std::move(j));
    }
    nlohmann::ordered_json body;
    body["events"] = std::move(list);
    // Replacement instead of the strict default, which throws on invalid UTF-8; deliver() must not
    // throw.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace ish
