#include "engine/store/SettingsStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <set>
#include <system_error>
#include <utility>

// File layout: one table `settings(key, int_value, str_value)`; a row holds
// exactly one of the two values. The file carries an application id and a
// layout version in its header; a file without both is not ours and is set
// aside rather than read or altered. The file is always created complete under
// a temporary name and renamed into place, so whatever sits at the store's path
// either has our layout or is damaged.
//
// Durability: WAL journal with synchronous=NORMAL. A commit has been handed to
// the kernel (written to the -wal file) when sqlite3_step returns, so it
// survives the process being killed at any point; it may not survive a power
// cut in the last moments before the next checkpoint. synchronous=FULL adds an
// fsync per commit and misses the write latency budget on ordinary disks
// (see bench/store_bench.cpp).
//
// Values are typed: a key holds either an int or a string, and the last write
// decides which. Reading it as the other type gives the absent value.

namespace ish {
namespace {

constexpr int kApplicationId = 0x49534853;  // "ISHS" in the file header
constexpr int kLayoutVersion = 1;
constexpr int kBusyTimeoutMs = 50;  // another copy of the game holding the file

using Clock = std::chrono::steady_clock;

struct Value {
    bool is_int = true;
    int int_value = 0;
    std::string str_value;
};

enum class OpenResult { ok, damaged, unavailable };

std::string error_text(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

bool is_damage_code(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// UTC time as 20250101T120000Z, for the name of a set-aside file.
std::string file_timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Makes a rename into `folder` survive a power cut.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// RAII owner of one prepared statement.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { reset(); }

    int prepare(sqlite3* db, const char* sql) {
        reset();
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    void reset() {
        if (stmt_ != nullptr) sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    [[nodiscard]] sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

struct SettingsStore::Impl {
    std::filesystem::path path;  // empty: in-memory store
    sqlite3* db = nullptr;       // null while the file cannot be used
    std::map<std::string, Value, std::less<>> values;
    // Keys whose value in `values` has not reached the file yet.
    std::set<std::string, std::less<>> unsaved;
    // Set once a failure has been logged; cleared when a write reaches the file
    // again, so a long outage logs one line rather than one per write.
    bool failure_reported = false;
    std::string failure_reason;

    Statement put_int;
    Statement put_str;
    Statement begin;
    Statement commit;
    Statement rollback;

    ~Impl() { close(); }

    void close() {
        put_int.reset();
        put_str.reset();
        begin.reset();
        commit.reset();
        rollback.reset();
        if (db != nullptr) sqlite3_close(db);
        db = nullptr;
    }

    [[nodiscard]] std::string file_name() const { return path.string(); }

    // -- opening -------------------------------------------------------------

    // Opens the file at `path`, creating it when absent; a damaged file is set
    // aside first. Leaves `db` null when the file cannot be used right now.
    // Values already in memory win over those read from the file.
    void open() {
        std::error_code ec;
        const auto folder = path.parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        if (ec) {
            fail("cannot create the folder " + folder.string() + ": " + ec.message());
            return;
        }

        std::string problem;
        const auto status = std::filesystem::symlink_status(path, ec);
        OpenResult result;
        if (ec && ec != std::errc::no_such_file_or_directory) {
            fail("cannot inspect " + file_name() + ": " + ec.message());
            return;
        }
        if (!std::filesystem::exists(status)) {
            result = create(problem);
        } else if (!std::filesystem::is_regular_file(status)) {
            result = OpenResult::damaged;
            problem = "it is not a regular file";
        } else {
            result = open_existing(problem);
        }

        if (result == OpenResult::damaged) {
            close();
            std::string aside;
            if (!set_aside(aside, problem)) return;
            log(fmt::format("settings store: {} is damaged ({}); moved it to {} and started with empty settings",
                            file_name(), problem, aside));
            result = create(problem);
        }
        if (result != OpenResult::ok) {
            close();
            fail("cannot open " + file_name() + ": " + problem);
        }
    }

    // Validates and loads an existing file.
    OpenResult open_existing(std::string& problem) {
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
        if (rc != SQLITE_OK) {
            problem = error_text(db, rc);
            // A file that exists but that we may not read is no use to anyone;
            // anything else (locks, the folder) may pass.
            if (::access(path.c_str(), R_OK | W_OK) != 0) {
                problem = std::string("cannot be read: ") + std::strerror(errno);
                return OpenResult::damaged;
            }
            return is_damage_code(rc) ? OpenResult::damaged : OpenResult::unavailable;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);

        // Read-only checks first: a foreign file is never altered.
        int id = 0;
        int version = 0;
        rc = pragma_int("PRAGMA application_id", id);
        if (rc == SQLITE_OK) rc = pragma_int("PRAGMA user_version", version);
        if (rc != SQLITE_OK) return classify(rc, problem);
        if (id != kApplicationId || version != kLayoutVersion) {
            problem = id != kApplicationId ? "not a settings file of this game"
                                           : fmt::format("unknown layout version {}", version);
            return OpenResult::damaged;
        }

        rc = quick_check(problem);
        if (rc != SQLITE_OK) return classify(rc, problem);
        if (!problem.empty()) return OpenResult::damaged;

        rc = load(problem);
        if (rc != SQLITE_OK) return classify(rc, problem);
        return prepare(problem);
    }

    // Builds a new empty file under a temporary name, then renames it into place.
    OpenResult create(std::string& problem) {
        const std::filesystem::path temp = path.string() + ".new";
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            std::filesystem::remove(temp.string() + suffix, ec);
        }

        sqlite3* fresh = nullptr;
        int rc = sqlite3_open_v2(temp.c_str(), &fresh,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
        if (rc == SQLITE_OK) {
            const std::string sql = fmt::format(
                "PRAGMA journal_mode=WAL;"
                "PRAGMA synchronous=FULL;"
                "BEGIN;"
                "PRAGMA application_id={};"
                "PRAGMA user_version={};"
                "CREATE TABLE settings("
                "  key TEXT PRIMARY KEY NOT NULL,"
                "  int_value INTEGER,"
                "  str_value TEXT,"
                "  CHECK ((int_value IS NULL) <> (str_value IS NULL)));"
                "COMMIT;",
                kApplicationId, kLayoutVersion);
            rc = sqlite3_exec(fresh, sql.c_str(), nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) problem = error_text(fresh, rc);
        // Closing checkpoints the WAL into the file and removes it.
        if (fresh != nullptr && sqlite3_close(fresh) != SQLITE_OK && rc == SQLITE_OK) {
            rc = SQLITE_IOERR;
            problem = "cannot close the new file";
        }
        if (rc != SQLITE_OK) {
            std::filesystem::remove(temp, ec);
            return OpenResult::unavailable;
        }
        std::filesystem::rename(temp, path, ec);
        if (ec) {
            problem = ec.message();
            std::filesystem::remove(temp, ec);
            return OpenResult::unavailable;
        }
        sync_folder(path.parent_path());

        rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
        if (rc != SQLITE_OK) {
            problem = error_text(db, rc);
            return OpenResult::unavailable;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        return prepare(problem);
    }

    // Moves the damaged file (and its journal files) to "<file>.damaged-<time>".
    bool set_aside(std::string& aside, const std::string& problem) {
        const std::string base = path.string() + ".damaged-" + file_timestamp();
        aside = base;
        std::error_code ec;
        for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n) {
            aside = base + "-" + std::to_string(n);
        }
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            fail(fmt::format("{} is damaged ({}) and cannot be moved aside: {}", file_name(), problem, ec.message()));
            return false;
        }
        // A leftover -wal would otherwise be replayed into the new file.
        std::error_code ignored;
        std::filesystem::rename(path.string() + "-wal", aside + "-wal", ignored);
        std::filesystem::remove(path.string() + "-shm", ignored);
        std::filesystem::remove(path.string() + "-journal", ignored);
        sync_folder(path.parent_path());
        return true;
    }

    OpenResult classify(int rc, std::string& problem) {
        if (problem.empty()) problem = error_text(db, rc);
        return is_damage_code(rc) ? OpenResult::damaged : OpenResult::unavailable;
    }

    int pragma_int(const char* sql, int& out) {
        Statement s;
        int rc = s.prepare(db, sql);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(s.get());
        if (rc == SQLITE_ROW) {
            out = sqlite3_column_int(s.get(), 0);
            return SQLITE_OK;
        }
        return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
    }

    // Returns an SQLite error when the check could not run; otherwise leaves
    // `problem` empty for a sound file or sets it to the first fault found.
    int quick_check(std::string& problem) {
        Statement s;
        int rc = s.prepare(db, "PRAGMA quick_check(1)");
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        const std::string result = text != nullptr ? text : "";
        if (result != "ok") problem = "integrity check failed: " + result;
        return SQLITE_OK;
    }

    // Reads every row into memory; keys written while the file was unusable
    // keep their newer in-memory value.
    int load(std::string& problem) {
        Statement s;
        int rc = s.prepare(db, "SELECT key, int_value, str_value FROM settings");
        if (rc != SQLITE_OK) {
            problem = error_text(db, rc);
            // A missing or differently shaped table means the file is not ours.
            return (rc & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : rc;
        }
        std::map<std::string, Value, std::less<>> loaded;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            sqlite3_stmt* row = s.get();
            const auto* key = static_cast<const char*>(sqlite3_column_blob(row, 0));
            std::string name(key != nullptr ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
            Value v;
            if (sqlite3_column_type(row, 1) == SQLITE_INTEGER) {
                const sqlite3_int64 n = sqlite3_column_int64(row, 1);
                if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) continue;
                v.int_value = static_cast<int>(n);
            } else if (sqlite3_column_type(row, 2) == SQLITE_TEXT) {
                v.is_int = false;
                const auto* str = static_cast<const char*>(sqlite3_column_blob(row, 2));
                v.str_value.assign(str != nullptr ? str : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 2)));
            } else {
                continue;
            }
            loaded.insert_or_assign(std::move(name), std::move(v));
        }
        if (rc != SQLITE_DONE) {
            problem = error_text(db, rc);
            return rc;
        }
        for (auto& [key, v] : loaded) {
            if (!unsaved.contains(key)) values.insert_or_assign(key, std::move(v));
        }
        return SQLITE_OK;
    }

    // Sets the journal up and prepares the statements every write uses.
    OpenResult prepare(std::string& problem) {
        int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            rc = put_int.prepare(db,
                                 "INSERT INTO settings(key, int_value, str_value) VALUES(?1, ?2, NULL) "
                                 "ON CONFLICT(key) DO UPDATE SET int_value = excluded.int_value, str_value = NULL");
        }
        if (rc == SQLITE_OK) {
            rc = put_str.prepare(db,
                                 "INSERT INTO settings(key, int_value, str_value) VALUES(?1, NULL, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET int_value = NULL, str_value = excluded.str_value");
        }
        if (rc == SQLITE_OK) rc = begin.prepare(db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = commit.prepare(db, "COMMIT");
        if (rc == SQLITE_OK) rc = rollback.prepare(db, "ROLLBACK");
        if (rc != SQLITE_OK) return classify(rc, problem);
        return OpenResult::ok;
    }

    // -- writing -------------------------------------------------------------

    // Writes every unsaved key to the file in one transaction.
    void flush() {
        if (path.empty() || unsaved.empty()) return;
        if (db == nullptr) open();
        if (db == nullptr) return;

        const bool batch = unsaved.size() > 1;
        int rc = batch ? run(begin.get()) : SQLITE_OK;
        for (auto it = unsaved.begin(); rc == SQLITE_OK && it != unsaved.end(); ++it) {
            const Value& v = values.at(*it);
            sqlite3_stmt* s = v.is_int ? put_int.get() : put_str.get();
            sqlite3_bind_text(s, 1, it->data(), static_cast<int>(it->size()), SQLITE_STATIC);
            if (v.is_int) {
                sqlite3_bind_int(s, 2, v.int_value);
            } else {
                sqlite3_bind_text(s, 2, v.str_value.data(), static_cast<int>(v.str_value.size()), SQLITE_STATIC);
            }
            rc = run(s);
        }
        if (batch && rc == SQLITE_OK) rc = run(commit.get());
        if (rc != SQLITE_OK) {
            const std::string why = error_text(db, rc);
            if (batch && sqlite3_get_autocommit(db) == 0) run(rollback.get());
            fail("cannot write " + file_name() + ": " + why);
            return;
        }
        unsaved.clear();
        if (failure_reported) {
            log(fmt::format("settings store: {} is written again; values kept in memory are saved", file_name()));
            failure_reported = false;
        }
    }

    static int run(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
    }

    // Reports a failure once per outage; values stay in memory meanwhile.
    void fail(const std::string& reason) {
        failure_reason = reason;
        if (failure_reported) return;
        failure_reported = true;
        log(fmt::format("settings store: {}; settings are kept in memory and saved with the next write", reason));
    }

    void put(std::string_view key, Value v) {
        auto it = values.find(key);
        if (it == values.end()) {
            values.emplace(std::string(key), std::move(v));
        } else {
            it->second = std::move(v);
        }
        if (!unsaved.contains(key)) unsaved.emplace(key);
        flush();
    }
};

SettingsStore::SettingsStore() : impl_(std::make_unique<Impl>()) {}

SettingsStore::SettingsStore(std::filesystem::path path) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
    try {
        if (!impl_->path.empty()) impl_->open();
    } catch (const std::exception& e) {
        impl_->close();
        impl_->fail(std::string("cannot open ") + impl_->file_name() + ": " + e.what());
    }
}

SettingsStore::~SettingsStore() {
    Impl& s = *impl_;
    if (s.path.empty() || s.unsaved.empty()) return;
    // Last chance for values a failed write left in memory.
    try {
        s.flush();
        if (!s.unsaved.empty()) {
            log(fmt::format("settings store: {} value(s) could not be saved to {}: {}", s.unsaved.size(),
                            s.file_name(), s.failure_reason));
        }
    } catch (...) {
    }
}

int SettingsStore::get_int(std::string_view key) const {
    const auto it = impl_->values.find(key);
    return it != impl_->values.end() && it->second.is_int ? it->second.int_value : 0;
}

std::string SettingsStore::get_string(std::string_view key) const {
    const auto it = impl_->values.find(key);
    return it != impl_->values.end() && !it->second.is_int ? it->second.str_value : std::string();
}

bool SettingsStore::has_key(std::string_view key) const { return impl_->values.contains(key); }

void SettingsStore::set_int(std::string_view key, int value) {
    try {
        impl_->put(key, Value{true, value, {}});
    } catch (const std::exception& e) {
        impl_->fail(std::string("cannot save a value: ") + e.what());
    }
}

void SettingsStore::set_string(std::string_view key, std::string_view value) {
    try {
        impl_->put(key, Value{false, 0, std::string(value)});
    } catch (const std::exception& e) {
        impl_->fail(std::string("cannot save a value: ") + e.what());
    }
}

std::map<std::string, std::string> SettingsStore::dump() const {
    std::map<std::string, std::string> out;
    for (const auto& [key, v] : impl_->values) {
        out.emplace(key, v.is_int ? std::to_string(v.int_value) : v.str_value);
    }
    return out;
}

std::optional<int> SettingsStore::find_int(std::string_view key) const {
    const auto it = impl_->values.find(key);
    if (it == impl_->values.end() || !it->second.is_int) return std::nullopt;
    return it->second.int_value;
}

const std::filesystem::path& SettingsStore::path() const { return impl_->path; }

bool SettingsStore::last_write_durable() const { return impl_->unsaved.empty(); }

}  // namespace ish
