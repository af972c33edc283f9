// The durable analytics queue: order and per-sink cursors, what survives a
// reopen and a killed process, a damaged or unusable file, and the event
// file the delivery worker writes from it.
#include "engine/analytics/Analytics.h"
#include "engine/analytics/EventQueue.h"
#include "engine/analytics/JsonLinesSink.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "tests/support/FreePort.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <httplib.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace ish;

namespace {

using ish::testing::free_port;

std::filesystem::path fresh_dir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("ish_queue_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

AnalyticsEvent event(const std::string& id, const std::string& name) {
    AnalyticsEvent e;
    e.id = id;
    e.name = name;
    e.time = "2026-01-01T00:00:00.000Z";
    e.session = "s";
    return e;
}

std::vector<std::string> names_of(const std::vector<AnalyticsEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.name);
    return out;
}

// Ids of the lines of an event file.
std::vector<std::string> ids_in(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["id"].get<std::string>());
    return out;
}

TEST(EventQueue, EachSinkReadsInOrderFromItsOwnCursorAndRowsGoOnceAllHavePassed) {
    const auto dir = fresh_dir("cursors");
    const auto file = dir / EventQueue::kFileName;
    {
        EventQueue q(file);
        ASSERT_TRUE(q.durable());
        // Names are kept byte for byte: blanks, an empty name, bytes that are not UTF-8.
        const std::vector<std::string> names = {"Play _", "", "Select_Level_0", "bad \xff", "Exit_No_"};
        for (std::size_t i = 0; i < names.size(); ++i) EXPECT_GT(q.append(event("id" + std::to_string(i), names[i])), 0);

        const auto first = q.after_cursor("file", 3);
        EXPECT_EQ(names_of(first), (std::vector<std::string>{"Play _", "", "Select_Level_0"}));
        q.move_cursor("file", first.back().seq);
        EXPECT_EQ(names_of(q.after_cursor("file", 10)), (std::vector<std::string>{"bad \xff", "Exit_No_"}));
        // A sink that took nothing yet sees everything; a cursor never moves back.
        EXPECT_EQ(q.pending("collector"), 5u);
        q.move_cursor("collector", first[0].seq);
        q.move_cursor("collector", 0);
        EXPECT_EQ(q.pending("collector"), 4u);
        EXPECT_EQ(q.pending("file"), 2u);

        // Only rows every sink in use has passed go.
        q.prune({"file", "collector"});
        EXPECT_EQ(q.size(), 4u);
        q.prune({"file"});
        EXPECT_EQ(q.size(), 2u);
    }
    // Rows and cursors are on disk.
    EventQueue reopened(file);
    EXPECT_EQ(reopened.size(), 2u);
    EXPECT_EQ(reopened.pending("file"), 2u);
    EXPECT_EQ(names_of(reopened.after_cursor("collector", 10)), (std::vector<std::string>{"bad \xff", "Exit_No_"}));
    EXPECT_EQ(reopened.take_problem(), "");
    // An id is unique: the same one twice is refused, and the queue stays on disk.
    EXPECT_GT(reopened.append(event("fresh", "x")), 0);
    EXPECT_EQ(reopened.append(event("fresh", "y")), 0);
    EXPECT_TRUE(reopened.durable());
    std::filesystem::remove_all(dir);
}

TEST(EventQueue, ADamagedFileIsSetAsideAndAnUnusableOneLeavesTheQueueInMemory) {
    const auto dir = fresh_dir("damaged");
    const auto file = dir / EventQueue::kFileName;
    std::ofstream(file, std::ios::binary) << std::string(8192, 'x');
    {
        EventQueue q(file);
        EXPECT_TRUE(q.durable());
        const std::string problem = q.take_problem();
        EXPECT_NE(problem.find("damaged"), std::string::npos) << problem;
        EXPECT_NE(problem.find("set aside"), std::string::npos) << problem;
        EXPECT_GT(q.append(event("a", "after")), 0);
        EXPECT_EQ(q.size(), 1u);
    }
    std::size_t set_aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with(std::string(EventQueue::kFileName) + ".damaged-")) {
            ++set_aside;
            EXPECT_EQ(std::filesystem::file_size(entry.path()), 8192u);  // kept as it was
        }
    }
    EXPECT_EQ(set_aside, 1u);

    // A folder that cannot exist (a plain file is in the way): the run's
    // events are kept in memory and still flow.
    std::ofstream(dir / "plain") << "x";
    EventQueue memory(dir / "plain" / "sub" / EventQueue::kFileName);
    EXPECT_FALSE(memory.durable());
    EXPECT_NE(memory.take_problem().find("kept in memory"), std::string::npos);
    EXPECT_GT(memory.append(event("m", "GP_Fail_3")), 0);
    EXPECT_EQ(names_of(memory.after_cursor("file", 5)), (std::vector<std::string>{"GP_Fail_3"}));
    std::filesystem::remove_all(dir);
}

