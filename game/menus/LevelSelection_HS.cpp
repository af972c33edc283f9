/*
 * Runs the mission selection screen: awake bounds the saved count of open levels, and update
 * handles the back key and applies the locks. Choosing a scene keeps its name in a static member
 * before loading, so the name outlasts this component.
 */
#include "game/menus/LevelSelection_HS.h"

#include "engine/audio/AudioClipField.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/menus/MenuSupport.h"
#include "game/mission/GlobalScripts.h"

std::string LevelSelection_HS::levelLoaded;

ISH_REGISTER_TYPE(LevelSelection_HS) {
    t.field("buttonSound", &LevelSelection_HS::buttonSound);
    t.field("bg", &LevelSelection_HS::bg);
    t.field("scroll", &LevelSelection_HS::scroll);
    t.field("btns", &LevelSelection_HS::btns);
    t.field("levelsContent", &LevelSelection_HS::levelsContent);
    t.field("levelOpen", &LevelSelection_HS::levelOpen);
    t.op("OnBtnBack", &LevelSelection_HS::OnBtnBack);
    t.op("ChangeScene", &LevelSelection_HS::ChangeScene);
    t.op("OnLoading", &LevelSelection_HS::OnLoading);
}

void LevelSelection_HS::awake() {
    ish::SettingsStore& store = ish::Engine::current().store();
    // Read before the bounding, so the log can show the stored value beside the bounded one, such
    // as 0 and 1.
    const int first = store.get_int("LevelOpen");
    levelOpen = bound_count_key(store, "LevelOpen", 1, 2);
    ish::logf("Levlssss{} {}", first, levelOpen);
}

void LevelSelection_HS::update() {
    if (menus::back_key_released()) {
        menus::play_button_sound(*this, buttonSound);
        // The sound plays on any platform, but only Android goes back a scene.
        if (menus::running_on_android()) menus::load_relative(-1);
    }
    // Repeated every frame, so a later change of levelOpen reaches the buttons without a further
    // call.
    menus::unlock_pass(levelsContent, levelOpen, "levelsContent");
}

void LevelSelection_HS::OnBtnBack() {
    menus::report("Mission_Back");
    menus::play_button_sound(*this, buttonSound);
    menus::load_relative(-1);
}

void LevelSelection_HS::ChangeScene(std::string sceneName) {
    menus::play_button_sound(*this, buttonSound);
    menus::report(sceneName);
    levelLoaded = sceneName;
    ish::Engine::current().scenes().load_scene(sceneName);
}

void LevelSelection_HS::OnLoading() {
    // Only hides the three parts; the scene load itself is done in ChangeScene.
    mission::set_shown(bg, "bg", false);
    mission::set_shown(scroll, "scroll", false);
    mission::set_shown(btns, "btns", false);
}
