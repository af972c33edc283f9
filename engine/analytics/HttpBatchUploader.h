#pragma once
// The analytics sink that uploads events to a collector over HTTP(S): each
// batch is one POST of
//   {"events":[{"id":"9f0c...e1-7","name":"Level_Started_0","time":"...","session":"9f0c...e1"}, ...]}
// with Content-Type application/json, to the collector's address. Any 2xx
// answer means the collector has the batch; anything else (no connection, a
// timeout, an error status) leaves the batch in the queue for the worker to
// offer again after a pause. The ids let the collector drop a batch it sees
// twice (its answer to the first try was lost).
//
// Desktop: one blocking POST per batch on the delivery worker's thread
// (desktop/HttpPost.cpp), through the HTTP client object opened with the
// first batch (desktop/HttpModule.h). Browser: the page's fetch, started by
// one offer of the batch and answered at a later one (web/HttpPost.cpp).
//
// The collector key, when one is set, goes in an "Authorization: Bearer"
// header; it is never written to the log or to the queue.
#include "engine/analytics/CollectorAddress.h"
#include "engine/analytics/EventSink.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

struct IshHttpClient;

namespace ish {

struct UploadTiming {
    std::chrono::milliseconds connect_timeout{2000};
    std::chrono::milliseconds read_timeout{5000};   // waiting for the collector's answer
    std::chrono::milliseconds write_timeout{5000};
};

class HttpBatchUploader final : public EventSink {
public:
    HttpBatchUploader(CollectorAddress address, std::string key, UploadTiming timing = {});
    ~HttpBatchUploader() override;

    [[nodiscard]] std::string cursor_name() const override { return "collector"; }
    [[nodiscard]] std::string describe() const override { return "the collector at " + address_.shown(); }
    [[nodiscard]] bool local() const override { return false; }
    DeliveryResult deliver(std::span<const AnalyticsEvent> events) override;
    void cancel() override;

    // A request under way, for transports that cannot block (their own).
    struct Request;

    // The request body for `events`.
    [[nodiscard]] static std::string body_for(std::span<const AnalyticsEvent> events);

private:
    CollectorAddress address_;
    std::string key_;
    UploadTiming timing_;
    std::mutex client_mutex_;
    IshHttpClient* in_flight_ = nullptr;  // the desktop's client of the request under way
    bool cancelled_ = false;
    // Where the transport cannot block (the browser's fetch), the request
    // under way: deliver() starts it and answers "in flight" until it ends.
    std::shared_ptr<Request> request_;
};

}  // namespace ish
