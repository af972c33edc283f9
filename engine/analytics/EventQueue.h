#pragma once
// The durable queue of analytics events: one SQLite file in the user's data
// folder ("analytics-queue.db"), one row per event with a unique id, and one
// delivery cursor per sink (the last row that sink has taken).
//
// Contract:
//  - append() is durable when it returns: the row survives the process being
//    killed at any moment (WAL journal, synchronous=NORMAL; a power cut may
//    lose the last few rows, which is the usual trade for analytics);
//  - rows come back in the order they were appended, each sink reading from
//    its own cursor, so a sink that is down (an unreachable collector) never
//    holds back one that works (the event file);
//  - a row goes once every sink that is in use has passed it (prune());
//  - a damaged file is renamed aside ("<file>.damaged-<timestamp>"). Damage
//    seen when it is opened starts the queue empty; damage a later read or
//    write runs into (once a run) moves what can still be read of it into a
//    fresh file; a file that cannot be opened or written at all makes
//    the queue carry on in memory for the rest of the run. Either way
//    problem() says what happened, once, and nothing the game sends is lost
//    in this run.
// Thread-safe: the main thread appends while the delivery worker reads and
// moves cursors; every call holds the queue's lock only for its own few
// statements, never across a delivery.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace ish {

// One event as the game sent it, stamped.
struct AnalyticsEvent {
    int64_t seq = 0;      // position in the queue (increasing; 0 until stored)
    std::string id;       // unique: "<session>-<n>", n counting from 1 in the run
    std::string name;     // exactly as sent (bytes kept, blanks and all)
    std::string time;     // UTC, ISO 8601 with milliseconds: "2026-12-22T20:35:04.125Z"
    std::string session;  // the run's session id, 32 hex digits
};

class EventQueue {
public:
    // Opens (or creates) the queue at `file`; an empty path gives a queue in
    // memory. Never throws.
    explicit EventQueue(std::filesystem::path file);
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Stores one event (its seq is assigned here and returned; 0 when even the
    // in-memory queue refused it, which only happens out of memory).
    int64_t append(const AnalyticsEvent& event);

    // Up to `limit` events after `sink`'s cursor, oldest first.
    [[nodiscard]] std::vector<AnalyticsEvent> after_cursor(std::string_view sink, std::size_t limit);
    // `sink` has taken every event up to and including `seq`.
    void move_cursor(std::string_view sink, int64_t seq);
    [[nodiscard]] int64_t cursor(std::string_view sink);
    // Drops the events every sink of `sinks` has passed.
    void prune(const std::vector<std::string>& sinks);
    // Events stored and not yet taken by `sink`.
    [[nodiscard]] std::size_t pending(std::string_view sink);
    // Events stored in all.
    [[nodiscard]] std::size_t size();

    // The file the queue lives in (empty for a queue in memory from the start).
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }
    // The events of this run are on disk (false once the queue fell back to memory).
    [[nodiscard]] bool durable();
    // Takes what went wrong since the last call ("" when nothing did): a file set
    // aside, a fall-back to memory. For one log line each.
    [[nodiscard]] std::string take_problem();

    static constexpr std::string_view kFileName = "analytics-queue.db";

private:
    bool open_file();
    bool open_memory();
    bool prepare_schema(sqlite3* db, std::string& error);
    void fall_back_to_memory(const std::string& why);
    // Renames the damaged file aside and notes it in problem(), with what
    // the queue does next.
    void set_aside(const std::string& why, std::string_view then = "the queue starts empty");
    // Damage a statement ran into that the checks at opening could not see
    // (a record whose header claims more bytes than it has, an index whose
    // records are broken; SQLite finds these only when it reads them): what
    // can still be read moves to a fresh file and the damaged one is set
    // aside, once a run; damage after that moves the queue into memory, with
    // what could be read. True when the call can be made again.
    bool recover(int rc);
    // Runs `call(db)`, which returns the last SQLite code it got, and once
    // more on the new queue when it ran into damage.
    template <class Call>
    int recovering(Call&& call);
    // The first column of `sql`'s one row (0 without one), `sink` bound first.
    int64_t count(const char* sql, std::optional<std::string_view> sink);
    void close();

    std::filesystem::path file_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    bool on_disk_ = false;
    bool set_aside_ = false;  // a damaged file was set aside in this run
    std::string problem_;
};

}  // namespace ish