// A queue file's bytes and where the root page of one of its tables or
// indices lies in them, to break records in place.
struct QueueBytes {
    std::string bytes;
    std::size_t page = 0;  // first byte of the object's root page
    std::size_t page_size = 0;
};

QueueBytes read_queue_bytes(const std::filesystem::path& file, const std::string& object) {
    QueueBytes out;
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return out;
    int root = 0;
    int page_size = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, object.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) root = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) page_size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::ifstream in(file, std::ios::binary);
    out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    out.page = root > 0 ? static_cast<std::size_t>(root - 1) * static_cast<std::size_t>(page_size) : std::string::npos;
    out.page_size = static_cast<std::size_t>(page_size);
    return out;
}

// Sets the header-size byte of each record in `object`'s root page whose
// first text field starts with `text`, `back` bytes before it (where a
// header of `was` bytes begins), to `to`. Returns how many it broke.
int break_record_headers(const std::filesystem::path& file, const std::string& object, const std::string& text,
                         std::size_t back, char was, char to) {
    QueueBytes q = read_queue_bytes(file, object);
    if (q.page == std::string::npos) return 0;
    int broken = 0;
    for (std::size_t at = q.bytes.find(text, q.page); at != std::string::npos && at < q.page + q.page_size;
         at = q.bytes.find(text, at + 1)) {
        if (at >= back && q.bytes[at - back] == was) {
            q.bytes[at - back] = to;
            ++broken;
        }
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << q.bytes;
    return broken;
}

std::size_t set_aside_files(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        n += name.starts_with(std::string(EventQueue::kFileName) + ".damaged-") && !name.ends_with("-wal");
    }
    return n;
}

// Damage the quick check at opening cannot see: the records of the index on
// event ids are broken (each record's header claims more bytes than it
// has), while every page of the file is sound. The next write finds it; the
// events themselves still read, so they go on in the fresh file.
TEST(EventQueue, AFileThatPassesTheQuickCheckButBreaksOnWriteIsSetAsideOnce) {
    const auto dir = fresh_dir("index_damage");
    const auto file = dir / EventQueue::kFileName;
    {
        EventQueue q(file);
        for (int i = 1; i <= 5; ++i) q.append(event("0123456789abcdef0123456789abcdef-" + std::to_string(i), "old"));
    }
    // header of 3 bytes: id text, rowid
    ASSERT_EQ(break_record_headers(file, "sqlite_autoindex_events_1", "0123456789abcdef", 3, 0x03, 0x13), 5);

    EventQueue q(file);
    EXPECT_TRUE(q.durable());
    EXPECT_EQ(q.take_problem(), "") << "the quick check passes";
    EXPECT_GT(q.append(event("fresh-1", "GP_Start")), 0);
    const std::string problem = q.take_problem();
    EXPECT_NE(problem.find("was damaged"), std::string::npos) << problem;
    EXPECT_NE(problem.find("set aside"), std::string::npos) << problem;
    EXPECT_NE(problem.find("(5 events) goes on in a fresh queue"), std::string::npos) << problem;
    EXPECT_TRUE(q.durable()) << "a fresh queue on disk, not memory";
    EXPECT_EQ(q.append(event("fresh-2", "GP_End")), 7);
    EXPECT_EQ(q.take_problem(), "");
    EXPECT_EQ(names_of(q.after_cursor("file", 10)),
              (std::vector<std::string>{"old", "old", "old", "old", "old", "GP_Start", "GP_End"}));
    EXPECT_EQ(set_aside_files(dir), 1u);
    std::filesystem::remove_all(dir);
}

