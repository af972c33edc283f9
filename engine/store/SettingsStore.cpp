#include "engine/store/SettingsStore.h"

#include "engine/log/Log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <set>
#include <system_error>
#include <utility>

// File layout: one table `settings(key, int_value, str_value)`; a row holds
// exactly one of the two values. The file carries an application id and a
// layout version in its header; a file without both is not ours and is set
// aside rather than read or altered. A new file is always built complete under
// a temporary name and renamed into place, so whatever sits at the store's path
// either has our layout or is damaged.
//
// Durability: WAL journal. A commit has been handed to the kernel (written to
// the -wal file) when sqlite3_step returns, so with either setting it survives
// the process being killed at any point. With synchronous=FULL the -wal file is
// also fsynced before the commit returns, so the write survives a power cut or
// a system crash; with NORMAL the last commits before a checkpoint may be lost
// then. The game takes FULL: progress is the one thing it must not lose, it
// writes only a handful of keys per level (never per frame), and FULL stays
// inside the 2 ms budget for a write's p99. Measured by bench/store_bench.cpp
// on the project's build machine (ext4 on a virtual disk): FULL p50 about
// 0.25 ms, p99 0.7-1.5 ms; NORMAL p50 about 20 us, p99 about 60 us. The
// occasional WAL checkpoint (one per ~1,000 writes) costs 5-40 ms either way.
//
// Values are typed: a key holds either an int or a string, and the last write
// decides which. Reading it as the other type gives the absent value.
//
// Every value lives in memory; reads never touch the file. A write updates
// memory first, then writes every value not yet on disk in one transaction.
// When that fails (read-only folder, full disk, file locked by another copy
// of the game) the values stay in memory, one line is logged for the whole
// outage, the connection is dropped, and the next write reopens the file and
// tries again.

namespace ish {
namespace {

constexpr int kApplicationId = 0x49534853;  // "ISHS" in the file header
constexpr int kLayoutVersion = 1;
constexpr int kBusyTimeoutMs = 50;  // another copy of the game holding the file

struct Value {
    bool is_int = true;
    int int_value = 0;
    std::string str_value;
};

enum class OpenResult { ok, damaged, unavailable };

// How an existing file is opened: for reading and writing, or only to read
// its values when the folder or the file cannot be written. `immutable` reads
// a WAL file in a folder where SQLite cannot create its shared-memory file.
enum class Access { read_write, read_only, immutable };

// SQLite's message for `rc`, with the operating system's reason when there is one.
std::string error_text(sqlite3* db, int rc) {
    std::string text = db != nullptr && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // The system's reason is kept only for failures that come from it; the
    // connection's errno may be left over from an earlier harmless probe.
    const int primary = rc & 0xff;
    const bool from_system = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
                             primary == SQLITE_FULL || primary == SQLITE_PERM;
    const int sys = db != nullptr && from_system ? sqlite3_system_errno(db) : 0;
    if (sys != 0) text += fmt::format(" ({})", std::strerror(sys));
    return text;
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

// "file:" URI for `path`, every byte outside the unreserved set escaped, so a
// '?', '#' or '%' in a folder name stays part of the name.
std::string file_uri(const std::filesystem::path& path, std::string_view query) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) full = path;
    const std::string abs = full.string();
    std::string uri = "file:";
    for (const unsigned char c : abs) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '.' || c == '_' || c == '-' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += fmt::format("%{:02X}", c);
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

// Opens `path` with `access`; `db` receives the handle even on failure (the
// caller closes it).
int open_file(const std::filesystem::path& path, Access access, sqlite3*& db) {
    switch (access) {
        case Access::read_write:
            return sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
        case Access::read_only:
            return sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_EXRESCODE, nullptr);
        case Access::immutable:
            return sqlite3_open_v2(file_uri(path, "immutable=1").c_str(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE, nullptr);
    }
    return SQLITE_MISUSE;
}

// A first look at the file's header, for a clear message about files that
// are plainly not ours; empty when the header looks like an SQLite file.
std::string header_problem(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char header[100] = {};
    in.read(header, sizeof header);
    const std::streamsize got = in.gcount();
    if (got == 0) return "the file is empty";
    constexpr std::string_view magic("SQLite format 3\0", 16);
    if (got < static_cast<std::streamsize>(magic.size()) || std::string_view(header, magic.size()) != magic) {
        return "not a settings file: unknown content";
    }
    if (got < static_cast<std::streamsize>(sizeof header)) return "the file is cut short";
    return {};
}

// One line of text: SQLite's integrity reports span several lines.
std::string one_line(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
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
    Sync sync = default_sync;
    sqlite3* db = nullptr;  // open for writing; null while the file cannot be written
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
        if (db != nullptr) sqlite3_close_v2(db);
        db = nullptr;
    }

    [[nodiscard]] std::string file_name() const { return path.string(); }

    // -- opening -------------------------------------------------------------

