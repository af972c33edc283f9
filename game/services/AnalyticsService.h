#pragma once
// The analytics service the game reports to (through CustomAnalytics): one
// operation, log an event by its name, and a check of the service's own
// dependencies. One per engine (a system), reachable as
// AnalyticsService::current() from the running engine.
//
// Every event is stamped with the real (wall-clock) time it was sent and the
// run's session id, then handed to each sink in the order they were added.
// The name also goes, unchanged, into the engine's event list
// (ish::Analytics), which the run's report and scripts read.
//
// Default sink: when the engine has a user data folder, one JSON line per
// event is appended to "events.jsonl" there:
//   {"name":"Level_Started_0","time":"2026-12-22T20:35:04.125Z","session":"9f0c...e1"}
// Each line is flushed when it is written, so a killed process loses at
// most the line being written. A folder or file that cannot be written
// costs one log line; the events still reach the engine's list, and the
// file is tried again with the next event. Delivery to a remote collector is
// a further sink, added by whoever sets one up.
//
// Main thread only, except check_and_fix_dependencies(), whose work runs on
// a worker thread and touches nothing but the file system.
#include "engine/core/Engine.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct AnalyticsEvent {
    std::string name;
    std::string time;     // UTC, ISO 8601 with milliseconds: "2026-12-22T20:35:04.125Z"
    std::string session;  // the run's session id, 32 hex digits
};

// Where events go once they are stamped.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    // Must not throw; a sink that cannot deliver says so in the log itself.
    virtual void deliver(const AnalyticsEvent& event) = 0;
};

// Appends one JSON line per event to a file.
class JsonLinesSink final : public AnalyticsSink {
public:
    explicit JsonLinesSink(std::filesystem::path file);
    void deliver(const AnalyticsEvent& event) override;
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    // The line written for `event` (without the line break).
    [[nodiscard]] static std::string line_for(const AnalyticsEvent& event);

private:
    std::filesystem::path file_;
    std::ofstream out_;
    bool failing_ = false;  // the last attempt failed (logged once until it works again)
};

class AnalyticsService final : public ish::EngineSystem {
public:
    // Outcome of the dependency check.
    enum class Status { Available, DataFolderUnusable };

    explicit AnalyticsService(ish::Engine& engine);

    // The service of the running engine; throws std::logic_error when there
    // is no running engine or the service is not part of the program.
    [[nodiscard]] static AnalyticsService& current();

    [[nodiscard]] int order() const override { return 91; }

    // Sends one event named `name`, exactly as given.
    void log_event(std::string_view name);

    // Asks the service to check, and repair where it can, what it needs on
    // this device: its data folder exists (it is created when missing) and
    // its event file can be appended to. The work runs on a worker thread.
    // With no data folder, events are kept in this run only: Available.
    [[nodiscard]] std::future<Status> check_and_fix_dependencies() const;
    // The check itself, as the worker runs it.
    [[nodiscard]] static Status check_folder(const std::filesystem::path& folder);
    [[nodiscard]] static std::string_view status_name(Status s);

    [[nodiscard]] const std::string& session_id() const { return session_; }
    // The event file of the default sink (empty when there is no data folder).
    [[nodiscard]] const std::filesystem::path& event_file() const { return event_file_; }
    void add_sink(std::unique_ptr<AnalyticsSink> sink);
    void clear_sinks() { sinks_.clear(); }

    static constexpr std::string_view kEventFileName = "events.jsonl";

private:
    ish::Engine& engine_;
    std::string session_;
    std::filesystem::path data_dir_;
    std::filesystem::path event_file_;
    std::vector<std::unique_ptr<AnalyticsSink>> sinks_;
};
