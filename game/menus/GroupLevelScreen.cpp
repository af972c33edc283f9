/*
 * Runs a level selection screen whose saved key, log text and back target come from virtual
 * functions of the derived class. On start the saved count is bounded and decides which level
 * buttons are unlocked. A level choice records the level index in GlobalScripts and starts the
 * routine that loads the gameplay scene behind a progress bar.
 */
#include "game/menus/GroupLevelScreen.h"

#include "engine/audio/AudioClipField.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/menus/LoadingBar.h"
#include "game/menus/MenuSupport.h"
#include "game/mission/GlobalScripts.h"

// The class has pure virtual functions and cannot be created itself, so it is registered as a
// base.
ISH_REGISTER_BASE(GroupLevelScreen) {
    t.field("loading", &GroupLevelScreen::loading);
    t.field("buttonSound", &GroupLevelScreen::buttonSound);
    t.field("levelOpen", &GroupLevelScreen::levelOpen);
    t.field("myslider", &GroupLevelScreen::myslider);
    t.field("levelsContent", &GroupLevelScreen::levelsContent);
    t.op("OnBtnBack", &GroupLevelScreen::OnBtnBack);
    t.op("OnBtnLevel1", &GroupLevelScreen::OnBtnLevel1);
    t.op("OnBtnLevel2", &GroupLevelScreen::OnBtnLevel2);
    t.op("OnBtnLevel3", &GroupLevelScreen::OnBtnLevel3);
    t.op("OnBtnLevel4", &GroupLevelScreen::OnBtnLevel4);
    t.op("OnBtnLevel5", &GroupLevelScreen::OnBtnLevel5);
    t.op("OnBtnLevel6", &GroupLevelScreen::OnBtnLevel6);
    t.op("OnLoading", &GroupLevelScreen::OnLoading);
    t.op("LoadScene", &GroupLevelScreen::LoadScene);
}

namespace {
constexpr int kMostLevels = 10;
}

void GroupLevelScreen::start() {
    mission::set_time_scale(1.0);
    ish::SettingsStore& store = ish::Engine::current().store();
    // Logged ahead of the bounding, so the line shows the count as it was stored.
    ish::logf("{}{}", open_log_text(), store.get_int(count_key()));
    levelOpen = bound_count_key(store, count_key(), 1, kMostLevels);
    menus::unlock_pass(levelsContent, levelOpen, "levelsContent");
}

void GroupLevelScreen::OnBtnBack() {
    menus::report("Level_Back");
    menus::play_button_sound(*this, buttonSound);
    ish::Engine::current().scenes().load_scene(back_scene());
}

void GroupLevelScreen::choose_level(int level_index) {
    menus::play_button_sound(*this, buttonSound);
    mission::set_shown(loading, "loading", true);
    // Set before the routine starts and before the report, whose level detail has to describe the
    // new choice.
    GlobalScripts::CurrLevelIndex = level_index;
    start_routine(LoadScene());
    menus::report("Select_Level", mission::level_detail());
}

void GroupLevelScreen::OnLoading() {
    ish::Engine::current().scenes().load_scene(kGameplayScene);
    mission::set_time_scale(1.0);
}

ish::Routine GroupLevelScreen::LoadScene() {
    menus::LoadingBar bar;
    bar.scene = std::string(kGameplayScene);
    bar.slider = myslider;
    bar.slider_field = "myslider";
    bar.display = loading;
    // Not a coroutine itself: it fills in the settings and returns the routine that
    // run_loading_bar makes from them.
    return menus::run_loading_bar(std::move(bar));
}
