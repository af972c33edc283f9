// The saved settings store on real SQLite files in a temporary folder:
// persistence, typed and absent values, keys bound as data, damaged files set
// aside, and writes that fail (read-only folder, full disk) kept and retried.
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace fs = std::filesystem;
using ish::LogCapture;
using ish::SettingsStore;

namespace {

using TempDir = ish::testing::TempDir;

// Reads the whole file in binary mode, so damaged copies can be compared byte for byte. A path
// that cannot be opened gives an empty string, not an exception.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the content of an existing file in place, or creates the file. The length comes from
// the string, so embedded NUL bytes are written too.
void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files next to `store_file` that were set aside as damaged.
std::vector<fs::path> damaged_copies(const fs::path& store_file) {
    std::vector<fs::path> out;
    const std::string prefix = store_file.filename().string() + ".damaged-";
    for (const auto& entry : fs::directory_iterator(store_file.parent_path())) {
        const std::string name = entry.path().filename().string();
        // `rfind(prefix, 0) == 0` is a starts-with test. Names containing "-wal" are left out, so
        // a journal set aside together with its database does not count as a second damaged file.
        if (name.rfind(prefix, 0) == 0 && name.find("-wal") == std::string::npos) out.push_back(entry.path());
    }
    return out;
}

// Lines of `log` that name `file`.
std::vector<std::string> lines_naming(const LogCapture& log, const fs::path& file) {
    std::vector<std::string> out;
    for (const auto& line : log.lines()) {
        // A plain substring match: a line that mentions only a longer name built on this path,
        // such as the path plus ".damaged-", counts as well.
        if (line.find(file.string()) != std::string::npos) out.push_back(line);
    }
    return out;
}

// Runs a query on the file through a connection of its own and returns the
// first column of every row as text ("<null>" for NULL); "error: ..." when the
// query fails.
std::vector<std::string> raw_query(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    sqlite3_stmt* s = nullptr;
    // Opened read-only, so the query can neither create a missing file nor change the one under
    // test. A connection separate from the store's sees only what has been committed.
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        rows.emplace_back(text != nullptr ? text : "<null>");
    }
    // The message belongs to the connection, so it is copied before the close below. One error row
    // replaces the result, which makes a comparison with expected rows fail and show the cause.
    if (rc != SQLITE_OK) rows = {std::string("error: ") + sqlite3_errmsg(db)};
    // Also reached when opening or preparing failed; finalizing a null statement does nothing.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// Runs `body` in a forked child and returns what it returns ("" for success,
// else a description of the fault). Used where a test changes the process
// itself: its capabilities or its file-size limit.
std::string run_in_child(const std::function<std::string()>& body) {
    // The pipe carries the child's result back. The child works on a copy of this process's
    // memory, so variables that `body` captures by reference change only there; the parent sees
    // the returned text and whatever was written to files.
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        // An exception must not leave the child's branch: it would unwind into the child's own
        // copy of the test runner. It is turned into a fault text for the parent instead.
        try {
            result = body();
        } catch (const std::exception& e) {
            result = std::string("exception: ") + e.what();
        }
        std::size_t done = 0;
        // A single write may take only part of a long text, so the loop goes on from `done` until
        // all is sent or the pipe fails.
        while (done < result.size()) {
            const ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent reads until end of file, which comes once its own write end is closed and the
    // child has exited. Reading comes before waiting: with the order reversed, a result larger
    // than the pipe's buffer would block the child while the parent waits for it.
    std::string result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal may have sent nothing, and an empty text means success. The added
    // note keeps such a crash from passing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (child did not exit cleanly)";
    return result;
}

// Makes file permissions bind this process even when it runs as root, as
// they bind a player's account: drops the capabilities that override them.
bool obey_file_permissions() {
    // Version 3 of the interface describes 64 capability bits in two 32-bit halves, hence the
    // array of two. Process id 0 means the caller itself.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    // Only the effective set is changed, and both capabilities have numbers below 32, so they lie
    // in the first half. With them in force, root would ignore the modes set by `chmod` and the
    // permission tests would prove nothing.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    return ::syscall(SYS_capset, &header, data) == 0;
}

// A folder of one's own cannot be written to.
bool folder_is_writable(const fs::path& folder) {
    // Tries the real operation instead of reading mode bits, since root may write despite them.
    // The probe file is removed again, so a writable folder is left as it was found.
    const fs::path probe = folder / "probe";
    const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

using StoredValue = std::variant<int, std::string>;

// Picks the setter by the type held in the variant, so one table can mix integers and strings.
void put(SettingsStore& store, const std::string& key, const StoredValue& value) {
    if (const int* n = std::get_if<int>(&value)) {
        store.set_int(key, *n);
    } else {
        store.set_string(key, std::get<std::string>(value));
    }
}

// Checks `key` reads as `value` with its own type and as absent with the other.
void expect_value(const SettingsStore& store, const std::string& key, const StoredValue& value) {
    // The trace adds the key to each failure message below, since the same checks run for many
    // keys.
    SCOPED_TRACE("key \"" + key + "\"");
    if (const int* n = std::get_if<int>(&value)) {
        EXPECT_EQ(store.get_int(key), *n);
        // The two getters do not convert: an integer read as a string gives the default "", and a
        // string read as an integer gives 0. `has_key` then tells a stored 0 or "" from an absent
        // key.
        EXPECT_EQ(store.get_string(key), "");
    } else {
        EXPECT_EQ(store.get_string(key), std::get<std::string>(value));
        EXPECT_EQ(store.get_int(key), 0);
    }
    EXPECT_TRUE(store.has_key(key));
}

// Gives each test a temporary folder of its own and the path of a store file that does not exist
// yet.
class StoreTest : public ::testing::Test {
protected:
    TempDir dir{"ish-store"};
    // Declared after `dir`, because its initialiser uses it. Nothing here creates the "data"
    // folder, so opening a store at this path also covers the creation of a missing folder.
    fs::path file = dir.path() / "data" / "settings.db";
};

// ---- values and keys ---------------------------------------------------------

TEST_F(StoreTest, ValuesOfBothTypesSurviveReopenInBothSyncModes) {
    // One mebibyte, 1,048,576 characters, so this value spans many 4096-byte database pages.
    const std::string big(1 << 20, 'x');
    // The length is given because the constructor without it would stop at the NUL and store just
    // "a".
    const std::string with_nul("a\0b", 3);
    const std::vector<std::pair<std::string, StoredValue>> table = {
        {"Tank1", 10},
        {"Robot", 2},
        {"Negative", -5},
        {"Max", std::numeric_limits<int>::max()},
        {"Min", std::numeric_limits<int>::min()},
        {"Zero", 0},
        {"GameId", std::string("Content/Robot/")},
        {"Empty", std::string()},
        {"Unicode", std::string("Grüße, 東京 ✓")},
        {"Nul", with_nul},
        {"Big", big},
    };
    for (const auto sync : {SettingsStore::Sync::normal, SettingsStore::Sync::full}) {
        SCOPED_TRACE(sync == SettingsStore::Sync::full ? "full" : "normal");
        // A fresh folder for each mode: otherwise the second round would find the values of the
        // first and could pass without writing anything.
        TempDir folder;
        const fs::path path = folder.path() / "settings.db";
        {
            SettingsStore store(path, sync);
            for (const auto& [key, value] : table) put(store, key, value);
            // This pass reads through the store that wrote the values; the pass after the block
            // reads through a new one, which has to get them from the file.
            for (const auto& [key, value] : table) expect_value(store, key, value);
            EXPECT_TRUE(store.last_write_durable());
        }
        SettingsStore reopened(path, sync);
        for (const auto& [key, value] : table) expect_value(reopened, key, value);
        // One entry for each of the 11 keys, including "Empty" and "Zero", whose values equal the
        // defaults of absent keys.
        EXPECT_EQ(reopened.dump().size(), table.size());
        EXPECT_EQ(SettingsStore::integrity_check(path), "ok");
    }
}

// Writes a key repeatedly, with the same and with the other type, and checks that only the last
// value remains, both before and after a reopen.
TEST_F(StoreTest, LastWriteDecidesValueAndType) {
    {
        SettingsStore store(file);
        store.set_int("Tank1", 3);
        store.set_int("Tank1", 4);          // overwrite
        store.set_int("Mixed", 7);
        store.set_string("Mixed", "seven");  // int becomes string
        store.set_string("Back", "x");
        store.set_int("Back", 1);            // string becomes int
        expect_value(store, "Tank1", 4);
        expect_value(store, "Mixed", std::string("seven"));
        expect_value(store, "Back", 1);
    }
    SettingsStore store(file);
    expect_value(store, "Tank1", 4);
    expect_value(store, "Mixed", std::string("seven"));
    expect_value(store, "Back", 1);
    // Six writes to three keys leave three rows, so a change of type replaces the row of a key and
    // does not add a second one.
    EXPECT_EQ(raw_query(file, "SELECT count(*) FROM settings"), std::vector<std::string>{"3"});
}

TEST_F(StoreTest, AbsentKeysReadAsDefaultsAndReadsCreateNothing) {
    {
        SettingsStore store(file);
        EXPECT_EQ(store.get_int("Tank1"), 0);
        EXPECT_EQ(store.get_int("bike"), 0);
        EXPECT_EQ(store.get_string("GameId"), "");
        // `get_int` gives 0 for an absent key and for a stored 0; the optional returned by
        // `find_int` keeps the two apart.
        EXPECT_FALSE(store.find_int("Cash").has_value());
        EXPECT_FALSE(store.has_key("Tank1"));
        EXPECT_TRUE(store.dump().empty());
        store.set_int("Robot", 1);
        EXPECT_EQ(store.get_int("Cash"), 0);  // writing one key leaves the others absent
    }
    // Asked through another connection, so the row of "Robot" is proved to be the only one on
    // disk: the reads above inserted no default values.
    EXPECT_EQ(raw_query(file, "SELECT key FROM settings"), std::vector<std::string>{"Robot"});
    SettingsStore store(file);
    EXPECT_FALSE(store.has_key("Tank1"));
    EXPECT_FALSE(store.has_key("GameId"));
    // The dump gives integers as text, here "1" for the stored 1.
    EXPECT_EQ(store.dump(), (std::map<std::string, std::string>{{"Robot", "1"}}));
}

TEST_F(StoreTest, KeysAreDataComparedExactly) {
    // Keys that would change the statement if they were pasted into SQL, and
    // keys that differ only in case, blanks or an embedded NUL.
    const std::vector<std::string> keys = {
        "a'b; DROP TABLE settings; --",
        "Robert'); DROP TABLE settings;--",
        "' OR '1'='1",
        "\"; DELETE FROM settings; \"",
        "?1",
        "%",
        "_",
        "Tank1",
        "tank1",
        "TANK1",
        " Tank1",
        "Tank1 ",
        "",
        std::string("Tank1\0x", 7),
        "東京",
    };
    {
        SettingsStore store(file);
        // Each key gets its own value from 100 to 114. If two keys were treated as one, the later
        // write would show: "Tank1" has 107 and "tank1" 108. None is 0, so a lost key cannot look
        // right by reading as the default.
        for (std::size_t i = 0; i < keys.size(); ++i) store.set_int(keys[i], static_cast<int>(i) + 100);
    }
    SettingsStore store(file);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE("key #" + std::to_string(i));
        EXPECT_EQ(store.get_int(keys[i]), static_cast<int>(i) + 100);
    }
    EXPECT_EQ(store.dump().size(), keys.size());
    EXPECT_EQ(store.get_int("Tank"), 0);  // no pattern matching
    // The count also shows that the table still exists after keys that contain DROP TABLE and
    // DELETE.
    EXPECT_EQ(raw_query(file, "SELECT count(*) FROM settings"), std::vector<std::string>{std::to_string(keys.size())});
    EXPECT_EQ(SettingsStore::integrity_check(file), "ok");
}

TEST_F(StoreTest, AWriteIsCommittedWhenTheCallReturns) {
    // Another connection sees each value as soon as the call returns, while
    // the store is still open, and a process that ends without closing the
    // store (no destructors) leaves its writes on disk.
    SettingsStore store(file);
    // The value changes on every round, so a result left over from an earlier write cannot satisfy
    // the check.
    for (int level = 1; level <= 5; ++level) {
        store.set_int("Tank1", level);
        EXPECT_EQ(raw_query(file, "SELECT int_value FROM settings WHERE key = 'Tank1'"),
                  std::vector<std::string>{std::to_string(level)});
    }
    store.set_string("GameId", "abc/");
    EXPECT_EQ(raw_query(file, "SELECT str_value FROM settings WHERE key = 'GameId'"),
              std::vector<std::string>{"abc/"});

    const fs::path other = dir.path() / "other.db";
    // The child ends inside the lambda and sends no text, so the empty result only shows that it
    // exited cleanly. The proof that its writes were kept comes from reopening the file below.
    EXPECT_EQ(run_in_child([&] {
                  SettingsStore store(other);  // never closed: the child ends at once
                  store.set_int("LevelOpen", 2);
                  store.set_string("GameId", "x/");
                  ::_exit(0);
                  // Never reached; it gives the lambda the string return type that `run_in_child`
                  // needs.
                  return std::string();
              }),
              "");
    SettingsStore reopened(other);
    EXPECT_EQ(reopened.get_int("LevelOpen"), 2);
    EXPECT_EQ(reopened.get_string("GameId"), "x/");
}

// A store built without a path has no file to fall behind, so its writes count as durable although
// they end with the object.
TEST_F(StoreTest, InMemoryStoreKeepsValuesWithoutAFile) {
    SettingsStore store;
    store.set_int("Tank1", 3);
    store.set_string("GameId", "g/");
    EXPECT_EQ(store.get_int("Tank1"), 3);
    EXPECT_EQ(store.get_string("GameId"), "g/");
    EXPECT_TRUE(store.last_write_durable());
    EXPECT_TRUE(store.path().empty());
}

// ---- damaged files -------------------------------------------------------------

// A store file with enough rows to span several pages (written without an
// fsync per row: only the file's final content matters here).
void fill_store(const fs::path& path) {
    SettingsStore store(path, SettingsStore::Sync::normal);
    // 300 values of 100 characters are 30,000 bytes, more than seven pages of 4096 bytes, so the
    // damage cases have pages beyond the first to hit. The letter changes with the row: row 0
    // holds "a", row 27 holds "b".
    for (int i = 0; i < 300; ++i) store.set_string("key" + std::to_string(i), std::string(100, 'a' + i % 26));
    store.set_int("Tank1", 7);
    store.set_string("GameId", "keep/");
}

// The same size and seed give the same bytes on every run and platform, since the standard fixes
// the output of `mt19937`. A failing case can therefore be repeated exactly.
std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xff);
    return out;
}

