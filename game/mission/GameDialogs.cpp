/*
 * Runs the in-level dialogs: a handler shows its panel, hides the controls and usually stops the
 * engine clock, while update keeps the play clock and turns the back key into a pause. Two static
 * flags tie this to other components: startmission::again keeps update from opening a pause over a
 * dialog, and TimeController::isGamePaused halts the mission countdown. Btn_Resume clears both. A
 * win sets diaCalled; from then on Dia_Success saves nothing more and Dia_Failed opens nothing.
 * Saved progress goes through apply_progression into the settings store.
 */
#include "game/mission/GameDialogs.h"

#include "engine/audio/AudioClipField.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/mission/GlobalScripts.h"
#include "game/mission/SceneAccess.h"
#include "game/mission/TimeController.h"
#include "game/mission/startmission.h"
#include "game/services/CustomAnalytics.h"
#include "game/services/VantiroAds.h"

#include <string>

ISH_REGISTER_TYPE(GameDialogs) {
    t.field("DirectionPanal", &GameDialogs::DirectionPanal);
    t.field("DialogMission", &GameDialogs::DialogMission);
    t.field("success", &GameDialogs::success);
    t.field("DiagetHealth", &GameDialogs::DiagetHealth);
    t.field("GetMoreNitros", &GameDialogs::GetMoreNitros);
    t.field("failed", &GameDialogs::failed);
    t.field("timesup", &GameDialogs::timesup);
    t.field("gameover", &GameDialogs::gameover);
    t.field("paused", &GameDialogs::paused);
    t.field("timebg", &GameDialogs::timebg);
    t.field("GameControls", &GameDialogs::GameControls);
    t.field("rcccanvas", &GameDialogs::rcccanvas);
    t.field("btn_Paused", &GameDialogs::btn_Paused);
    t.field("buttonSound", &GameDialogs::buttonSound);
    t.field("finalTime", &GameDialogs::finalTime);
    t.field("zoomSprite", &GameDialogs::zoomSprite);
    t.op("ClearUI", &GameDialogs::ClearUI);
    t.op("ShowUI", &GameDialogs::ShowUI);
    t.op("PlayGame", &GameDialogs::PlayGame);
    t.op("ShowAdd", &GameDialogs::ShowAdd);
    t.op("Dia_Success", &GameDialogs::Dia_Success);
    t.op("Dia_Failed", &GameDialogs::Dia_Failed);
    t.op("Dia_TimesUp", &GameDialogs::Dia_TimesUp);
    t.op("Dia_GameOver", &GameDialogs::Dia_GameOver);
    t.op("Dia_Paused", &GameDialogs::Dia_Paused);
    t.op("GameResume", &GameDialogs::GameResume);
    t.op("cross", &GameDialogs::cross);
    t.op("Nitrocross", &GameDialogs::Nitrocross);
    t.op("Btn_Main", &GameDialogs::Btn_Main);
    t.op("Btn_Restart", &GameDialogs::Btn_Restart);
    t.op("Btn_Next", &GameDialogs::Btn_Next);
    t.op("Btn_Resume", &GameDialogs::Btn_Resume);
}

namespace {

ish::Engine& engine() { return ish::Engine::current(); }

// Raises a count key from `from` to `to`: stores `to` only when the key holds
// exactly `from`.
void raise(ish::SettingsStore& store, std::string_view key, int from, int to) {
    // The exact match makes a replay harmless: with `from` 3 and `to` 4, a stored 3 becomes 4,
    // while a 2 or a 6 stays.
    if (store.get_int(key) == from) store.set_int(key, to);
}

}  // namespace

void GameDialogs::start() {
    // Btn_Main and Btn_Next load a scene without touching the time scale, so after a dialog this
    // scene could otherwise begin with its clock stopped.
    mission::set_time_scale(1.0);
    diaCalled = false;
}

void GameDialogs::on_enable() { request_banner(); }

void GameDialogs::update() {
    // Play clock: game time only, so it stands still during the briefing hold,
    // the pause panel and after a result dialog.
    ish::Engine& e = engine();
    if (e.clock.time_scale != 0.0) {
        mtime += static_cast<float>(e.clock.delta);
        // The cast drops the fraction: 59.9 seconds of play reads as 59.
        timeGame = static_cast<int>(mtime);
        // finalTime has to be assigned: set_text throws on an unset reference, which would end
        // update before the back key is read.
        mission::set_text(finalTime, "finalTime", "Time recorded: " + std::to_string(timeGame) + " Sec");
    }
    // Back key: always the button sound; a pause only while no dialog holds the game.
    if (ish::Input::current().key_down("escape")) {
        play_button_sound();
        if (!startmission::again) {
            // Dia_Paused leaves this flag to its callers, so it is set here, as
            // TimeController::Pasue also does.
            TimeController::isGamePaused = true;
            mission::set_shown(btn_Paused, "btn_Paused", false);
            Dia_Paused(true);
            mission::set_time_scale(0.0);
            startmission::again = true;
            mission::set_shown(GameControls, "GameControls", false);
        }
    }
}

