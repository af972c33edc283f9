#include "engine/analytics/JsonLinesSink.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>

namespace ish {

JsonLinesSink::JsonLinesSink(std::filesystem::path file) : file_(std::move(file)) {}

std::string JsonLinesSink::line_for(const AnalyticsEvent& event) {
    nlohmann::ordered_json j;
    j["name"] = event.name;
    j["time"] = event.time;
    j["session"] = event.session;
    j["id"] = event.id;
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

DeliveryResult JsonLinesSink::deliver(std::span<const AnalyticsEvent> events) {
    errno = 0;
    if (!out_.is_open()) {
        out_.clear();
        out_.open(file_, std::ios::out | std::ios::app | std::ios::binary);
    }
    if (out_.is_open()) {
        std::string text;
        for (const AnalyticsEvent& e : events) text.append(line_for(e)).push_back('\n');
        out_ << text;
        out_.flush();
    }
    if (out_.is_open() && out_.good()) return DeliveryResult::ok();
    const std::string why = errno != 0 ? std::strerror(errno) : "the file cannot be opened or written";
    // Opened afresh next time: the folder may have come back.
    out_.close();
    return DeliveryResult::failed(why);
}

}  // namespace ish
