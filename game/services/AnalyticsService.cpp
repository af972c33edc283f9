#include "game/services/AnalyticsService.h"

#include "engine/analytics/Analytics.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <stdexcept>
#include <system_error>

ISH_REGISTER_SYSTEM(AnalyticsService);

namespace {

// 128 random bits as 32 hex digits: unique per run, whatever the game seed.
std::string new_session_id() {
    std::random_device device;
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<uint32_t>(device()));
    return id;
}

std::string utc_now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return fmt::format("{}.{:03d}Z", text, static_cast<int>(ms));
}

}  // namespace

// ---- JsonLinesSink ------------------------------------------------------------

JsonLinesSink::JsonLinesSink(std::filesystem::path file) : file_(std::move(file)) {}

std::string JsonLinesSink::line_for(const AnalyticsEvent& event) {
    nlohmann::ordered_json j;
    j["name"] = event.name;
    j["time"] = event.time;
    j["session"] = event.session;
    // A name that is not valid UTF-8 is written with replacement characters
    // rather than refused: the event still counts.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLinesSink::deliver(const AnalyticsEvent& event) {
    errno = 0;
    if (!out_.is_open()) {
        out_.clear();
        out_.open(file_, std::ios::out | std::ios::app | std::ios::binary);
    }
    if (out_.is_open()) {
        out_ << line_for(event) << '\n';
        out_.flush();
    }
    const bool ok = out_.is_open() && out_.good();
    if (!ok) {
        if (!failing_) {
            const char* why = errno != 0 ? std::strerror(errno) : "the file cannot be opened or written";
            ish::log(fmt::format("Analytics: cannot write {}: {}; events are kept in this run only", file_.string(), why));
        }
        out_.close();
    } else if (failing_) {
        ish::log(fmt::format("Analytics: writing {} again", file_.string()));
    }
    failing_ = !ok;
}

// ---- AnalyticsService ---------------------------------------------------------

AnalyticsService::AnalyticsService(ish::Engine& engine)
    : engine_(engine), session_(new_session_id()), data_dir_(engine.config().data_dir) {
    if (!data_dir_.empty()) {
        event_file_ = data_dir_ / kEventFileName;
        sinks_.push_back(std::make_unique<JsonLinesSink>(event_file_));
    }
}

AnalyticsService& AnalyticsService::current() {
    ish::Engine* engine = ish::Engine::current_or_null();
    if (engine == nullptr) throw std::logic_error("no engine is running");
    AnalyticsService* service = engine->get<AnalyticsService>();
    if (service == nullptr) throw std::logic_error("the analytics service is not part of this program");
    return *service;
}

void AnalyticsService::log_event(std::string_view name) {
    if (auto* list = engine_.get<ish::Analytics>()) list->log_event(name);
    const AnalyticsEvent event{std::string(name), utc_now(), session_};
    for (auto& sink : sinks_) sink->deliver(event);
}

void AnalyticsService::add_sink(std::unique_ptr<AnalyticsSink> sink) {
    if (sink) sinks_.push_back(std::move(sink));
}

std::string_view AnalyticsService::status_name(Status s) {
    switch (s) {
        case Status::Available: return "available";
        case Status::DataFolderUnusable: return "the data folder cannot take the event file";
    }
    return "unknown";
}

AnalyticsService::Status AnalyticsService::check_folder(const std::filesystem::path& folder) {
    if (folder.empty()) return Status::Available;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return Status::DataFolderUnusable;
    // Opening for appending creates the file when it is missing and never
    // touches what it already holds.
    std::ofstream probe(folder / kEventFileName, std::ios::out | std::ios::app | std::ios::binary);
    return probe.is_open() ? Status::Available : Status::DataFolderUnusable;
}

std::future<AnalyticsService::Status> AnalyticsService::check_and_fix_dependencies() const {
    // The worker gets its own copy of the path and touches no game state.
    return std::async(std::launch::async, [folder = data_dir_] { return check_folder(folder); });
}