void GameDialogs::play_button_sound() {
    require_component<ish::AudioSource>().play_one_shot(buttonSound);
}

void GameDialogs::request_banner() {
    if (VantiroAds* ads = VantiroAds::Instance()) {
        ads->SceneIndex = 3;
        ads->HideBanner();
        ads->ShowSmartBanner();
    }
}

void GameDialogs::ClearUI() {
    mission::set_shown(GameControls, "GameControls", false);
    mission::set_shown(btn_Paused, "btn_Paused", false);
    mission::set_shown(timebg, "timebg", false);
    mission::set_shown(rcccanvas, "rcccanvas", false);
}

// Not the exact reverse of ClearUI: rcccanvas stays as it is, and so do the clock and both flags.
void GameDialogs::ShowUI() {
    mission::set_shown(btn_Paused, "btn_Paused", true);
    mission::set_shown(timebg, "timebg", true);
    mission::set_shown(GameControls, "GameControls", true);
}

void GameDialogs::PlayGame() {
    mission::set_shown(DirectionPanal, "DirectionPanal", false);
    mission::set_shown(DialogMission, "DialogMission", true);
}

void GameDialogs::ShowAdd() { mission::set_shown(btn_Paused, "btn_Paused", false); }

void GameDialogs::Dia_Success() {
    ish::SettingsStore& store = engine().store();
    const int k = GlobalScripts::CurrLevelIndex;
    ish::log("misionsucess");
    ish::log("Tank2" + std::to_string(store.get_int("Tank2")));
    ish::log("CurrLevelIndex" + std::to_string(k));
    // Comes ahead of the guard, so a repeated call is still reported although it opens and saves
    // nothing.
    CustomAnalytics::logLevelStarted("GP_Success", mission::level_detail());
    if (diaCalled) return;
    startmission::again = true;
    // Set before the first scene reference that could throw; until start clears it, a later call
    // stops at the guard and cannot apply the progression twice.
    diaCalled = true;
    ClearUI();
    TimeController::isGamePaused = true;
    mission::set_shown(success, "success", true);
    apply_progression(store, k);
    mission::set_shown(timebg, "timebg", false);
    mission::set_shown(btn_Paused, "btn_Paused", false);
    mission::set_shown(GameControls, "GameControls", false);
    ish::log(std::to_string(store.get_int("Cash")));
    mission::set_time_scale(0.0);
}

void GameDialogs::apply_progression(ish::SettingsStore& store, int k) {
    // A win at k = 3 turns a Tank1 of 4 into 5.
    if (0 <= k && k <= 9) raise(store, "Tank1", k + 1, k + 2);
    ish::log("levelopen" + std::to_string(store.get_int("LevelOpen")));
    if (k == 8) {
        // Tests the value left by the raise above: a 9 has already become 10, and an 8, which the
        // raise skipped, is lifted to 10 here. A 7 or less stays.
        if (store.get_int("Tank1") >= 8) store.set_int("Tank1", 10);
        ish::log("levelopenbefore" + std::to_string(store.get_int("LevelOpen")));
        // Acts as a floor: 0 or 1 becomes 2, while the 3 stored by a win at k = 9 is kept.
        if (store.get_int("LevelOpen") <= 2) store.set_int("LevelOpen", 2);
    }
    ish::log("levelopenafter" + std::to_string(store.get_int("LevelOpen")));
    if (5 <= k && k <= 9) {
        ish::log("inCurrLevelIndex" + std::to_string(k));
        // These indices count on both keys: a win at k = 6 moves Tank1 from 7 to 8 and Tank2 from
        // 2 to 3.
        raise(store, "Tank2", k - 4, k - 3);
    }
    if (k == 9) {
        // Runs after the raise, which turns a 5 into 6; a 4 is lifted to 6 here as well, and a 3
        // or less stays.
        if (store.get_int("Tank2") >= 4) store.set_int("Tank2", 6);
        // A LevelOpen of 1 goes straight to 3, without needing the win at k = 8 first; 4 or more
        // is kept.
        if (store.get_int("LevelOpen") <= 3) store.set_int("LevelOpen", 3);
    }
}

