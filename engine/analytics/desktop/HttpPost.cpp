// The collector upload on the desktop: one blocking POST per batch, on the
// delivery worker's thread, through the HTTP client object (HttpModule.h),
// opened with the first batch.
#include "engine/analytics/HttpBatchUploader.h"
#include "engine/analytics/desktop/HttpModule.h"

#include <fmt/format.h>

namespace ish {

// Opens a client for this batch alone, publishes it in in_flight_ for cancel() while the POST
// runs, then closes it.
DeliveryResult HttpBatchUploader::deliver(std::span<const AnalyticsEvent> events) {
    const HttpModule& http = HttpModule::shared();
    if (http.api == nullptr) return DeliveryResult::failed(http.problem);
    IshHttpClient* client =
        http.api->open(address_.origin().c_str(), static_cast<long>(timing_.connect_timeout.count()),
                       static_cast<long>(timing_.read_timeout.count()), static_cast<long>(timing_.write_timeout.count()));
    if (client == nullptr) return DeliveryResult::failed("the HTTP client cannot use the address " + address_.shown());
    {
        std::lock_guard lock(client_mutex_);
        // The flag is tested under the same lock that publishes the client, so a cancel() that
        // came first is seen here, and one that comes during the POST finds in_flight_ set.
        if (cancelled_) {
            http.api->close(client);
            return DeliveryResult::failed("the game is shutting down");
        }
        in_flight_ = client;
    }
    const std::string authorization = key_.empty() ? std::string() : "Bearer " + key_;
    const std::string body = body_for(events);
    // The request only borrows these pointers, so authorization and body must stay alive until
    // post() returns.
    const IshHttpPost request{address_.target.c_str(), authorization.empty() ? nullptr : authorization.c_str(),
                              body.data(), body.size(), "application/json"};
    IshHttpAnswer answer;
    http.api->post(client, &request, &answer);
    {
        std::lock_guard lock(client_mutex_);
        // Cleared under the lock before close(), so cancel() cannot call stop() on a deleted
        // client.
        in_flight_ = nullptr;
    }
    http.api->close(client);
    if (answer.status == 0) return DeliveryResult::failed(answer.error);
    if (answer.status >= 200 && answer.status < 300) return DeliveryResult::ok();
    return DeliveryResult::failed(fmt::format("it answered {}", answer.status));
}

// Nothing here resets cancelled_, so later batches are refused too. A non-null in_flight_ implies
// a loaded table, as deliver() sets it only after checking api.
void HttpBatchUploader::cancel() {
    std::lock_guard lock(client_mutex_);
    cancelled_ = true;
    if (in_flight_ != nullptr) HttpModule::shared().api->stop(in_flight_);
}

}  // namespace ish
