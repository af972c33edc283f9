// Bounding of the saved count keys, on the real store in a temp folder.
#include "engine/store/SettingsStore.h"
#include "game/mission/GlobalScripts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(GlobalScripts, StartsWithTheProcessValues) {
    // 9 differs from the reset value of 4, so the check below cannot pass on a leftover.
    GlobalScripts::CurrLevelIndex = 9;
    GlobalScripts::reset();
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 4);
    EXPECT_EQ(GlobalScripts::gameState, GlobalScripts::GameState::GameReady);
    // Pins the number behind the enumerator, so a reordered GameState is noticed.
    EXPECT_EQ(static_cast<int>(GlobalScripts::GameState::GamePlaying), 1);
}

TEST(GlobalScripts, BoundingCountKeys) {
    const ish::testing::TempDir temp("ish-bound");
    const auto dir = temp.path() / "data";
    struct Case {
        const char* key;
        int stored;  // -999: absent
        // A value that reaches upper_test becomes upper_store, and one below lower becomes lower.
        // The two upper limits differ for Horse1: with 5 and 4, a stored 5 turns into 4 while a
        // stored 4 stays.
        int lower, upper_test, upper_store;
        int expected;
    };
    const Case cases[] = {
        {"Tank1", -999, 1, 10, 10, 1},  {"Tank1", 0, 1, 10, 10, 1},    {"Tank1", -3, 1, 10, 10, 1},
        {"Tank1", 7, 1, 10, 10, 7},     {"Tank2", 10, 1, 10, 10, 10},  {"Tank2", 11, 1, 10, 10, 10},
        {"Tank3", 9, 1, 5, 5, 5},       {"LevelOpen", 3, 1, 2, 2, 2},  {"Horse1", 5, 1, 5, 4, 4},
        {"Horse1", 4, 1, 5, 4, 4},      {"Horse1", 0, 1, 5, 4, 1},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir);
        {
            // The inner block closes this store before the file is opened again, so the second
            // read shows what reached the disk.
            ish::SettingsStore store(dir / "settings.db");
            if (c.stored != -999) store.set_int(c.key, c.stored);
            EXPECT_EQ(bound_count_key(store, c.key, c.lower, c.upper_test, c.upper_store), c.expected)
                << c.key << " stored " << c.stored;
        }
        ish::SettingsStore reopened(dir / "settings.db");
        EXPECT_EQ(reopened.get_int(c.key), c.expected) << "stored back: " << c.key;
    }
}

}  // namespace
