#pragma once
// Game-wide values that outlive scene loads: they are set once when the
// process starts and never reset by a scene change. The level index carries
// the chosen level from the selection screens into the gameplay scene, across
// restarts of the level, and back to the menus.
#include <string_view>

namespace ish {
class SettingsStore;
}

class GlobalScripts {
public:
    enum class GameState { GameReady = 0, GamePlaying = 1 };

    GlobalScripts() = delete;

    static int mainmenu_checkbt;
    static GameState gameState;
    static float damage_player;
    static bool HeadShot;
    static int DimndCount;
    // The 0-based level the gameplay scene plays (level number minus 1).
    // Starts at 4: a gameplay scene entered before any level was chosen plays
    // level index 4.
    static int CurrLevelIndex;
    static bool currIndex;

    // Back to the values of a fresh process (the runner and tests use it).
    static void reset();
};

// Bounds a saved count key the way every selection screen does: a value of 0
// or less becomes `lower`; then a value at or above `upper_test` becomes
// `upper_store`; the key is read again after each store and the last read is
// returned. (The animal level screen tests 5 or more and stores 4.)
int bound_count_key(ish::SettingsStore& store, std::string_view key, int lower, int upper_test, int upper_store);
// The common case: bounds to lower..upper.
inline int bound_count_key(ish::SettingsStore& store, std::string_view key, int lower, int upper) {
    return bound_count_key(store, key, lower, upper, upper);
}