    // Opens the file at `path` for writing, creating it when absent; a damaged
    // file is set aside first. When the file cannot be written its values are
    // still read, and `db` stays null so that the next write tries again.
    // Values already in memory and not yet saved win over those in the file.
    void open() {
        std::error_code ec;
        const auto folder = path.parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        if (ec) {
            fail(fmt::format("cannot create the folder {}: {}", folder.string(), ec.message()));
            return;
        }

        // Follows a symbolic link: a link to a sound file is used as it is.
        const auto status = std::filesystem::status(path, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            fail(fmt::format("cannot open {}: {}", file_name(), ec.message()));
            return;
        }

        std::string problem;
        OpenResult result;
        bool values_read = false;
        if (!std::filesystem::exists(status)) {
            result = create(problem);
        } else if (std::filesystem::is_directory(status)) {
            result = OpenResult::damaged;
            problem = "a folder stands in its place";
        } else if (!std::filesystem::is_regular_file(status)) {
            result = OpenResult::damaged;
            problem = "it is not a regular file";
        } else if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) {
            result = OpenResult::damaged;
            problem = fmt::format("it cannot be read: {}", std::strerror(errno));
        } else if (problem = header_problem(path); !problem.empty()) {
            result = OpenResult::damaged;
        } else {
            if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) {
                result = open_existing(Access::read_write, problem);
            } else {
                result = OpenResult::unavailable;
                problem = fmt::format("the file is read-only: {}", std::strerror(errno));
            }
            if (result == OpenResult::unavailable) {
                // Not writable now (read-only folder or file, full disk, locked):
                // still show the player what the file holds. A fault seen only
                // this way is reported but never acted on: the file is judged
                // and set aside only through a connection that may write it.
                close();
                std::string read_problem;
                const OpenResult read = read_only_load(read_problem);
                values_read = read == OpenResult::ok;
                if (read == OpenResult::damaged) {
                    problem = fmt::format("{}; it also reads as damaged: {}", problem, read_problem);
                }
            }
        }