void GameDialogs::Dia_Failed() {
    ish::log("misionfail");
    // Reads the guard without setting it, and returns before the report, so a failure after a win
    // sends no "GP_Fail".
    if (diaCalled) return;
    CustomAnalytics::logLevelStarted("GP_Fail", mission::level_detail());
    TimeController::isGamePaused = true;
    mission::set_shown(timebg, "timebg", false);
    mission::set_shown(GameControls, "GameControls", false);
    mission::set_shown(failed, "failed", true);
    mission::set_shown(btn_Paused, "btn_Paused", false);
    startmission::again = true;
    mission::set_time_scale(0.0);
}

// Does not look at diaCalled. TimeController::update calls this once its remaining time is below
// zero and then sets isTimeOver, which keeps later frames from opening it again.
void GameDialogs::Dia_TimesUp() {
    CustomAnalytics::logLevelStarted("GP_TimesUP", mission::level_detail());
    stop_all_routines();
    startmission::again = true;
    TimeController::isGamePaused = true;
    mission::set_time_scale(0.0);
    mission::set_shown(timesup, "timesup", true);
    mission::set_shown(GameControls, "GameControls", false);
    mission::set_shown(timebg, "timebg", false);
    mission::set_shown(btn_Paused, "btn_Paused", false);
    ClearUI();
}

void GameDialogs::Dia_GameOver() {
    startmission::again = true;
    // Halts the mission countdown only. The time scale is not changed here, so if the clock was
    // running, update goes on adding to mtime behind the dialog.
    TimeController::isGamePaused = true;
    mission::set_shown(gameover, "gameover", true);
    ClearUI();
}

// Both directions stop the clock, set startmission::again and hide the timer. Closing with a =
// false therefore does not resume play by itself: the caller has to undo these afterwards, as
// Btn_Resume does.
void GameDialogs::Dia_Paused(bool a) {
    play_button_sound();
    CustomAnalytics::logLevelStarted("GP_Pause", mission::level_detail());
    startmission::again = true;
    mission::set_shown(timebg, "timebg", false);
    mission::set_time_scale(0.0);
    mission::set_shown(paused, "paused", a);
    mission::set_shown(rcccanvas, "rcccanvas", false);
    if (a) ClearUI();
}

// Serves both the health and the nitro dialog by hiding the two panels, so both references must be
// assigned. The time scale, startmission::again and isGamePaused keep their values.
void GameDialogs::GameResume() {
    play_button_sound();
    mission::set_shown(GetMoreNitros, "GetMoreNitros", false);
    mission::set_shown(btn_Paused, "btn_Paused", true);
    mission::set_shown(DiagetHealth, "DiagetHealth", false);
    mission::set_shown(timebg, "timebg", true);
    ShowUI();
    mission::set_shown(GameControls, "GameControls", true);
    // The zoom control is optional, as it is for the timer's pause.
    if (ish::SceneObject* zoom = zoomSprite.get()) zoom->set_active(true);
}

void GameDialogs::cross() {
    play_button_sound();
    // Hidden here because Dia_Failed does not touch this panel.
    mission::set_shown(DiagetHealth, "DiagetHealth", false);
    Dia_Failed();
}

void GameDialogs::Nitrocross() {
    play_button_sound();
    mission::set_shown(GetMoreNitros, "GetMoreNitros", false);
    GameResume();
}

void GameDialogs::Btn_Main() {
    play_button_sound();
    engine().scenes().load_scene(2);
}

void GameDialogs::Btn_Restart() {
    play_button_sound();
    // The failure, success and time's-up dialogs leave the scale at 0, so it is put back before
    // the reload.
    mission::set_time_scale(1.0);
    ish::SceneManager& scenes = engine().scenes();
    // A scene outside the build order (a test scene) has no index: it is
    // reloaded by its name instead.
    if (scenes.current_index() >= 0) scenes.load_scene(scenes.current_index());
    else scenes.load_scene(scenes.current_name());
}

void GameDialogs::Btn_Next() {
    play_button_sound();
    engine().scenes().load_scene("PlayerSelection");
}

void GameDialogs::Btn_Resume() {
    play_button_sound();
    // Has to come first: besides hiding the panel it sets the scale to 0 and startmission::again
    // to true, which the lines below reverse. Called last, it would leave the game stopped.
    Dia_Paused(false);
    mission::set_shown(btn_Paused, "btn_Paused", true);
    TimeController::isGamePaused = false;
    mission::set_time_scale(1.0);
    startmission::again = false;
    ShowUI();
    mission::on_tagged<ish::AudioSource>("MainCamera").play();
    request_banner();
}
