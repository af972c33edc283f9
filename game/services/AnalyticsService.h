#pragma once
// The analytics service the game reports to (through CustomAnalytics): one
// operation, log an event by its name, and a check of the service's own
// dependencies. One per engine (a system), reachable as
// AnalyticsService::current() from the running engine.
//
// It is the game's face of the engine's analytics (engine/analytics/
// Analytics.h), which keeps every name for the run's report, stamps each
// event with an id, the time and the run's session, queues it durably in the
// data folder and delivers it from a worker thread to the event file
// "events.jsonl" and, when one is configured, to an HTTP collector.
//
// Main thread only, except the handler of check_and_fix_dependencies(),
// which runs on a worker thread and touches nothing but what it is given.
#include "engine/core/Engine.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ish {
class Analytics;
}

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
    // this device: its data folder exists (it is created when missing), its
    // event file can be appended to and its queue is on disk. The check runs
    // on a worker thread, and `on_done` is called there when it completes.
    // With no data folder, events are kept in this run only: Available.
    void check_and_fix_dependencies(std::function<void(Status)> on_done);
    [[nodiscard]] static std::string_view status_name(Status s);

    [[nodiscard]] const std::string& session_id() const;
    // The event file of the default sink (empty when there is no data folder).
    [[nodiscard]] const std::filesystem::path& event_file() const;

    // The engine's analytics this service reports through (throws
    // std::logic_error when that module is not part of the program).
    [[nodiscard]] ish::Analytics& analytics() const;

private:
    // Systems are made in no set order, so the engine's analytics is looked
    // up when it is first needed, not here.
    ish::Engine& engine_;
};