        if (result == OpenResult::damaged) {
            close();
            if (!replace_damaged(problem)) return;
            result = create(problem);
        }
        if (result != OpenResult::ok) {
            close();
            // SQLite's own words for a read-only folder ("attempt to write a
            // readonly database", "unable to open database file") hide the cause.
            const std::string where = folder.empty() ? std::string(".") : folder.string();
            if (::faccessat(AT_FDCWD, where.c_str(), W_OK, AT_EACCESS) != 0) {
                problem = fmt::format("its folder cannot be written: {}", std::strerror(errno));
            }
            fail(fmt::format("cannot {} {}: {}", values_read ? "write" : "open", file_name(), problem));
        }
    }

    // Validates and loads an existing file with `access`; for read_write also
    // prepares the statements every write uses.
    OpenResult open_existing(Access access, std::string& problem) {
        problem.clear();
        int rc = open_file(path, access, db);
        if (rc != SQLITE_OK) {
            problem = error_text(db, rc);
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
            if (id != kApplicationId) {
                problem = "not a settings file of this game";
            } else {
                problem = fmt::format("unknown layout version {}", version);
            }
            return OpenResult::damaged;
        }

        rc = quick_check(problem);
        if (rc != SQLITE_OK) return classify(rc, problem);
        if (!problem.empty()) return OpenResult::damaged;

        rc = load(problem);
        if (rc != SQLITE_OK) return classify(rc, problem);
        if (access != Access::read_write) return OpenResult::ok;
        return prepare(problem);
    }

    // Reads the values of a file that cannot be opened for writing; leaves the
    // file closed. Without commits waiting in a -wal file it reads the file as
    // immutable, which creates no journal files: SQLite would give them the
    // file's own permissions, and a read-only -wal left behind would block
    // every later write even once the file is writable again.
    OpenResult read_only_load(std::string& problem) {
        std::error_code ec;
        const auto wal_size = std::filesystem::file_size(path.string() + "-wal", ec);
        const bool wal_has_commits = !ec && wal_size > 0;
        OpenResult result = OpenResult::unavailable;
        for (const Access access : {Access::read_only, Access::immutable}) {
            if (access == Access::read_only && !wal_has_commits) continue;
            result = open_existing(access, problem);
            close();
            if (result != OpenResult::unavailable) break;
        }
        return result;
    }

    // Builds a new empty file under a temporary name, then renames it into
    // place and opens it. Every value in memory is then written to it.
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
        if (rc != SQLITE_OK) problem = fmt::format("cannot create it: {}", error_text(fresh, rc));
        // Closing checkpoints the WAL into the file (fsynced) and removes it.
        if (fresh != nullptr && sqlite3_close(fresh) != SQLITE_OK && rc == SQLITE_OK) {
            rc = SQLITE_IOERR;
            problem = "cannot create it: the new file cannot be closed";
        }
        if (rc != SQLITE_OK) {
            std::filesystem::remove(temp, ec);
            return OpenResult::unavailable;
        }
        // Journal files left without their database would be replayed into
        // the new one.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            std::filesystem::remove(path.string() + suffix, ec);
        }
        std::filesystem::rename(temp, path, ec);
        if (ec) {
            problem = fmt::format("cannot create it: {}", ec.message());
            std::filesystem::remove(temp, ec);
            return OpenResult::unavailable;
        }
        sync_folder(path.parent_path());

        rc = open_file(path, Access::read_write, db);
        if (rc != SQLITE_OK) {
            problem = error_text(db, rc);
            return OpenResult::unavailable;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        for (const auto& entry : values) unsaved.insert(entry.first);
        return prepare(problem);
    }

    // Moves the damaged file (and its journal files) to
    // "<file>.damaged-<time>" and logs the one line that tells of it.
    bool replace_damaged(const std::string& problem) {
        const std::string base = path.string() + ".damaged-" + file_timestamp();
        std::string aside = base;
        std::error_code ec;
        for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n) {
            aside = base + "-" + std::to_string(n);
        }
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            fail(fmt::format("{} cannot be used ({}) and cannot be moved aside: {}", file_name(), problem,
                             ec.message()));
            return false;
        }
        // Its journals go with it: a leftover -wal would otherwise be replayed
        // into the new file.
        std::error_code ignored;
        std::filesystem::rename(path.string() + "-wal", aside + "-wal", ignored);
        std::filesystem::rename(path.string() + "-journal", aside + "-journal", ignored);
        std::filesystem::remove(path.string() + "-shm", ignored);
        sync_folder(path.parent_path());
        log(fmt::format("settings store: {} cannot be used ({}); moved it to {} and started with empty settings",
                        file_name(), problem, aside));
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
        if (result != "ok") problem = "integrity check failed: " + one_line(result);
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
        int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(db, sync == Sync::full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
                              nullptr, nullptr, nullptr);
        }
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

    // Writes every unsaved key to the file, in one transaction when there are
    // several. Returns an SQLite code; `why` tells of a failure.
    int write_unsaved(std::string& why) {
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
            why = error_text(db, rc);
            if (sqlite3_get_autocommit(db) == 0) run(rollback.get());
        }
        return rc;
    }

    // Writes every unsaved key to the file; on failure keeps them in memory.
    void flush() {
        if (path.empty() || unsaved.empty()) return;
        if (db == nullptr) open();
        if (db == nullptr) return;

        std::string why;
        int rc = write_unsaved(why);
        if (rc != SQLITE_OK && is_damage_code(rc)) {
            // Damaged while in use: set it aside and write everything held in
            // memory to a new file.
            close();
            std::string problem;
            if (replace_damaged(why) && create(problem) == OpenResult::ok) {
                rc = write_unsaved(why);
            } else if (!problem.empty()) {
                why = problem;
            }
        }
        if (rc != SQLITE_OK) {
            // Reopened from scratch by the next write: a moved, deleted or
            // locked file is found again then.
            close();
            const auto folder = path.parent_path();
            const std::string where = folder.empty() ? std::string(".") : folder.string();
            if (::faccessat(AT_FDCWD, where.c_str(), W_OK, AT_EACCESS) != 0) {
                why = fmt::format("its folder cannot be written: {}", std::strerror(errno));
            }
            fail(fmt::format("cannot write {}: {}", file_name(), why));
            return;
        }
        unsaved.clear();
        if (failure_reported) {
            log(fmt::format("settings store: {} is written again; values kept in memory are saved", file_name()));
            failure_reported = false;
        }
    }

    static int run(sqlite3_stmt* s) {
        if (s == nullptr) return SQLITE_MISUSE;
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
        if (path.empty()) return;  // in-memory store: nothing to save
        if (!unsaved.contains(key)) unsaved.emplace(key);
        flush();
    }
};

SettingsStore::SettingsStore() : impl_(std::make_unique<Impl>()) {}

SettingsStore::SettingsStore(std::filesystem::path path, Sync sync) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
    impl_->sync = sync;
    try {
        if (!impl_->path.empty()) impl_->open();
    } catch (const std::exception& e) {
        impl_->close();
        impl_->fail(fmt::format("cannot open {}: {}", impl_->file_name(), e.what()));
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
        impl_->fail(fmt::format("cannot save a value: {}", e.what()));
    }
}

void SettingsStore::set_string(std::string_view key, std::string_view value) {
    try {
        impl_->put(key, Value{false, 0, std::string(value)});
    } catch (const std::exception& e) {
        impl_->fail(fmt::format("cannot save a value: {}", e.what()));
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

SettingsStore::Sync SettingsStore::sync() const { return impl_->sync; }

std::string SettingsStore::integrity_check(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    int rc = open_file(file, Access::read_only, db);
    std::string result;
    sqlite3_stmt* s = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (!result.empty()) result += "; ";
            result += text != nullptr ? text : "";
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) result = fmt::format("cannot check {}: {}", file.string(), error_text(db, rc));
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return result;
}

}  // namespace ish
