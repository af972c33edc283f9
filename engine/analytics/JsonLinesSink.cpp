#include "engine/analytics/JsonLinesSink.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <string>

namespace ish {

namespace {

// A run killed while it wrote a batch leaves the file ending inside a line.
// Appending to it would run the next line into that fragment, and a reader
// would find neither event. The fragment is cut off: it is the start of a
// batch the sink never confirmed, which the queue offers again in full.
void cut_torn_last_line(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size == 0) return;
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    // From the end backwards, a block at a time, to the last line break.
    constexpr std::uintmax_t kBlock = 4096;
    std::uintmax_t end = size;
    std::string block;
    while (end > 0) {
        const std::uintmax_t start = end > kBlock ? end - kBlock : 0;
        block.resize(static_cast<std::size_t>(end - start));
        in.seekg(static_cast<std::streamoff>(start));
        if (!in.read(block.data(), static_cast<std::streamsize>(block.size()))) return;
        const std::size_t newline = block.rfind('\n');
        if (newline != std::string::npos) {
            const std::uintmax_t keep = start + newline + 1;
            if (keep == size) return;  // the file ends with a whole line
            in.close();
            std::filesystem::resize_file(file, keep, ec);
            return;
        }
        end = start;
    }
    in.close();
    std::filesystem::resize_file(file, 0, ec);  // one fragment and nothing before it
}

}  // namespace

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
        cut_torn_last_line(file_);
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
