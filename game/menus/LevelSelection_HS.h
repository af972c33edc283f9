#pragma once
// The mission-group screen ("LevelSelection"): one button per mission group,
// of which the first "LevelOpen" are unlocked. "LevelOpen" is bounded to 1..2
// when the component wakes, so a 3 written by a win is read back as 2 and no
// stored value opens a third group here. A group button passes the scene
// name of its group's level screen to ChangeScene.
//
// Every frame: the back key (released this frame) plays the button sound and,
// on Android only, returns to the previous scene in build order; then the
// unlock pass runs over `levelsContent` with `levelOpen`.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <string>
#include <vector>

class LevelSelection_HS : public ish::Component {
public:
    ish::AudioClipPtr buttonSound;
    ish::Ref<ish::SceneObject> bg;      // background, hidden by OnLoading
    ish::Ref<ish::SceneObject> scroll;  // the scrolling list, hidden by OnLoading
    ish::Ref<ish::SceneObject> btns;    // the button group, hidden by OnLoading
    std::vector<ish::Ref<ish::SceneObject>> levelsContent;  // group buttons in group order
    int levelOpen = 0;                  // the bounded "LevelOpen"
    // The scene name last passed to ChangeScene (class-wide).
    static std::string levelLoaded;

    void awake() override;
    void update() override;

    // Back button: the previous scene in build order (the robot selection).
    void OnBtnBack();
    // A group button: loads the group's level screen by name.
    void ChangeScene(std::string sceneName);
    // Hides the background, the list and the buttons.
    void OnLoading();
};
