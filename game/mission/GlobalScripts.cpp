/*
 * Defines the process-wide game values, with a reset for them, and the clamp applied to saved
 * counts.
 */
#include "game/mission/GlobalScripts.h"

#include "engine/store/SettingsStore.h"

int GlobalScripts::mainmenu_checkbt = 0;
GlobalScripts::GameState GlobalScripts::gameState = GlobalScripts::GameState::GameReady;
float GlobalScripts::damage_player = 0.0f;
bool GlobalScripts::HeadShot = false;
int GlobalScripts::DimndCount = 0;
int GlobalScripts::CurrLevelIndex = 4;
bool GlobalScripts::currIndex = false;

// Keep these values equal to the initializers above.
void GlobalScripts::reset() {
    mainmenu_checkbt = 0;
    gameState = GameState::GameReady;
    damage_player = 0.0f;
    HeadShot = false;
    DimndCount = 0;
    CurrLevelIndex = 4;
    currIndex = false;
}

int bound_count_key(ish::SettingsStore& store, std::string_view key, int lower, int upper_test, int upper_store) {
    if (store.get_int(key) <= 0) store.set_int(key, lower);
    // With lower 1, upper_test 5 and upper_store 4, a stored 7 becomes 4, and a 0 becomes 1.
    if (store.get_int(key) >= upper_test) store.set_int(key, upper_store);
    return store.get_int(key);
}