// Runs `sql` on the file through plain SQLite, bypassing the store. A missing file is created and
// an existing database is changed in place, so a caller that wants a purely foreign file removes
// the old one first.
void make_foreign_sqlite(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct DamagedCase {
    const char* name;
    // Damages the good store file at the path given (or replaces it).
    std::function<void(const fs::path&)> damage;
    const char* reason;  // part of the log line
};

// For each kind of damage: build a good store, damage it, then open it. The store must start
// empty, keep working, log one line, and leave the damaged file intact under a new name.
TEST_F(StoreTest, DamagedFilesAreSetAsideAndTheGameStartsEmpty) {
    const std::vector<DamagedCase> table = {
        {"truncated to half",
         [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }, "malformed"},
        {"last page cut off",
         [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) - 4096); }, "malformed"},
        {"truncated inside the header",
         [](const fs::path& p) { fs::resize_file(p, 50); }, "cut short"},
        {"random bytes", [](const fs::path& p) { write_bytes(p, random_bytes(8192, 1)); }, "unknown content"},
        {"random bytes after a sound header",
         [](const fs::path& p) { write_bytes(p, read_bytes(p).substr(0, 100) + random_bytes(16284, 2)); }, ""},
        {"one page overwritten",
         [](const fs::path& p) {
             std::string bytes = read_bytes(p);
             // Starts at byte 12,298, ten bytes into the fourth page, and ends before 14,298, so
             // just that page is hit. The file keeps its length and its header, so only a check of
             // the content can notice.
             bytes.replace(3 * 4096 + 10, 2000, std::string(2000, 'Z'));
             write_bytes(p, bytes);
         },
         "integrity check failed"},
        {"foreign SQLite file",
         [](const fs::path& p) {
             fs::remove(p);
             make_foreign_sqlite(p, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
         },
         "not a settings file of this game"},
        {"foreign file with a table of the same name",
         [](const fs::path& p) {
             // The good store already has a table called settings, so without the removal CREATE
             // TABLE would fail and leave the file sound.
             fs::remove(p);
             make_foreign_sqlite(p, "CREATE TABLE settings(key TEXT, value TEXT);");
         },
         "not a settings file of this game"},
        {"a later layout version",
         [](const fs::path& p) { make_foreign_sqlite(p, "PRAGMA user_version=99;"); }, "unknown layout version 99"},
        {"empty file", [](const fs::path& p) { write_bytes(p, ""); }, "empty"},
        {"text file", [](const fs::path& p) { write_bytes(p, "Tank1=10\nRobot=2\n"); }, "unknown content"},
        {"folder in place of the file",
         [](const fs::path& p) {
             // The file has to go first, because a folder cannot be created under a name that a
             // file holds.
             fs::remove(p);
             fs::create_directories(p / "inside");
         },
         "folder"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const fs::path path = folder.path() / "settings.db";
        fill_store(path);
        // Shows the file is sound beforehand, so what follows is due to the damage alone. It is an
        // ASSERT because the rest of the case would mean nothing otherwise.
        ASSERT_EQ(SettingsStore::integrity_check(path), "ok");
        c.damage(path);
        const bool was_folder = fs::is_directory(path);
        // Read before the store is opened, since opening moves the file away. A folder has no
        // bytes to compare and is checked by its inner folder instead.
        const std::string damaged_bytes = was_folder ? std::string() : read_bytes(path);

        LogCapture log;
        {
            SettingsStore store(path);
            EXPECT_EQ(store.get_int("Tank1"), 0);
            EXPECT_EQ(store.get_string("GameId"), "");
            EXPECT_TRUE(store.dump().empty());
            store.set_int("Robot", 1);  // the game goes on with a working store
            EXPECT_TRUE(store.last_write_durable());
        }
        const auto lines = lines_naming(log, path);
        // Exactly one line, and an ASSERT because the checks below index `lines[0]`.
        ASSERT_EQ(lines.size(), 1u) << joined(lines);
        EXPECT_NE(lines[0].find("moved it to"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];

        // The damaged file is kept, unchanged, under the name the line gives.
        const auto aside = damaged_copies(path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << lines[0];
        if (was_folder) {
            EXPECT_TRUE(fs::is_directory(aside[0] / "inside"));
        } else {
            EXPECT_EQ(read_bytes(aside[0]), damaged_bytes);
        }

        // The new file is sound and keeps what the game wrote; reopening it
        // logs nothing more.
        EXPECT_EQ(SettingsStore::integrity_check(path), "ok");
        LogCapture again;
        SettingsStore reopened(path);
        EXPECT_EQ(reopened.get_int("Robot"), 1);
        EXPECT_EQ(reopened.dump().size(), 1u);
        EXPECT_TRUE(lines_naming(again, path).empty());
    }
}

// The opposite of the damage table: odd surroundings must not make the store reject a good file.
// Each case must read the old values, log nothing and set nothing aside.
TEST_F(StoreTest, UnusualButSoundFilesAreKept) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> arrange;  // returns the path to open
    };
    const std::vector<Case> table = {
        {"garbage journal beside the file",
         [](const fs::path& p) {
             // SQLite looks for its write-ahead log under this name, so the store meets random
             // bytes where it would expect a journal.
             write_bytes(p.string() + "-wal", random_bytes(5000, 3));
             return p;
         }},
        {"leftover half-built new file",
         [](const fs::path& p) {
             write_bytes(p.string() + ".new", random_bytes(300, 4));
             return p;
         }},
        {"symbolic link to the file",
         [](const fs::path& p) {
             const fs::path link = p.parent_path() / "link.db";
             fs::create_symlink(p, link);
             return link;
         }},
        {"folder name with URI characters",
         [](const fs::path& p) {
             // In an SQLite URI the "?" starts the parameters, the "#" starts the fragment and
             // "%20" stands for a blank. A path pasted into a URI unescaped would name another
             // file.
             const fs::path odd = p.parent_path() / "a?b#c%20d";
             fs::create_directories(odd);
             fs::copy_file(p, odd / "settings.db");
             return odd / "settings.db";
         }},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const fs::path path = folder.path() / "settings.db";
        fill_store(path);
        const fs::path open_path = c.arrange(path);
        LogCapture log;
        {
            SettingsStore store(open_path);
            EXPECT_EQ(store.get_int("Tank1"), 7);
            EXPECT_EQ(store.get_string("GameId"), "keep/");
            store.set_int("Tank2", 3);
        }
        // The streamed part is evaluated only when the check fails, so `front()` is never called
        // on an empty list.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        EXPECT_TRUE(damaged_copies(open_path).empty());
        SettingsStore reopened(open_path);
        EXPECT_EQ(reopened.get_int("Tank2"), 3);
        EXPECT_EQ(reopened.get_int("Tank1"), 7);
    }
}

// The damage happens behind an open store. The values it already holds in memory, not the damaged
// file, must become the content of the replacement.
TEST_F(StoreTest, FileDamagedWhileInUseIsReplacedWithTheValuesInMemory) {
    fill_store(file);
    SettingsStore store(file);
    ASSERT_EQ(store.get_int("Tank1"), 7);
    // Another program touches the file (so the store must read it again) and
    // the disk then loses every page but the first.
    make_foreign_sqlite(file, "PRAGMA user_version=1;");
    std::string bytes = read_bytes(file);
    // Keeps the first 4096 bytes, which hold the header and the new version number, and fills the
    // rest with noise of the same length, so neither the size nor the header gives the damage
    // away.
    bytes.replace(4096, bytes.size() - 4096, random_bytes(bytes.size() - 4096, 6));
    write_bytes(file, bytes);

    LogCapture log;
    // The first use of the file after the damage. The call must move the file aside, write a new
    // one and still end with a durable write.
    store.set_int("Tank2", 2);
    EXPECT_TRUE(store.last_write_durable());
    const auto lines = lines_naming(log, file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("moved it to"), std::string::npos) << lines[0];
    EXPECT_EQ(damaged_copies(file).size(), 1u);

    SettingsStore reopened(file);
    EXPECT_EQ(reopened.get_int("Tank1"), 7);
    EXPECT_EQ(reopened.get_int("Tank2"), 2);
    EXPECT_EQ(reopened.get_string("GameId"), "keep/");
    // The 300 filler rows, "Tank1" and "GameId" from before, and "Tank2" written after the damage.
    EXPECT_EQ(reopened.dump().size(), 303u);
    EXPECT_EQ(SettingsStore::integrity_check(file), "ok");
}

TEST_F(StoreTest, UnreadableFileIsSetAside) {
    fill_store(file);
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    // The return type is spelled out because the branches return both literals and strings. The
    // child gives up its capabilities, which the parent must keep for its other tests.
    EXPECT_EQ(run_in_child([&]() -> std::string {
                  if (!obey_file_permissions()) return "cannot drop capabilities";
                  LogCapture log;
                  {
                      SettingsStore store(file);
                      if (store.get_int("Tank1") != 0) return "values of an unreadable file";
                      store.set_int("Robot", 2);
                      if (!store.last_write_durable()) return "write to the new file failed";
                  }
                  const auto lines = lines_naming(log, file);
                  // The size is tested first, so `lines[0]` is read only when there is exactly one
                  // line.
                  if (lines.size() != 1 || lines[0].find("cannot be read") == std::string::npos) {
                      return "expected one line about the unreadable file, got " + std::to_string(lines.size());
                  }
                  // Renaming a file needs write access to its folder, not to the file, so a file
                  // with mode 0 can still be moved away.
                  if (damaged_copies(file).size() != 1) return "the unreadable file was not set aside";
                  SettingsStore reopened(file);
                  return reopened.get_int("Robot") == 2 ? "" : "the new file lost its write";
              }),
              "");
}

// ---- writes that cannot reach the disk -------------------------------------------

struct UnwritableCase {
    const char* name;
    bool with_file;      // a store file exists beforehand
    // Selects the extra probe of the folder; when only the file is locked, the folder stays
    // writable and the probe would report that as a fault.
    bool folder_locked;  // the folder, not only the file, is read-only
    // Takes write access away and gives it back.
    std::function<void(const fs::path& folder, const fs::path& file)> lock;
    std::function<void(const fs::path& folder, const fs::path& file)> unlock;
    // Chooses how the kept values get saved once access is back: true closes the store without
    // another write, false makes one more write that has to carry the older ones along.
    bool saved_by_close;  // the kept values reach the file when the store closes
};

// Each case writes three values while the place is locked, then unlocks it and checks that all
// three reach the file, with one log line for the whole outage.
TEST_F(StoreTest, WritesToAReadOnlyPlaceAreKeptLoggedOnceAndRetried) {
    // Mode 0555 still allows listing and entering the folder, so stored values can be read, but no
    // file can be created in it, neither the database nor a journal.
    const auto lock_folder = [](const fs::path& folder, const fs::path&) { ::chmod(folder.c_str(), 0555); };
    const auto unlock_folder = [](const fs::path& folder, const fs::path&) { ::chmod(folder.c_str(), 0755); };
    const std::vector<UnwritableCase> table = {
        {"read-only folder with a store file", true, true, lock_folder, unlock_folder, false},
        {"read-only folder, first start", false, true, lock_folder, unlock_folder, false},
        {"read-only folder, saved when the game closes", true, true, lock_folder, unlock_folder, true},
        {"read-only store file", true, false, [](const fs::path&, const fs::path& f) { ::chmod(f.c_str(), 0444); },
         [](const fs::path&, const fs::path& f) { ::chmod(f.c_str(), 0644); }, false},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        TempDir top;
        const fs::path folder = top.path() / "data";
        const fs::path path = folder / "settings.db";
        fs::create_directories(folder);
        if (c.with_file) {
            SettingsStore store(path);
            store.set_int("Tank1", 7);
            store.set_string("GameId", "keep/");
        }
        const std::string fault = run_in_child([&]() -> std::string {
            if (!obey_file_permissions()) return "cannot drop capabilities";
            c.lock(folder, path);
            // Makes sure the lock takes effect before anything is concluded from it. If the folder
            // were still writable, the writes would succeed and the later messages would mislead.
            if (c.folder_locked && folder_is_writable(folder)) return "folder still writable";
            LogCapture log;
            // An optional, so the store can be closed at a chosen point with `reset()`, before the
            // file is opened again.
            std::optional<SettingsStore> store;
            store.emplace(path);
            const int expected_tank1 = c.with_file ? 7 : 0;
            if (store->get_int("Tank1") != expected_tank1) {
                return "stored values not read: Tank1 = " + std::to_string(store->get_int("Tank1"));
            }
            if (store->get_string("GameId") != (c.with_file ? "keep/" : "")) return "GameId not read";
            store->set_int("Tank1", 8);
            store->set_string("GameId", "new/");
            store->set_int("Tank2", 3);
            if (store->get_int("Tank1") != 8 || store->get_int("Tank2") != 3 || store->get_string("GameId") != "new/") {
                return "writes not seen by later reads";
            }
            if (store->last_write_durable()) return "a failed write reported as saved";
            const auto during = lines_naming(log, path);
            // Three writes have failed by now, yet the outage may be reported just once.
            if (during.size() != 1) return "expected one log line during the outage, got " + std::to_string(during.size());
            if (during[0].find("kept in memory") == std::string::npos) return "unclear line: " + during[0];

            c.unlock(folder, path);
            if (c.saved_by_close) {
                store.reset();
            } else {
                // Writes a key that was not touched during the outage. This one call must also
                // save "Tank1", "GameId" and "Tank2", which is checked after the reopen.
                store->set_int("Robot", 2);
                if (!store->last_write_durable()) return "retry after the outage failed";
                // The line from the outage and one more that says the file is being written again.
                if (lines_naming(log, path).size() != 2) return "expected a line saying the file is written again";
                store.reset();
            }
            SettingsStore reopened(path);
            if (reopened.get_int("Tank1") != 8 || reopened.get_int("Tank2") != 3 ||
                reopened.get_string("GameId") != "new/") {
                return "values kept in memory were not saved later";
            }
            if (!c.saved_by_close && reopened.get_int("Robot") != 2) return "the retrying write was lost";
            if (SettingsStore::integrity_check(path) != "ok") return "file damaged after the retry";
            return "";
        });
        EXPECT_EQ(fault, "");
    }
}

// Values written while a file-size limit stands in for a full disk. The limit
// applies to the child only, which ignores SIGXFSZ as the game does.
TEST_F(StoreTest, WritesOnAFullDiskAreKeptLoggedOnceAndRetried) {
    struct Case {
        const char* name;
        rlim_t room;  // bytes the -wal file may grow by before the disk is "full"
    };
    const std::vector<Case> table = {{"no room at all", 0}, {"room for a few small writes", 16 * 1024}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const fs::path path = folder.path() / "settings.db";
        {
            SettingsStore store(path);
            store.set_int("Tank1", 7);
        }
        const std::string big(256 * 1024, 'b');
        const std::string fault = run_in_child([&]() -> std::string {
            // Going over the limit raises SIGXFSZ, which ends the process by default. When it is
            // ignored, the write fails with an error that the store can handle.
            std::signal(SIGXFSZ, SIG_IGN);
            LogCapture log;
            SettingsStore store(path);
            std::error_code ec;
            const auto wal = fs::file_size(path.string() + "-wal", ec);
            // The limit applies to each file separately, so the larger of the two sets the
            // starting point. A missing "-wal" file sets `ec` and counts as 0.
            const rlim_t used = std::max<rlim_t>(fs::file_size(path), ec ? 0 : wal);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // With no room the limit is 1 byte, not the present size: at the present size,
            // rewriting existing parts of the files would still work. The hard limit is passed on
            // unchanged, because a process without privileges could not raise it again afterwards.
            const rlimit full{c.room == 0 ? 1 : used + c.room, limit.rlim_max};
            if (::setrlimit(RLIMIT_FSIZE, &full) != 0) return "setrlimit failed";

            // 262,144 characters against at most 16,384 bytes of room, so this write fails in both
            // cases. The small ones after it must still be accepted in memory and add no log line.
            store.set_string("Big", big);  // cannot fit
            store.set_int("Tank1", 9);
            store.set_int("Tank2", 4);
            if (store.get_int("Tank1") != 9 || store.get_string("Big") != big) return "writes not seen by reads";
            if (store.last_write_durable()) return "a failed write reported as saved";
            if (lines_naming(log, path).size() != 1) {
                return "expected one log line, got " + std::to_string(lines_naming(log, path).size());
            }

            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "cannot lift the limit";
            store.set_int("Robot", 1);
            if (!store.last_write_durable()) return "retry after space came back failed";
            return "";
        });
        EXPECT_EQ(fault, "");
        EXPECT_EQ(SettingsStore::integrity_check(path), "ok");
        SettingsStore reopened(path);
        EXPECT_EQ(reopened.get_int("Tank1"), 9);
        EXPECT_EQ(reopened.get_int("Tank2"), 4);
        EXPECT_EQ(reopened.get_int("Robot"), 1);
        // Compared inside EXPECT_TRUE so that a failure prints the size, not 256 KiB of text.
        EXPECT_TRUE(reopened.get_string("Big") == big) << "Big has " << reopened.get_string("Big").size() << " bytes";
    }
}

// The store must neither throw nor lose values when its folder cannot exist. Unlike the store
// built without a path, it reports its writes as not durable.
TEST_F(StoreTest, AFolderThatCannotBeCreatedLeavesAWorkingInMemoryStore) {
    // A file where the data folder should be.
    write_bytes(dir.path() / "data", "not a folder");
    LogCapture log;
    SettingsStore store(file);
    store.set_int("Tank1", 2);
    store.set_int("Tank1", 3);
    EXPECT_EQ(store.get_int("Tank1"), 3);
    EXPECT_FALSE(store.last_write_durable());
    // Opening and two writes produce one line in total, and that line must name the folder that is
    // in the way.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find((dir.path() / "data").string()), std::string::npos) << log.lines()[0];
}

TEST_F(StoreTest, IntegrityCheckReportsProblems) {
    fill_store(file);
    EXPECT_EQ(SettingsStore::integrity_check(file), "ok");
    std::string bytes = read_bytes(file);
    bytes.replace(3 * 4096 + 10, 2000, std::string(2000, 'Z'));
    write_bytes(file, bytes);
    // A damaged database yields a description of the problem, which is neither "ok" nor empty. The
    // later case, a file that is no database at all, must name the path as well.
    const std::string damaged = SettingsStore::integrity_check(file);
    EXPECT_NE(damaged, "ok");
    EXPECT_FALSE(damaged.empty());
    write_bytes(file, random_bytes(4096, 5));
    EXPECT_NE(SettingsStore::integrity_check(file).find(file.string()), std::string::npos);
}

}  // namespace
