#pragma once
// The controller of a gameplay scene, on the object named "Controls" (tag
// "controls"). One per gameplay scene. One class in two files:
//
// Level half (RoboTransformControlerLevel.cpp): when the scene starts it
// reads the level index (GlobalScripts::CurrLevelIndex) and sets the level up
// — that level's content, target group and start marker, the target count,
// the briefing and the captions — then holds the game clock at 0 for a
// 5-second real-time briefing. During play it keeps the target counter from
// passing the target count and, when a completion check runs (scheduled 6 s
// of game time after each shot), opens the success dialog once the count is
// reached and writes the completion message. It also shows the form-lock
// covers (`Show1`, `Show2`) and their hints (`locktext`, `ShowText1`,
// `TextSnake`) and hides the ground vehicle's control panel
// (`offplayerrcccanvas`).
//
// Form half (RoboTransformControler.cpp, which also registers the type):
// which form the player drives, the timed transformations between forms,
// flight, and the fire buttons; that file describes them in full.
//
// The start must run after GameDialogs' start in the same frame (the scene
// puts "Main Camera" before "Controls"): GameDialogs sets the clock running,
// and the briefing hold stops it.
#include "engine/core/Component.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "kits/touch/VirtualJoystick.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

class RoboTransformControler : public ish::Component, public ish::JoystickTargetSource {
public:
    // ---- Level half: editor fields ------------------------------------------
    ish::Ref<ish::SceneObject> missionStatement;        // briefing panel, shown during the hold
    std::vector<ish::Ref<ish::SceneObject>> players;    // the forms; [0] is the robot
    std::vector<ish::Ref<ish::SceneObject>> flyuibtns;  // flight buttons; [1] is hidden at start
    ish::Ref<ish::SceneObject> p_joystick;              // shown when the briefing hold ends
    std::vector<ish::Ref<ish::SceneObject>> Levels;     // level contents, level indices 0..7
    std::vector<ish::Ref<ish::SceneObject>> Playerpos;  // start markers, level indices 0..7
    std::vector<ish::Ref<ish::SceneObject>> targets;    // target groups 0..4
    ish::Ref<ish::Text> statement;                      // briefing text
    ish::Ref<ish::Text> completed;                      // completion message, written after success
    ish::Ref<ish::Text> TotalCarstext;                  // progress: destroyed "/" target count
    ish::Ref<ish::Text> leveltext;                      // level caption
    ish::Ref<ish::Text> totalstatementtext;             // counter caption
    // Levels a scene authors for the indices the set-up table has no row for
    // (a mission group's own city): entry i is level index
    // groupFirstLevel + i. A level with an entry in groupTargetCounts gets
    // that target count, shows groupLevels[i] when given and starts the
    // current form on groupPlayerpos[i] when given; its briefing stays the
    // scene's. Empty (the default): such levels are set up as before, with
    // a target count of 0.
    int groupFirstLevel = 10;
    std::vector<int> groupTargetCounts;
    std::vector<ish::Ref<ish::SceneObject>> groupLevels;
    std::vector<ish::Ref<ish::SceneObject>> groupPlayerpos;

    // ---- Fields the level half shares with the form half ----------------------
    std::vector<ish::Ref<ish::SceneObject>> playercanvas;  // vehicle panels: [0] ground form, [1] bike
    ish::Ref<ish::Text> lockText;                          // lock hint of the form-lock covers
    ish::Ref<ish::SceneObject> Snakebtn;                   // cover over the ground-form button
    ish::Ref<ish::SceneObject> Carbtn;                     // cover over the bike button

    // ---- Process-wide state ----------------------------------------------------
    // True while the player flies; false when a level starts.
    static bool flymode;
    // Targets destroyed in this level: 0 when a level starts, raised by one per
    // destroyed counted target, held at the target count by the frame clamp.
    static int carshitcount;

    // ---- Level half: operations ------------------------------------------------
    // Level set-up by the level index (see the table in the .cpp).
    void levelselection();
    // The scene's own set-up of a level index the table has no row for.
    void group_level_setup(int level);
    // Counter caption, level caption and progress text.
    void settext();
    // Completion check: rewrites the progress text; when the count is reached,
    // opens the success dialog and writes the completion message.
    void updatecarhittext();
    // Briefing hold: shows the briefing, stops the game clock for 5 real
    // seconds, then runs the clock, shows the joystick, reports the level start
    // and asks for the gameplay banner.
    ish::Routine MissionStatement();

    // ---- Level half: form-lock covers and hints -----------------------------------
    // Shows the ground-form cover `Snakebtn` at level index 0.
    void Show1();
    // Shows the bike cover `Carbtn` at level indices up to 1.
    void Show2();
    // Hides the ground vehicle's control panel, playercanvas[0].
    void offplayerrcccanvas();
    // A press on a lock cover: "leopard" or "bike" shows when that form opens,
    // for 2 seconds of game time. Other names do nothing.
    void locktext(std::string setobj);
    // Hides the lock hint.
    void ShowText1();
    // Runs ShowText1 by name at once.
    void TextSnake();
    // The current form (the robot when the level starts).
    [[nodiscard]] ish::Ref<ish::SceneObject> getcurrent_objplayer() const { return current_obj; }

    // The level's target count (0 until the set-up gives one).
    [[nodiscard]] int target_count() const { return totalcarhit; }

    // ---- Form half: forms, transformations, flight, fire --------------------------
    // RoboTransformControler.cpp says what each one does.
    ish::Ref<ish::SceneObject> Animrobot;                      // transformation model (Tranformationplayer)
    ish::Ref<ish::SceneObject> Mapplayer;                      // carries the minimap controller
    ish::Ref<ish::SceneObject> UnlockHeliplane_text;           // shown when an air form is asked for too early
    std::vector<ish::Ref<ish::SceneObject>> playercams;        // camera targets: [0] robot, [1] close view
    std::vector<ish::Ref<ish::SceneObject>> transformeffects;  // transformation effects
    std::vector<ish::Ref<ish::SceneObject>> camCobra;          // [0] camera target of the ground form
    ish::Ref<ish::AudioSource> audio;                          // plays the transformation sound
    ish::AudioClipPtr transformsound;

    void start_transformationto_Obj(std::string setobj);
    void transform_robotoobj(std::string setobj);
    void transform_objto_obj(std::string setobj);
    ish::Routine starttransformation(std::string setobj);
    ish::Routine starttransformation2(std::string setobj);
    void playtransformsound();
    void off_heliplanetext();
    void onflymode(bool flybool);
    void off_playeruptranslate();
    void off_playertranslate();
    void off_alltranslate();
    // The flight tilt of the current form by the joystick's stick (none while
    // on the ground or when there is no current form).
    void flight_tilt();
    // The rocket button: fires the current form's rocket launcher.
    void onfire();
    // The weapon launchers' after-shot hook: schedules the completion check.
    void onfirewithweaponsystem();
    // The main joystick moves the current form.
    [[nodiscard]] ish::Ref<ish::SceneObject> joystick_target() const override { return current_obj; }

    void start() override;
    // The flight tilt of the current form, then the counter clamp.
    void update() override;

protected:
    ish::Ref<ish::SceneObject> current_obj;  // the current form
    int totalcarhit = 0;                     // target count of the level
    glm::vec3 resetpositon{0.0f};            // world position of the form being replaced
    glm::vec3 resetrotation{0.0f};           // its world Euler angles, degrees
};