// Damage that only a read runs into: a record of the index on sink names
// whose header claims more bytes than it has (the quick check at opening
// does not read index records). The first look-up of a cursor finds it; the
// events and the cursors still read from their tables, so they go on in a
// fresh file with their seq, and new events come after every cursor, even
// when every event had been delivered and dropped.
TEST(EventQueue, AnIndexThatBreaksOnReadMovesTheQueueToAFreshFile) {
    struct Case {
        bool drained;  // every event delivered and dropped before the damage
        int64_t file_cursor;
        std::vector<std::string> file_gets;  // after "fresh" is appended
    };
    const Case cases[] = {
        {false, 2, {"e3", "e4", "e5", "fresh"}},
        {true, 5, {"fresh"}},
    };
    for (const Case& c : cases) {
        const auto dir = fresh_dir("read_damage");
        const auto file = dir / EventQueue::kFileName;
        {
            EventQueue q(file);
            for (int i = 1; i <= 5; ++i) q.append(event("e" + std::to_string(i), "e" + std::to_string(i)));
            q.move_cursor("file", c.file_cursor);
            if (c.drained) q.prune({"file"});
        }
        // sink text, row number: a header of 3 bytes
        ASSERT_EQ(break_record_headers(file, "sqlite_autoindex_cursors_1", "file", 3, 0x03, 0x7f), 1);

        EventQueue q(file);
        ASSERT_EQ(q.take_problem(), "") << "the quick check passes";
        const std::size_t waiting = c.drained ? 0 : 5;
        EXPECT_EQ(q.pending("collector"), waiting);
        const std::string problem = q.take_problem();
        EXPECT_NE(problem.find("set aside"), std::string::npos) << problem;
        EXPECT_NE(problem.find(fmt::format("({} events) goes on in a fresh queue", waiting)), std::string::npos) << problem;
        EXPECT_TRUE(q.durable());
        EXPECT_EQ(q.cursor("file"), c.file_cursor);
        EXPECT_EQ(q.append(event("fresh", "fresh")), 6);
        EXPECT_EQ(names_of(q.after_cursor("file", 10)), c.file_gets);
        EXPECT_EQ(q.take_problem(), "");
        EXPECT_EQ(set_aside_files(dir), 1u);
        std::filesystem::remove_all(dir);
    }
}

// Files that are sound SQLite databases yet not queues of this game: tables
// of the same names with other columns, or objects a queue never holds that
// would run with each write. They are set aside like damaged ones.
TEST(EventQueue, AFileWhoseTablesAreNotTheQueuesIsSetAside) {
    const char* schemas[] = {
        "CREATE TABLE events(seq INTEGER PRIMARY KEY, x TEXT); CREATE TABLE cursors(sink TEXT, last_seq INTEGER);",
        // Every statement prepares, but seq is no longer the rows' key: new
        // rows would have none and never be read.
        "CREATE TABLE events(seq NUMERIC, id TEXT NOT NULL UNIQUE, name BLOB NOT NULL, time TEXT NOT NULL,"
        " session TEXT NOT NULL); CREATE TABLE cursors(sink TEXT PRIMARY KEY, last_seq INTEGER NOT NULL);",
        "CREATE TABLE events(seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, name BLOB NOT NULL,"
        " time TEXT NOT NULL, session TEXT NOT NULL); CREATE TABLE cursors(other TEXT PRIMARY KEY, last_seq INTEGER);",
        "CREATE TABLE events(seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, name BLOB NOT NULL,"
        " time TEXT NOT NULL, session TEXT NOT NULL); CREATE TABLE cursors(sink TEXT PRIMARY KEY, last_seq INTEGER"
        " NOT NULL); CREATE TRIGGER drop_all AFTER INSERT ON events BEGIN DELETE FROM events; END;",
    };
    for (const char* schema : schemas) {
        const auto dir = fresh_dir("foreign");
        const auto file = dir / EventQueue::kFileName;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << schema;
        sqlite3_close(db);
        EventQueue q(file);
        const std::string problem = q.take_problem();
        EXPECT_NE(problem.find("set aside"), std::string::npos) << schema << ": " << problem;
        EXPECT_TRUE(q.durable());
        EXPECT_GT(q.append(event("a", "GP_Start")), 0);
        EXPECT_EQ(names_of(q.after_cursor("file", 5)), (std::vector<std::string>{"GP_Start"})) << schema;
        std::filesystem::remove_all(dir);
    }
}

