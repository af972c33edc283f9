// The saved settings store against a process killed at any moment: a child
// raises progress keys in a loop (read, add one, write, as the progression
// rule does) and reports each write that returned; it is killed with SIGKILL
// at a random moment, the file is checked and reopened, and every reported
// write must be there. Runs the kill 200 times on one file.
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using ish::SettingsStore;

namespace {

constexpr int kKeys = 16;
constexpr int kKills = 200;

std::string key_name(int index) { return "Level" + std::to_string(index); }

// One returned write, as the child reports it over the pipe (a single write()
// of fewer than PIPE_BUF bytes, so a kill never leaves half a record).
struct Report {
    std::int32_t key;
    std::int32_t value;
};

// The child: opens the store and raises the keys round-robin until killed.
[[noreturn]] void write_until_killed(const fs::path& path, SettingsStore::Sync sync, int report_fd) {
    SettingsStore store(path, sync);
    for (std::int32_t n = 0;; ++n) {
        const std::int32_t key = n % kKeys;
        const std::int32_t value = store.get_int(key_name(key)) + 1;
        store.set_int(key_name(key), value);
        const Report r{key, value};
        if (::write(report_fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) ::_exit(3);
        // A string key changes with every write too: the last one reported, or
        // the next one, must be on disk.
        store.set_string("LastWrite", std::to_string(key) + ":" + std::to_string(value));
    }
}

using TempDir = ish::testing::TempDir;

TEST(StoreCrash, EveryReportedWriteSurvivesSigkill) {
    TempDir dir{"ish-crash"};
    const fs::path path = dir.path() / "settings.db";
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delay_us(0, 15000);

    std::array<std::int32_t, kKeys> reported{};  // highest value reported per key; 0: none yet
    std::string stored_last;  // "LastWrite" as found after the previous kill
    int kills_with_writes = 0;
    long total_reported = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill #" + std::to_string(kill));
        // Both ways of syncing must survive a killed process.
        const auto sync = kill % 2 == 0 ? SettingsStore::Sync::full : SettingsStore::Sync::normal;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            write_until_killed(path, sync, fds[1]);
        }
        ::close(fds[1]);
        // On a loaded machine a child may take longer to start than the
        // whole delay; most kills therefore wait for the child's first
        // reported write (without taking it from the pipe) before the random
        // delay, and every fourth counts from the fork, so some land while the
        // file is still being opened or created.
        if (kill % 4 != 0) {
            pollfd ready{fds[0], POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "the child never reported a write";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own: " << status;

        Report r{};
        std::array<std::int32_t, kKeys> before = reported;
        int this_run = 0;
        ssize_t got;
        // "LastWrite" may hold the string of the last report (its write
        // returned) or still the one before it.
        std::string last_string;
        std::string previous_string = stored_last;
        while ((got = ::read(fds[0], &r, sizeof r)) == static_cast<ssize_t>(sizeof r)) {
            ASSERT_TRUE(r.key >= 0 && r.key < kKeys);
            reported[r.key] = r.value;
            if (this_run > 0) previous_string = last_string;
            last_string = std::to_string(r.key) + ":" + std::to_string(r.value);
            ++this_run;
        }
        ::close(fds[0]);
        ASSERT_EQ(got, 0) << "half a report in the pipe";
        total_reported += this_run;
        if (this_run > 0) ++kills_with_writes;

        // Values only go up, one at a time.
        for (int k = 0; k < kKeys; ++k) ASSERT_GE(reported[k], before[k]);

        if (fs::exists(path)) {
            ASSERT_EQ(SettingsStore::integrity_check(path), "ok");
        } else {
            // Killed before the file was first in place: nothing may have
            // been reported as written.
            ASSERT_EQ(total_reported, 0);
        }
        ish::LogCapture log;
        SettingsStore store(path);
        for (int k = 0; k < kKeys; ++k) {
            const int stored = store.get_int(key_name(k));
            // Every write reported as returned is there; at most the one write
            // the child made after its last report is there too.
            ASSERT_GE(stored, reported[k]) << key_name(k) << ": a returned write was lost";
            ASSERT_LE(stored, reported[k] + 1) << key_name(k) << ": a value nobody wrote";
            reported[k] = stored;  // the next child goes on from what is stored
        }
        const std::string stored_string = store.get_string("LastWrite");
        if (this_run == 0) {
            ASSERT_EQ(stored_string, stored_last);
        } else {
            ASSERT_TRUE(stored_string == last_string || stored_string == previous_string)
                << "LastWrite is \"" << stored_string << "\", reported \"" << previous_string << "\" then \""
                << last_string << "\"";
        }
        stored_last = stored_string;
        ASSERT_TRUE(log.lines().empty()) << log.lines().front();
    }
    // The kills landed while writes were going on, not only before the first.
    EXPECT_GT(kills_with_writes, kKills / 2);
    EXPECT_GT(total_reported, kKills);
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
    }
    std::cout << "kills survived: " << kKills << ", writes reported: " << total_reported << "\n";
}

}  // namespace
