#pragma once
// A button that leads to another scene: the title screen's continue button,
// the back button of the screen the robot selection's loading bar leads to.
// LoadLinkedScene plays `buttonSound` on the audio source of its own object
// (when the object has one) and loads `sceneName` synchronously, or the
// scene at build index `buildIndex` when no name is set.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <string>

class SceneLink : public ish::Component {
public:
    std::string sceneName;  // the scene to load by name; empty: by build index
    int buildIndex = 0;
    ish::AudioClipPtr buttonSound;

    void LoadLinkedScene();
};