// A cursor the game did not write: the file holds text, a blob or a real
// where a sink's last seq goes. Whatever it holds, the sink is offered
// exactly the events after the number its cursor reads as, moving the
// cursor on works, and an event appended now reaches the sink.
TEST(EventQueue, ACursorThatIsNotAWholeNumberIsReadAsOneEverywhere) {
    struct Case {
        const char* stored;
        std::vector<std::string> offered;  // before "c" is appended
    };
    const Case cases[] = {
        {"'abc'", {"a", "b"}},
        {"X'00ff'", {"a", "b"}},
        {"' 1 left'", {"b"}},
        {"1.5", {"b"}},
        {"-7.25", {"a", "b"}},
    };
    for (const Case& c : cases) {
        const auto dir = fresh_dir("cursor");
        const auto file = dir / EventQueue::kFileName;
        {
            EventQueue q(file);
            ASSERT_EQ(q.append(event("a", "a")), 1);
            ASSERT_EQ(q.append(event("b", "b")), 2);
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        const std::string sql = std::string("INSERT INTO cursors VALUES('file', ") + c.stored + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);

        EventQueue q(file);
        EXPECT_EQ(q.take_problem(), "") << c.stored;
        EXPECT_EQ(names_of(q.after_cursor("file", 10)), c.offered) << c.stored;
        EXPECT_EQ(q.pending("file"), c.offered.size()) << c.stored;
        const int64_t seq = q.append(event("c", "c"));
        ASSERT_EQ(seq, 3);
        std::vector<std::string> now = c.offered;
        now.push_back("c");
        EXPECT_EQ(names_of(q.after_cursor("file", 10)), now) << c.stored;
        q.move_cursor("file", seq);
        EXPECT_EQ(q.cursor("file"), seq) << c.stored;
        EXPECT_EQ(q.pending("file"), 0U) << c.stored;
        EXPECT_TRUE(q.after_cursor("file", 10).empty()) << c.stored;
        std::filesystem::remove_all(dir);
    }
}

// Events and their lines in the event file, written from the worker: the file
// has every event once the engine is gone, with its id.
TEST(AnalyticsDelivery, TheEventFileGetsEveryEventWithItsIdByShutdown) {
    const auto dir = fresh_dir("file");
    std::vector<std::string> ids;
    {
        Engine engine(EngineConfig{"assets", dir, true, 1});
        Analytics& analytics = Analytics::current();
        for (int i = 0; i < 250; ++i) analytics.log_event("GP_Pause_" + std::to_string(i));
        for (int i = 1; i <= 250; ++i) ids.push_back(analytics.session_id() + "-" + std::to_string(i));
        EXPECT_EQ(analytics.sent().size(), 250u);
    }
    EXPECT_EQ(ids_in(dir / JsonLinesSink::kFileName), ids);
    // Delivered to every sink in use: nothing is left queued.
    EventQueue q(dir / EventQueue::kFileName);
    EXPECT_EQ(q.size(), 0u);
    std::filesystem::remove_all(dir);
}

