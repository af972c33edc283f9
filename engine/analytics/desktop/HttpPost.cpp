// The collector upload on the desktop: one blocking POST per batch through
// cpp-httplib, on the delivery worker's thread.
#include "engine/analytics/HttpBatchUploader.h"

#include <fmt/format.h>
#include <httplib.h>

namespace ish {

DeliveryResult HttpBatchUploader::deliver(std::span<const AnalyticsEvent> events) {
    httplib::Client client(address_.origin());
    client.set_connection_timeout(timing_.connect_timeout);
    client.set_read_timeout(timing_.read_timeout);
    client.set_write_timeout(timing_.write_timeout);
    client.set_keep_alive(false);
    client.set_follow_location(false);
    if (address_.scheme == "https") client.enable_server_certificate_verification(true);
    {
        std::lock_guard lock(client_mutex_);
        if (cancelled_) return DeliveryResult::failed("the game is shutting down");
        in_flight_ = &client;
    }
    httplib::Headers headers;
    if (!key_.empty()) headers.emplace("Authorization", "Bearer " + key_);
    const httplib::Result result = client.Post(address_.target, headers, body_for(events), "application/json");
    {
        std::lock_guard lock(client_mutex_);
        in_flight_ = nullptr;
    }
    if (!result) return DeliveryResult::failed(httplib::to_string(result.error()));
    if (result->status >= 200 && result->status < 300) return DeliveryResult::ok();
    return DeliveryResult::failed(fmt::format("it answered {}", result->status));
}

void HttpBatchUploader::cancel() {
    std::lock_guard lock(client_mutex_);
    cancelled_ = true;
    if (in_flight_ != nullptr) in_flight_->stop();
}

}  // namespace ish
