/*
 * Runs a level screen that stands on its own instead of deriving from GroupLevelScreen. start()
 * fixes levelOpen, update() applies it to the buttons and polls the back key, and the level
 * operations all funnel into choose_level, which hands the chosen level to gameplay through
 * GlobalScripts::CurrLevelIndex.
 */
#include "game/menus/MissionThreeSelection.h"

#include "engine/audio/AudioClipField.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/menus/MenuSupport.h"
#include "game/mission/GlobalScripts.h"

ISH_REGISTER_TYPE(MissionThreeSelection) {
    t.field("loading", &MissionThreeSelection::loading);
    t.field("buttonSound", &MissionThreeSelection::buttonSound);
    t.field("levelOpen", &MissionThreeSelection::levelOpen);
    t.field("levelsContent", &MissionThreeSelection::levelsContent);
    t.op("OnBtnBack", &MissionThreeSelection::OnBtnBack);
    t.op("OnBtnLevel1", &MissionThreeSelection::OnBtnLevel1);
    t.op("OnBtnLevel2", &MissionThreeSelection::OnBtnLevel2);
    t.op("OnBtnLevel3", &MissionThreeSelection::OnBtnLevel3);
    t.op("OnBtnLevel4", &MissionThreeSelection::OnBtnLevel4);
    t.op("OnBtnLevel5", &MissionThreeSelection::OnBtnLevel5);
    t.op("OnBtnLevel6", &MissionThreeSelection::OnBtnLevel6);
    t.op("OnLoading", &MissionThreeSelection::OnLoading);
}

namespace {
constexpr int kMostLevels = 5;
}

void MissionThreeSelection::start() {
    ish::SettingsStore& store = ish::Engine::current().store();
    // Logged before the bounding, so the log shows the stored value: a stored 7 is logged as 7
    // while levelOpen becomes 5.
    ish::logf("Open Truck1 Level: {}", store.get_int("Tank3"));
    levelOpen = bound_count_key(store, "Tank3", 1, kMostLevels);
}

// The unlock pass comes first, so a missing button or lock overlay stops the update before the
// back key is read. Off Android the key still plays the sound but the screen stays.
void MissionThreeSelection::update() {
    menus::unlock_pass(levelsContent, levelOpen, "levelsContent");
    if (menus::back_key_released()) {
        menus::play_button_sound(*this, buttonSound);
        if (menus::running_on_android()) ish::Engine::current().scenes().load_scene(kReturnBuildIndex);
    }
}

void MissionThreeSelection::OnBtnBack() {
    menus::play_button_sound(*this, buttonSound);
    ish::Engine::current().scenes().load_scene(kReturnBuildIndex);
}

void MissionThreeSelection::OnLoading() { mission::set_shown(loading, "loading", true); }

// The loading display goes up before the load because the load is synchronous and nothing after it
// could show progress. On failure only the display is undone; the level index keeps its new value.
void MissionThreeSelection::choose_level(int k) {
    menus::play_button_sound(*this, buttonSound);
    OnLoading();
    // Group 3 starts at level index 10, so button 3 gives 12. It is set ahead of the load so that
    // it is in place when the gameplay scene starts.
    GlobalScripts::CurrLevelIndex = 9 + k;
    try {
        ish::Engine::current().scenes().load_scene(kGameplayScene);
    } catch (const ish::SceneError&) {
        // A scene that cannot be loaded would leave the player on a loading
        // display that never ends: take it down, and let the engine log why.
        mission::set_shown(loading, "loading", false);
        throw;
    }
}