// A run killed while it wrote a batch leaves the event file ending inside a
// line. The next run's lines start on a line of their own, the fragment is
// gone (its batch comes again from the queue), whole lines stay.
TEST(AnalyticsDelivery, ALineAKilledRunLeftHalfWrittenIsCutBeforeTheNextBatch) {
    const std::string whole_a = JsonLinesSink::line_for(event("a-1", "GP_Start")) + "\n";
    const std::string whole_b = JsonLinesSink::line_for(event("a-2", "GP_End")) + "\n";
    const std::string torn = JsonLinesSink::line_for(event("a-3", "GP_Pause")).substr(0, 30);
    const std::string long_torn = "{\"name\":\"" + std::string(9000, 'x');  // longer than a read block
    struct Case {
        const char* what;
        std::string before;
        std::vector<std::string> ids_kept;
    };
    const Case cases[] = {
        {"no file yet", "", {}},
        {"whole lines only", whole_a + whole_b, {"a-1", "a-2"}},
        {"a torn last line", whole_a + whole_b + torn, {"a-1", "a-2"}},
        {"only a torn line", torn, {}},
        {"a long torn line", whole_a + long_torn, {"a-1"}},
    };
    for (const Case& c : cases) {
        const auto dir = fresh_dir("torn");
        const auto file = dir / JsonLinesSink::kFileName;
        if (!c.before.empty()) std::ofstream(file, std::ios::binary) << c.before;
        JsonLinesSink sink(file);
        const std::vector<AnalyticsEvent> batch{event("b-1", "Select_Level_0"), event("b-2", "Select_Level_1")};
        ASSERT_TRUE(sink.deliver(batch).delivered) << c.what;
        std::vector<std::string> expected = c.ids_kept;
        expected.insert(expected.end(), {"b-1", "b-2"});
        EXPECT_EQ(ids_in(file), expected) << c.what;
        std::filesystem::remove_all(dir);
    }
}

// A run sends events while its collector is down and is killed (SIGKILL, no
// chance to clean up) before it could upload them; the next run on the same
// data folder uploads every one of them, each once.
TEST(AnalyticsDelivery, EventsQueuedBeforeAKillReachTheCollectorInTheNextRun) {
    const auto dir = fresh_dir("killed");
    const int port = free_port();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/events";
    constexpr int kEvents = 40;

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::string session;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child: its collector is down, so every event waits in the queue.
        ::close(ready[0]);
        {
            Engine engine(EngineConfig{"assets", dir, true, 1});
            Analytics& analytics = Analytics::current();
            std::string problem;
            if (!analytics.set_collector(url, problem)) ::_exit(3);
            for (int i = 0; i < kEvents; ++i) analytics.log_event("Select_Level_" + std::to_string(i));
            const std::string s = analytics.session_id();
            if (::write(ready[1], s.data(), s.size()) != static_cast<ssize_t>(s.size())) ::_exit(4);
            for (;;) {
                engine.step(1.0 / 60.0);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    ::close(ready[1]);
    char buffer[64] = {};
    const ssize_t got = ::read(ready[0], buffer, 32);
    ::close(ready[0]);
    ASSERT_EQ(got, 32) << "the child did not get its events queued";
    session.assign(buffer, 32);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The collector is up now.
    std::mutex mutex;
    std::vector<std::string> received;
    httplib::Server server;
    server.Post("/events", [&](const httplib::Request& req, httplib::Response& res) {
        const auto body = nlohmann::json::parse(req.body);
        std::lock_guard lock(mutex);
        for (const auto& e : body["events"]) received.push_back(e["id"].get<std::string>());
        res.status = 200;
    });
    ASSERT_TRUE(server.bind_to_port("127.0.0.1", port));
    std::thread serving([&] { server.listen_after_bind(); });

    {
        Engine engine(EngineConfig{"assets", dir, true, 1});
        Analytics& analytics = Analytics::current();
        std::string problem;
        ASSERT_TRUE(analytics.set_collector(url, problem)) << problem;
        engine.step(1.0 / 60.0);  // the first frame takes up what the killed run left
        EXPECT_TRUE(analytics.wait_until_delivered(std::chrono::seconds(10)));
        EXPECT_EQ(analytics.waiting_for_collector(), 0u);
    }
    server.stop();
    serving.join();

    std::vector<std::string> expected;
    for (int i = 1; i <= kEvents; ++i) expected.push_back(session + "-" + std::to_string(i));
    EXPECT_EQ(received, expected);  // all of them, in order, none twice
    // The event file has them too (some may have been written before the
    // kill, and a line written just as it came may be there twice, same id).
    const auto in_file = ids_in(dir / JsonLinesSink::kFileName);
    EXPECT_EQ(std::set<std::string>(in_file.begin(), in_file.end()), std::set<std::string>(expected.begin(), expected.end()));
    std::filesystem::remove_all(dir);
}

}  // namespace
