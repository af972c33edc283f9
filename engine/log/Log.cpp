#include "engine/log/Log.h"

#include "engine/files/Printable.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace ish {
namespace {

LogCapture* g_capture = nullptr;
bool g_quiet = false;

std::shared_ptr<spdlog::logger>& logger() {
    static std::shared_ptr<spdlog::logger> instance = [] {
        auto l = std::make_shared<spdlog::logger>("ironshift", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        l->set_pattern("%v");
        return l;
    }();
    return instance;
}

}  // namespace

void log(std::string_view line) {
    LogHistory::instance().add(line);
    for (LogCapture* c = g_capture; c != nullptr; c = c->previous_) c->lines_.emplace_back(line);
    // What reaches the terminal or the log file is one line, whatever a
    // value in it held (a file's text, a name from the network).
    if (!g_quiet) logger()->info("{}", one_line(line));
}

LogHistory& LogHistory::instance() {
    static LogHistory history;
    return history;
}

void LogHistory::add(std::string_view line) {
    ++count_;
    recent_.emplace_back(line);
    while (recent_.size() > capacity) recent_.pop_front();
    // Long-running soaks write many distinct lines; the set of everything seen
    // is bounded so memory stays flat (expectations look at recent runs).
    if (seen_.size() < 200000) seen_.emplace(line);
}

void LogHistory::clear() {
    recent_.clear();
    seen_.clear();
    count_ = 0;
}

bool LogHistory::ever_seen(std::string_view line) const {
    return seen_.contains(std::string(line)) ||
           std::find(recent_.begin(), recent_.end(), line) != recent_.end();
}

void log_to_file(const std::string& path) {
    std::shared_ptr<spdlog::sinks::sink> sink;
    if (path.empty()) {
        sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    } else {
        sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
    }
    auto l = std::make_shared<spdlog::logger>("ironshift", sink);
    l->set_pattern("%v");
    l->flush_on(spdlog::level::info);
    logger() = l;
}

void log_set_quiet(bool quiet) { g_quiet = quiet; }

LogCapture::LogCapture() : previous_(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

bool LogCapture::contains_substring(std::string_view part) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

std::size_t LogCapture::count(std::string_view line) const {
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace ish
