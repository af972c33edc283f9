#include "engine/analytics/EventQueue.h"

#include "engine/files/Printable.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <span>
#include <chrono>
#include <ctime>
#include <system_error>
#include <utility>

namespace ish {
namespace {

// A statement prepared for one call and finalised when the call ends.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() {
        if (stmt_ != nullptr) sqlite3_finalize(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    [[nodiscard]] bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    [[nodiscard]] sqlite3_stmt* get() const { return stmt_; }
    void text(int i, std::string_view v) {
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    // Names are kept as bytes: a name that is not valid UTF-8 comes back as sent.
    void blob(int i, std::string_view v) {
        sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void integer(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    int step() { return sqlite3_step(stmt_); }
    // Ready to run again with new values.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    [[nodiscard]] std::string column(int i) const {
        const void* data = sqlite3_column_blob(stmt_, i);
        const int size = sqlite3_column_bytes(stmt_, i);
        return data != nullptr ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
    }
    [[nodiscard]] int64_t column_int(int i) const { return sqlite3_column_int64(stmt_, i); }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events("
    "  seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  id TEXT NOT NULL UNIQUE,"
    "  name BLOB NOT NULL,"
    "  time TEXT NOT NULL,"
    "  session TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS cursors("
    "  sink TEXT PRIMARY KEY,"
    "  last_seq INTEGER NOT NULL);";

// Every statement the queue runs. A file whose tables are not these (a
// column renamed, a table of the same name with other columns) is not a
// queue of this game's: each must prepare when the file is opened.
constexpr const char* kInsert = "INSERT INTO events(id, name, time, session) VALUES(?, ?, ?, ?)";
// A cursor is read as a whole number wherever it is used. The game only ever
// stores one, but a file it did not write may hold text, a blob or a real
// there: compared as it stands, text sorts above every seq (the sink would
// get nothing, and MAX() would keep the text, so it never moved on) while
// reading it as a number gave 0 (the sink looked as if it had everything
// still to come). Read as a number everywhere, such a cursor is the number
// it reads as: at worst the sink is offered events again, none is lost.
constexpr const char* kAfterCursor =
    "SELECT seq, id, name, time, session FROM events "
    "WHERE seq > COALESCE((SELECT CAST(last_seq AS INTEGER) FROM cursors WHERE sink = ?), 0) ORDER BY seq LIMIT ?";
constexpr const char* kMoveCursor =
    "INSERT INTO cursors(sink, last_seq) VALUES(?, ?) "
    "ON CONFLICT(sink) DO UPDATE SET last_seq = MAX(COALESCE(CAST(last_seq AS INTEGER), 0), excluded.last_seq)";
constexpr const char* kCursor = "SELECT COALESCE((SELECT CAST(last_seq AS INTEGER) FROM cursors WHERE sink = ?), 0)";
constexpr const char* kPrune = "DELETE FROM events WHERE seq <= ?";
constexpr const char* kPending =
    "SELECT COUNT(*) FROM events WHERE seq > COALESCE((SELECT CAST(last_seq AS INTEGER) FROM cursors WHERE sink = ?), 0)";
constexpr const char* kSize = "SELECT COUNT(*) FROM events";
// Moving what could be read of a damaged file into a fresh one: the events
// keep their seq, so the cursors that came along still point where they did.
constexpr const char* kRestore = "INSERT OR IGNORE INTO events(seq, id, name, time, session) VALUES(?, ?, ?, ?, ?)";
constexpr const char* kStatements[] = {kInsert,  kAfterCursor, kMoveCursor, kCursor,
                                       kPrune,   kPending,     kSize,       kRestore};

// The columns of the queue's tables as kSchema makes them: name, declared
// type, NOT NULL, position in the primary key. A table of the same name
// with other columns (a seq that is no longer the row's key, say) would
// take rows that never come back in order.
struct Column {
    const char* name;
    const char* type;
    int not_null;
    int key;
};
constexpr Column kEventColumns[] = {
    {"seq", "INTEGER", 0, 1}, {"id", "TEXT", 1, 0}, {"name", "BLOB", 1, 0}, {"time", "TEXT", 1, 0}, {"session", "TEXT", 1, 0}};
constexpr Column kCursorColumns[] = {{"sink", "TEXT", 0, 1}, {"last_seq", "INTEGER", 1, 0}};

bool is_damage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

std::string message_of(sqlite3* db, int rc) {
    return db != nullptr && (sqlite3_errcode(db) & 0xff) == (rc & 0xff) ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Reads the rows of `select` (seq, id, name, time, session) into `out`
// until the last one or one that cannot be read; returns the last step's code.
int read_events(Statement& select, std::vector<AnalyticsEvent>& out) {
    int rc;
    while ((rc = select.step()) == SQLITE_ROW) {
        AnalyticsEvent e;
        e.seq = select.column_int(0);
        e.id = select.column(1);
        e.name = select.column(2);
        e.time = select.column(3);
        e.session = select.column(4);
        out.push_back(std::move(e));
    }
    return rc;
}

// What can still be read of a damaged queue: the events oldest first up to
// a row that cannot be read, then newest first down to it (only the rows
// around the damage are missed), every cursor up to an unreadable one, and
// the highest seq ever given, so that new events still come after every
// cursor.
struct Salvage {
    std::vector<AnalyticsEvent> events;
    std::vector<std::pair<std::string, int64_t>> cursors;
    int64_t last_seq = 0;
};

Salvage salvage(sqlite3* db) {
    Salvage s;
    {
        Statement up(db, "SELECT seq, id, name, time, session FROM events ORDER BY seq");
        if (up.ok()) read_events(up, s.events);
    }
    std::vector<AnalyticsEvent> tail;
    {
        Statement down(db, "SELECT seq, id, name, time, session FROM events WHERE seq > ? ORDER BY seq DESC");
        if (down.ok()) {
            down.integer(1, s.events.empty() ? INT64_MIN : s.events.back().seq);
            read_events(down, tail);
        }
    }
    s.events.insert(s.events.end(), tail.rbegin(), tail.rend());
    Statement cursors(db, "SELECT sink, CAST(last_seq AS INTEGER) FROM cursors");
    while (cursors.ok() && cursors.step() == SQLITE_ROW) {
        s.cursors.emplace_back(cursors.column(0), cursors.column_int(1));
        s.last_seq = std::max(s.last_seq, s.cursors.back().second);
    }
    Statement sequence(db, "SELECT CAST(seq AS INTEGER) FROM sqlite_sequence WHERE name = 'events'");
    if (sequence.ok() && sequence.step() == SQLITE_ROW) s.last_seq = std::max(s.last_seq, sequence.column_int(0));
    if (!s.events.empty()) s.last_seq = std::max(s.last_seq, s.events.back().seq);
    return s;
}

// Writes a salvage into a fresh queue, in one transaction.
void restore(sqlite3* db, const Salvage& s) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    Statement insert(db, kRestore);
    for (const AnalyticsEvent& e : s.events) {
        if (!insert.ok()) break;
        insert.integer(1, e.seq);
        insert.text(2, e.id);
        insert.blob(3, e.name);
        insert.text(4, e.time);
        insert.text(5, e.session);
        insert.step();
        insert.reset();
    }
    Statement cursor(db, kMoveCursor);
    for (const auto& [sink, seq] : s.cursors) {
        if (!cursor.ok()) break;
        cursor.text(1, sink);
        cursor.integer(2, seq);
        cursor.step();
        cursor.reset();
    }
    // AUTOINCREMENT's counter: a file whose events were all delivered and
    // dropped still had its cursors at the last seq it gave. last_seq is at
    // least every restored seq, so it replaces what the inserts left.
    if (s.last_seq > 0) {
        sqlite3_exec(db, "DELETE FROM sqlite_sequence WHERE name = 'events'", nullptr, nullptr, nullptr);
        Statement counter(db, "INSERT INTO sqlite_sequence(name, seq) VALUES('events', ?)");
        if (counter.ok()) {
            counter.integer(1, s.last_seq);
            counter.step();
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace

EventQueue::EventQueue(std::filesystem::path file) : file_(std::move(file)) {
    if (file_.empty() || !open_file()) open_memory();
}

EventQueue::~EventQueue() { close(); }

void EventQueue::close() {
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool EventQueue::prepare_schema(sqlite3* db, std::string& error) {
    sqlite3_busy_timeout(db, 2000);
    const char* setup = on_disk_ ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;" : "";
    for (const char* sql : {setup, kSchema}) {
        char* msg = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            error = msg != nullptr ? msg : sqlite3_errstr(rc);
            sqlite3_free(msg);
            if (is_damage(rc)) error = "damaged: " + error;
            return false;
        }
    }
    // A file that opens but whose pages are broken shows it here.
    Statement check(db, "PRAGMA quick_check");
    if (!check.ok() || check.step() != SQLITE_ROW || check.column(0) != "ok") {
        error = "damaged: " + (check.ok() ? check.column(0) : std::string(sqlite3_errmsg(db)));
        return false;
    }
    // Nothing but the queue's own tables and their indices: a trigger or a
    // view in a file someone left here would run with every write.
    Statement objects(db, "SELECT type, name FROM sqlite_master");
    while (objects.ok() && objects.step() == SQLITE_ROW) {
        const std::string type = objects.column(0);
        const std::string name = objects.column(1);
        const bool ours = (type == "table" && (name == "events" || name == "cursors" || name == "sqlite_sequence")) ||
                          (type == "index" && (name == "sqlite_autoindex_events_1" || name == "sqlite_autoindex_cursors_1"));
        if (!ours) {
            error = "damaged: it holds a " + type + " an event queue does not (" + name + ")";
            return false;
        }
    }
    for (const auto& [table, columns] : {std::pair{"events", std::span<const Column>(kEventColumns)},
                                          std::pair{"cursors", std::span<const Column>(kCursorColumns)}}) {
        Statement info(db, table == std::string_view("events") ? "PRAGMA table_info(events)" : "PRAGMA table_info(cursors)");
        std::size_t seen = 0;
        bool same = info.ok();
        while (same && info.step() == SQLITE_ROW) {
            same = seen < columns.size() && info.column(1) == columns[seen].name && info.column(2) == columns[seen].type &&
                   info.column_int(3) == columns[seen].not_null && info.column_int(5) == columns[seen].key;
            ++seen;
        }
        if (!same || seen != columns.size()) {
            error = std::string("damaged: its table ") + table + " is not an event queue's";
            return false;
        }
    }
    for (const char* sql : kStatements) {
        Statement statement(db, sql);
        if (!statement.ok()) {
            error = std::string("damaged: its tables are not an event queue's (") + sqlite3_errmsg(db) + ")";
            return false;
        }
    }
    return true;
}

bool EventQueue::open_file() {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        std::string error;
        on_disk_ = true;
        if (rc == SQLITE_OK && prepare_schema(db, error)) {
            db_ = db;
            return true;
        }
        if (rc != SQLITE_OK) error = message_of(db, rc);
        sqlite3_close_v2(db);
        on_disk_ = false;
        if (attempt == 0 && error.starts_with("damaged: ")) {
            set_aside(error.substr(9));
            continue;
        }
        fall_back_to_memory(fmt::format("cannot open {}: {}", file_.string(), error));
        return false;
    }
    return false;
}

bool EventQueue::open_memory() {
    on_disk_ = false;
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        prepare_schema(db, error)) {
        db_ = db;
        return true;
    }
    sqlite3_close_v2(db);
    return false;
}

void EventQueue::set_aside(const std::string& why, std::string_view then) {
    std::error_code ec;
    std::string aside = file_.string() + ".damaged-" + timestamp();
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n) {
        aside = file_.string() + ".damaged-" + timestamp() + "-" + std::to_string(n);
    }
    std::filesystem::rename(file_, aside, ec);
    // The write-ahead log belongs to the damaged file: it goes with it.
    std::error_code ignored;
    std::filesystem::rename(file_.string() + "-wal", aside + "-wal", ignored);
    std::filesystem::remove(file_.string() + "-shm", ignored);
    set_aside_ = true;
    if (!problem_.empty()) problem_ += "; ";
    // SQLite's reports of damage span lines and may quote the file's bytes.
    problem_ += fmt::format("the event queue {} was damaged ({}); it is set aside as {} and {}",
                            printable_path(file_.string()), printable(why, 200),
                            printable(std::filesystem::path(aside).filename().string()), then);
}

void EventQueue::fall_back_to_memory(const std::string& why) {
    if (!problem_.empty()) problem_ += "; ";
    problem_ += printable(why, 300) + "; events are kept in memory for this run";
}

int64_t EventQueue::append(const AnalyticsEvent& event) {
    std::lock_guard lock(mutex_);
    for (int attempt = 0; attempt < 3 && db_ != nullptr; ++attempt) {
        Statement insert(db_, kInsert);
        int rc = SQLITE_ERROR;
        if (insert.ok()) {
            insert.text(1, event.id);
            insert.blob(2, event.name);
            insert.text(3, event.time);
            insert.text(4, event.session);
            rc = insert.step();
            if (rc == SQLITE_DONE) return sqlite3_last_insert_rowid(db_);
            // The same id twice is the caller's mistake, not the file's.
            if ((rc & 0xff) == SQLITE_CONSTRAINT) return 0;
        } else {
            rc = sqlite3_errcode(db_);
        }
        if (!on_disk_) return 0;
        if (recover(rc)) continue;
        // The file stopped taking writes (full disk, folder gone, locked for
        // longer than the busy timeout): what it holds waits for the next
        // run, and this run's events go on in memory.
        fall_back_to_memory(fmt::format("cannot write {}: {}", file_.string(), message_of(db_, rc)));
        close();
        open_memory();
    }
    return 0;
}

bool EventQueue::recover(int rc) {
    if (!is_damage(rc) || db_ == nullptr || !on_disk_) return false;
    const std::string why = message_of(db_, rc);
    const Salvage saved = salvage(db_);
    close();
    if (!set_aside_) {
        const std::size_t n = saved.events.size();
        set_aside(why, fmt::format("what could still be read of it ({} event{}) goes on in a fresh queue", n, n == 1 ? "" : "s"));
        if (!open_file()) open_memory();
    } else {
        fall_back_to_memory(fmt::format("cannot read {}: {}", file_.string(), why));
        open_memory();
    }
    if (db_ == nullptr) return false;
    restore(db_, saved);
    return true;
}

template <class Call>
int EventQueue::recovering(Call&& call) {
    int rc = SQLITE_MISUSE;
    for (int attempt = 0; attempt < 2 && db_ != nullptr; ++attempt) {
        rc = call(db_);
        if (!recover(rc)) break;
    }
    return rc;
}

std::vector<AnalyticsEvent> EventQueue::after_cursor(std::string_view sink, std::size_t limit) {
    std::vector<AnalyticsEvent> out;
    std::lock_guard lock(mutex_);
    recovering([&](sqlite3* db) {
        out.clear();
        Statement select(db, kAfterCursor);
        if (!select.ok()) return sqlite3_errcode(db);
        select.text(1, sink);
        select.integer(2, static_cast<int64_t>(limit));
        return read_events(select, out);
    });
    return out;
}

void EventQueue::move_cursor(std::string_view sink, int64_t seq) {
    std::lock_guard lock(mutex_);
    recovering([&](sqlite3* db) {
        Statement upsert(db, kMoveCursor);
        if (!upsert.ok()) return sqlite3_errcode(db);
        upsert.text(1, sink);
        upsert.integer(2, seq);
        return upsert.step();
    });
}

int64_t EventQueue::cursor(std::string_view sink) {
    std::lock_guard lock(mutex_);
    return count(kCursor, sink);
}

void EventQueue::prune(const std::vector<std::string>& sinks) {
    if (sinks.empty()) return;
    int64_t lowest = INT64_MAX;
    for (const auto& s : sinks) lowest = std::min(lowest, cursor(s));
    std::lock_guard lock(mutex_);
    if (lowest <= 0) return;
    recovering([&](sqlite3* db) {
        Statement del(db, kPrune);
        if (!del.ok()) return sqlite3_errcode(db);
        del.integer(1, lowest);
        return del.step();
    });
}

std::size_t EventQueue::pending(std::string_view sink) {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(count(kPending, sink));
}

std::size_t EventQueue::size() {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(count(kSize, {}));
}

int64_t EventQueue::count(const char* sql, std::optional<std::string_view> sink) {
    int64_t value = 0;
    recovering([&](sqlite3* db) {
        value = 0;
        Statement select(db, sql);
        if (!select.ok()) return sqlite3_errcode(db);
        if (sink) select.text(1, *sink);
        const int rc = select.step();
        if (rc == SQLITE_ROW) value = select.column_int(0);
        return rc;
    });
    return value;
}

bool EventQueue::durable() {
    std::lock_guard lock(mutex_);
    return on_disk_;
}

std::string EventQueue::take_problem() {
    std::lock_guard lock(mutex_);
    return std::exchange(problem_, std::string());
}

}  // namespace ish
