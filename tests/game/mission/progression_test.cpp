// The progression rule of a win: which saved counts a win at level index k
// raises, from which starting values, with its two literal stores at 8 and 9.
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/mission/GameDialogs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kAbsent = -999;

struct Counts {
    int tank1, tank2, level_open;
};

struct Row {
    int k;
    Counts before;
    Counts after;
};

// The table, written out by hand. Starting sets: the won level was the last
// one open (k + 1 levels of group 1 open, k - 4 of group 2), everything open,
// counts above the selection screens' bounds, and a store that has none of
// the keys (they stay absent unless a literal store writes them).
const std::vector<Row> kRows = {
    // k   before            after
    {-1, {0, 1, 1}, {0, 1, 1}},
    {0, {1, 1, 1}, {2, 1, 1}},
    {1, {2, 1, 1}, {3, 1, 1}},
    {2, {3, 1, 1}, {4, 1, 1}},
    {3, {4, 1, 1}, {5, 1, 1}},
    {4, {5, 1, 1}, {6, 1, 1}},
    {5, {6, 1, 1}, {7, 2, 1}},
    {6, {7, 2, 1}, {8, 3, 1}},
    {7, {8, 3, 1}, {9, 4, 1}},
    {8, {9, 4, 1}, {10, 5, 2}},
    {9, {10, 5, 2}, {11, 6, 3}},
    {10, {11, 6, 3}, {11, 6, 3}},
    {11, {12, 7, 3}, {12, 7, 3}},

    {-1, {10, 6, 2}, {10, 6, 2}},
    {0, {10, 6, 2}, {10, 6, 2}},
    {4, {10, 6, 2}, {10, 6, 2}},
    {5, {10, 6, 2}, {10, 6, 2}},
    {7, {10, 6, 2}, {10, 6, 2}},
    {8, {10, 6, 2}, {10, 6, 2}},
    {9, {10, 6, 2}, {11, 6, 3}},  // "Tank1" equals 9 + 1: raised past the screens' bound
    {10, {10, 6, 2}, {10, 6, 2}},
    {11, {10, 6, 2}, {10, 6, 2}},

    {-1, {12, 9, 4}, {12, 9, 4}},
    {3, {12, 9, 4}, {12, 9, 4}},
    {6, {12, 9, 4}, {12, 9, 4}},
    {8, {12, 9, 4}, {10, 9, 4}},  // the literal store lowers "Tank1"
    {9, {12, 9, 4}, {12, 6, 4}},  // and this one "Tank2"
    {10, {12, 9, 4}, {12, 9, 4}},
    {11, {12, 9, 4}, {12, 9, 4}},

    {-1, {kAbsent, kAbsent, kAbsent}, {kAbsent, kAbsent, kAbsent}},
    {0, {kAbsent, kAbsent, kAbsent}, {kAbsent, kAbsent, kAbsent}},
    {5, {kAbsent, kAbsent, kAbsent}, {kAbsent, kAbsent, kAbsent}},
    {7, {kAbsent, kAbsent, kAbsent}, {kAbsent, kAbsent, kAbsent}},
    {8, {kAbsent, kAbsent, kAbsent}, {kAbsent, kAbsent, 2}},
    {9, {kAbsent, kAbsent, kAbsent}, {kAbsent, kAbsent, 3}},
    {10, {kAbsent, kAbsent, kAbsent}, {kAbsent, kAbsent, kAbsent}},
    {11, {kAbsent, kAbsent, kAbsent}, {kAbsent, kAbsent, kAbsent}},

    // Replays and partly open groups.
    {0, {2, 1, 1}, {2, 1, 1}},
    {6, {3, 2, 1}, {3, 3, 1}},  // only "Tank2" was the last open one
    {6, {7, 5, 1}, {8, 5, 1}},  // only "Tank1" was
    {8, {8, 1, 1}, {10, 1, 2}},  // step 1 does not apply, the literal store does
    {8, {7, 4, 3}, {7, 5, 3}},   // "LevelOpen" above 2 stays
    {9, {5, 4, 2}, {5, 6, 3}},
    {9, {9, 3, 5}, {9, 3, 5}},
};

std::optional<int> read(ish::SettingsStore& store, const char* key) {
    if (!store.has_key(key)) return std::nullopt;
    return store.get_int(key);
}

std::string show(int v) { return v == kAbsent ? "absent" : std::to_string(v); }

TEST(Progression, TheRuleForEveryLevelIndexAndStartingValues) {
    const ish::testing::TempDir temp("ish-progression");
    const auto dir = temp.path() / "data";
    for (const Row& r : kRows) {
        const std::string what = "k=" + std::to_string(r.k) + " from " + show(r.before.tank1) + "/" +
                                 show(r.before.tank2) + "/" + show(r.before.level_open);
        std::filesystem::remove_all(dir);
        {
            ish::SettingsStore store(dir / "settings.db");
            const std::pair<const char*, int> start[] = {
                {"Tank1", r.before.tank1}, {"Tank2", r.before.tank2}, {"LevelOpen", r.before.level_open}};
            for (const auto& [key, value] : start) {
                if (value != kAbsent) store.set_int(key, value);
            }
            GameDialogs::apply_progression(store, r.k);
        }
        // Read back from the file: what a later run sees.
        ish::SettingsStore reopened(dir / "settings.db");
        const std::pair<const char*, int> expected[] = {
            {"Tank1", r.after.tank1}, {"Tank2", r.after.tank2}, {"LevelOpen", r.after.level_open}};
        for (const auto& [key, value] : expected) {
            const std::optional<int> got = read(reopened, key);
            if (value == kAbsent) EXPECT_FALSE(got.has_value()) << what << ": " << key << " was written";
            else EXPECT_EQ(got, value) << what << ": " << key;
        }
        EXPECT_FALSE(reopened.has_key("Tank3")) << what;
        EXPECT_FALSE(reopened.has_key("Cash")) << what;
    }
}

TEST(Progression, DiagnosticLines) {
    ish::SettingsStore store;
    store.set_int("Tank1", 9);
    store.set_int("Tank2", 4);
    store.set_int("LevelOpen", 1);
    ish::LogCapture log;
    GameDialogs::apply_progression(store, 8);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"levelopen1", "levelopenbefore1", "levelopenafter2", "inCurrLevelIndex8"}));
    log.clear();
    GameDialogs::apply_progression(store, 3);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"levelopen2", "levelopenafter2"}));
}

}  // namespace
