#pragma once
// The analytics service as the engine offers it: the game sends events by
// name, and the name alone is the event (no parameters travel with it; what
// tells two occurrences apart is folded into the name by the sender).
//
// log_event() takes the name exactly as given: no cleaning, no length limit,
// no check of the characters ("Play _" keeps its blank). Every name sent
// through an engine is kept, in order, for the run's report and for scripts
// that check that an event went out.
//
// Delivery. Each event is stamped (a unique id "<session>-<n>", the UTC
// time, the run's session id) and written to the durable queue in the data
// folder (EventQueue.h) before log_event returns; a worker thread then
// drains the queue into the sinks (DeliveryWorker.h), so the frame never
// waits on the network:
//  - the event file "events.jsonl" in the data folder (JsonLinesSink.h),
//    whenever there is a data folder;
//  - an HTTP collector (HttpBatchUploader.h), off unless an address is set:
//    in the data folder's "services.json"
//        {"analytics": {"collector_url": "https://collector.example/events",
//                       "collector_key": "..."}}
//    (the dotted keys "analytics.collector_url" / "analytics.collector_key"
//    at the top level work too), or by the program's --analytics-url, which
//    overrides the file's address (ServiceSettings.h). The key is a setting
//    only: it is sent as a request header and never logged; the log says
//    once when it would go unencrypted to an http:// collector that is not
//    on this machine.
// Events a killed run left in the queue are delivered by the next run on the
// same data folder. Without a data folder and a collector nothing is queued:
// the names are only kept for the report.
//
// Start-up check: check_dependencies() runs on a worker thread and calls its
// handler there with what it found.
//
// Where the platform has no threads (the browser build), both run on the
// main thread: the queue is drained from begin_frame(), a batch to the
// collector going out with the page's fetch and its answer taken at a later
// frame, and the start-up check runs at once, inside the call.
//
// The engine's log belongs to the main thread: lines from the worker threads
// (a sink that fails, the start-up check's handler) go through post_line()
// and are written at the start of the next frame, or by
// write_posted_lines(). Everything else is main thread only.
//
// One instance per engine (a system: Engine::get<Analytics>(), or
// Analytics::current() for the running engine).
#include "engine/analytics/DeliveryWorker.h"
#include "engine/analytics/EventQueue.h"
#include "engine/analytics/HttpBatchUploader.h"
#include "engine/core/Engine.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

namespace ish {

class Analytics final : public EngineSystem {
public:
    explicit Analytics(Engine& engine);
    ~Analytics() override;

    // The service of the running engine; throws std::logic_error when the
    // analytics module is not part of the program.
    [[nodiscard]] static Analytics& current();

    // Listed after the devices, before rendering.
    [[nodiscard]] int order() const override { return 90; }
    // Writes the worker threads' lines; on the first frame, starts the
    // delivery of events an earlier run left in the queue.
    void begin_frame(Engine& engine) override;

    // Sends one event named `name`.
    void log_event(std::string_view name);

    // Every event name sent through this engine so far, oldest first,
    // repeats included.
    [[nodiscard]] const std::vector<std::string>& sent() const { return sent_; }
    // How many times an event of exactly this name was sent (case included).
    [[nodiscard]] std::size_t count(std::string_view name) const;
    [[nodiscard]] bool was_sent(std::string_view name) const { return count(name) > 0; }

    // The run's session id: 32 hex digits, new for every engine.
    [[nodiscard]] const std::string& session_id() const { return session_; }
    // The event file and the queue file (empty without a data folder).
    [[nodiscard]] const std::filesystem::path& event_file() const { return event_file_; }
    [[nodiscard]] std::filesystem::path queue_file() const;

    // ---- The collector -------------------------------------------------------
    // Uploads to the collector at `url` from now on (replacing one set
    // before), with the key from the settings file if it has one. A bad
    // address changes nothing: false, with `problem` saying why.
    bool set_collector(std::string_view url, std::string& problem);
    void clear_collector();
    // The collector's address as the log shows it (no query), when one is set.
    [[nodiscard]] std::optional<std::string> collector() const;
    // Timeouts and pauses of the delivery (tests shorten them). Applies to
    // collectors set afterwards, and to the pauses from now on.
    void set_delivery_timing(UploadTiming upload, RetryTiming retry);
    // Waits until every sink has taken every queued event, or `timeout`
    // passed; true when all were delivered. For tests and tools.
    bool wait_until_delivered(std::chrono::milliseconds timeout);
    // Events queued and not yet taken by the collector (0 without one).
    [[nodiscard]] std::size_t waiting_for_collector();

    // ---- Start-up check ------------------------------------------------------
    enum class Readiness { Available, DataFolderUnusable };
    // Checks, and repairs where it can, what delivery needs on this device:
    // the data folder exists (it is created when missing), the event file can
    // be appended to and the queue is on disk. Runs on a worker thread, which
    // then calls `on_done` with the result; `on_done` must touch no game
    // state (post_line() is for its lines). Without a data folder events
    // are kept in this run only, which counts as available.
    void check_dependencies(std::function<void(Readiness)> on_done);

    // ---- Lines from other threads --------------------------------------------
    // Thread-safe: queues a line for the engine's log.
    void post_line(std::string line);
    // The same, unless this exact line was posted this way before in this
    // run (a repeated outage is told once).
    void post_line_once(std::string line);
    // Main thread: writes the queued lines now, in the order they were posted.
    void write_posted_lines();

    static constexpr std::string_view kSettingsFile = "services.json";

private:
    void read_settings_file();
    void use_collector(CollectorAddress address);
    void start_delivery();
    void report_queue_problem();
    [[nodiscard]] bool delivering() const { return !data_dir_.empty() || collector_address_.has_value(); }

    std::filesystem::path data_dir_;
    std::filesystem::path event_file_;
    std::string session_;
    uint64_t next_number_ = 1;
    std::vector<std::string> sent_;

    std::optional<CollectorAddress> collector_address_;
    std::string collector_key_;  // a secret: never logged
    bool warned_plain_key_ = false;  // "sent without encryption" was logged
    UploadTiming upload_timing_;
    RetryTiming retry_timing_;

    std::unique_ptr<EventQueue> queue_;
    std::unique_ptr<DeliveryWorker> worker_;
    bool first_frame_ = true;

    // Start-up checks' threads; a finished one is joined at the next frame
    // or check, so a long session that loads many scenes (each asking for a
    // check) never piles up finished threads and their stacks.
    struct Check {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void join_finished_checks();
    std::vector<Check> checks_;
    std::mutex lines_mutex_;
    std::vector<std::string> posted_lines_;
    std::unordered_set<std::string> posted_once_;
};

}  // namespace ish
