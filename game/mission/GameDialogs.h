#pragma once
// The in-level dialogs of a gameplay scene, on "Main Camera" (tag
// "MainCamera") beside the TimeController and the music source: success,
// failure, time's up, game over, the pause panel, the get-health and
// more-nitro dialogs. It also shows and hides the in-level controls for the
// rest of the game (ShowUI / ClearUI), handles the device's back key, keeps
// the play clock and asks for the gameplay banner when enabled.
//
// Opening a result dialog stops the game clock (time scale 0), hides the
// in-level controls and reports an analytics event whose detail is the level
// index; the success dialog also saves progress by the progression rule.
// Every dialog button, and the back key, plays `buttonSound` once on the
// audio source of this object, over whatever it plays.
//
// Process-wide flags it writes: the dialog-open flag (startmission::again)
// and the pause flag (TimeController::isGamePaused).
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace ish {
class SettingsStore;
}

class GameDialogs : public ish::Component {
public:
    ish::Ref<ish::SceneObject> DirectionPanal;  // direction panel shown before the mission dialog
    ish::Ref<ish::SceneObject> DialogMission;   // mission dialog
    ish::Ref<ish::SceneObject> success;         // success dialog
    ish::Ref<ish::SceneObject> DiagetHealth;    // get-health dialog
    ish::Ref<ish::SceneObject> GetMoreNitros;   // more-nitro dialog
    ish::Ref<ish::SceneObject> failed;          // failure dialog
    ish::Ref<ish::SceneObject> timesup;         // time's-up dialog
    ish::Ref<ish::SceneObject> gameover;        // game-over dialog
    ish::Ref<ish::SceneObject> paused;          // pause panel
    ish::Ref<ish::SceneObject> timebg;          // timer background (holds the timer text)
    ish::Ref<ish::SceneObject> GameControls;    // in-level controls
    ish::Ref<ish::SceneObject> rcccanvas;       // control canvas of the ground vehicle
    ish::Ref<ish::SceneObject> btn_Paused;      // pause button
    ish::AudioClipPtr buttonSound;              // every dialog button and the back key
    ish::Ref<ish::Text> finalTime;              // play clock text
    ish::Ref<ish::SceneObject> zoomSprite;      // zoom control, shown again by GameResume; may be unset

    // Hides GameControls, btn_Paused, timebg and rcccanvas.
    void ClearUI();
    // Shows btn_Paused, timebg and GameControls.
    void ShowUI();
    // Direction panel button: hides DirectionPanal, shows DialogMission.
    void PlayGame();
    // Failure and time's-up dialogs: hides btn_Paused.
    void ShowAdd();
    // Success: logs, reports "GP_Success"; the first time in this scene also
    // saves progress by the progression rule and opens the success dialog.
    void Dia_Success();
    // Failure: opens the failure dialog unless the level was already won.
    void Dia_Failed();
    // Time's up: opens the time's-up dialog (whatever happened before).
    void Dia_TimesUp();
    // Game over: opens the game-over dialog; the game clock stays as it is.
    void Dia_GameOver();
    // Pause panel: reports "GP_Pause", stops the clock and shows (a) or hides
    // (!a) the pause panel.
    void Dia_Paused(bool a);
    // Closes the get-health and more-nitro dialogs and brings the controls back.
    void GameResume();
    // Get-health dialog's close button: closes it and fails the mission.
    void cross();
    // More-nitro dialog's close button: closes it and returns to play.
    void Nitrocross();
    // Home: loads build index 2. The game clock stays as it was.
    void Btn_Main();
    // Restart: runs the clock and reloads the current scene by its build index
    // (same level index).
    void Btn_Restart();
    // Next: loads "PlayerSelection". The game clock stays as it was.
    void Btn_Next();
    // Pause panel's resume button.
    void Btn_Resume();

    // Seconds of game time played in this scene (the play clock).
    [[nodiscard]] float play_clock() const { return mtime; }
    // True once the success dialog has been opened in this scene.
    [[nodiscard]] bool won() const { return diaCalled; }
    // True while the pause panel is up (shown and not yet resumed).
    [[nodiscard]] bool pause_panel_up() const {
        const ish::SceneObject* panel = paused.get();
        return panel != nullptr && panel->active_self();
    }

    // The progression rule for a win at level index `k`: opens further levels
    // ("Tank1", "Tank2") and mission groups ("LevelOpen") in `store`, writing
    // its diagnostic lines. A count is raised only when it equals the value the
    // won level implies, so replaying an earlier level never raises it.
    static void apply_progression(ish::SettingsStore& store, int k);

    void start() override;
    void on_enable() override;
    // Play clock, then the back key.
    void update() override;

private:
    // Plays buttonSound once on this object's audio source.
    void play_button_sound();
    // Sets SceneIndex 3 on the advert facade, hides the banner and shows the
    // standard one, when a facade exists.
    static void request_banner();

    bool diaCalled = false;  // result-dialog guard: the success dialog was opened in this scene
    float mtime = 0.0f;      // play clock, seconds of game time since the start
    int timeGame = 0;        // whole seconds of the play clock
};
