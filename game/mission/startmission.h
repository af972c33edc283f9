#pragma once
// The mission start, on "Controls" beside an audio source for its button
// sound (not on the dialog it hides, so that its routine outlives the
// dialog). The mission dialog's StartButton calls StartMission: the dialog
// closes, the mission timer starts, the follow camera goes behind the robot,
// the in-level controls appear, and from the frame after, the back key may
// pause the game.
//
// It declares the dialog-open flag `again`, the process-wide switch the back
// key reads: true while a dialog, the pause panel or the mission dialog holds
// the game. A scene load does not change it.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

class startmission : public ish::Component {
public:
    ish::Ref<ish::SceneObject> maincam;         // camera anchor behind the robot, the camera's target in play
    ish::Ref<ish::SceneObject> missionDialoge;  // the mission dialog with the start button
    // Dialog-open flag: true at process start; false once a mission has started
    // and again after a resume; true after a pause or any result dialog.
    static bool again;
    ish::AudioClipPtr btnsound;                 // sound of the start button

    // The start button: hands the level over to the player.
    void StartMission();

private:
    // Waits one frame, then enables the timer again and clears `again`.
    ish::Routine mission_routine();
};
