// The collector upload in the browser: the page's fetch, which never blocks.
// The first offer of a batch starts the POST and is answered "in flight";
// the delivery (pumped from the frame) offers the same batch again each
// frame, and once the collector has answered, that offer gets the outcome.
// A collector on another origin must allow the game's page (CORS).
#include "engine/analytics/HttpBatchUploader.h"

#include <emscripten.h>
#include <fmt/format.h>

#include <map>

namespace ish {

struct HttpBatchUploader::Request {
    int id = 0;
    std::string first_id;  // the batch it carries: first event and count
    std::size_t count = 0;
    bool done = false;
    int status = 0;        // the collector's answer, 0 when none came
    std::string problem;   // why none came
};

namespace {

// Requests under way by id, for the page's answer to find; an uploader that
// went away meanwhile leaves only its id behind.
std::map<int, std::weak_ptr<HttpBatchUploader::Request>>& requests() {
    static std::map<int, std::weak_ptr<HttpBatchUploader::Request>> all;
    return all;
}
int g_next_request = 1;

EM_JS(void, start_post, (int id, const char* url, const char* key, const char* body, int timeout_ms), {
    var headers = {'Content-Type': 'application/json'};
    var bearer = UTF8ToString(key);
    if (bearer.length > 0) headers['Authorization'] = 'Bearer ' + bearer;
    var done = false;
    function finish(status, problem) {
        if (done) return;
        done = true;
        var text = allocateUTF8(problem);
        Module['_ish_collector_answered'](id, status, text);
        _free(text);
    }
    if (typeof fetch !== 'function') { finish(0, 'this runtime has no fetch'); return; }
    var controller = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = setTimeout(function () {
        if (controller) controller.abort();
        finish(0, 'no answer within ' + timeout_ms + ' ms');
    }, timeout_ms);
    fetch(UTF8ToString(url), {method: 'POST', headers: headers, body: UTF8ToString(body),
                              redirect: 'error', credentials: 'omit', keepalive: true,
                              signal: controller ? controller.signal : undefined})
        .then(function (response) { clearTimeout(timer); finish(response.status, ""); })
        .catch(function (error) { clearTimeout(timer); finish(0, String(error && error.message || error)); });
});

}  // namespace

}  // namespace ish

extern "C" EMSCRIPTEN_KEEPALIVE void ish_collector_answered(int id, int status, const char* problem) {
    auto& all = ish::requests();
    const auto it = all.find(id);
    if (it == all.end()) return;
    if (auto request = it->second.lock()) {
        request->done = true;
        request->status = status;
        request->problem = problem != nullptr ? problem : "";
    }
    all.erase(it);
}

namespace ish {

DeliveryResult HttpBatchUploader::deliver(std::span<const AnalyticsEvent> events) {
    if (cancelled_) return DeliveryResult::failed("the game is shutting down");
    if (request_ && (request_->first_id != events.front().id || request_->count != events.size())) {
        // A different batch is offered (the queue changed under the request):
        // the old answer no longer tells anything.
        request_.reset();
    }
    if (!request_) {
        request_ = std::make_shared<Request>();
        request_->id = g_next_request++;
        request_->first_id = events.front().id;
        request_->count = events.size();
        requests()[request_->id] = request_;
        const auto total = timing_.connect_timeout + timing_.read_timeout + timing_.write_timeout;
        start_post(request_->id, (address_.origin() + address_.target).c_str(), key_.c_str(),
                   body_for(events).c_str(), static_cast<int>(total.count()));
        return DeliveryResult::in_flight();
    }
    if (!request_->done) return DeliveryResult::in_flight();
    const std::shared_ptr<Request> ended = std::move(request_);
    if (ended->status >= 200 && ended->status < 300) return DeliveryResult::ok();
    if (ended->status == 0) return DeliveryResult::failed(ended->problem.empty() ? "no answer" : ended->problem);
    return DeliveryResult::failed(fmt::format("it answered {}", ended->status));
}

void HttpBatchUploader::cancel() {
    cancelled_ = true;
    request_.reset();
}

}  // namespace ish
