#pragma once
// Music for the menus, one loop that carries on from screen to screen: every
// menu scene carries a MenuMusic naming its clip; the first one enabled
// starts the clip on a music source of a kept object ("MenuMusicPlayer"),
// and the next menu scenes let it play on (a scene naming another clip
// changes it). A scene with music of its own (a level) carries a MenuMusic
// with no clip: the menu music stops the moment it loads, and its player
// goes. Once any other scene without a MenuMusic has loaded, the player fades
// the music out over `fade_seconds` of real time and goes. The source is a
// music source, so the player's music volume applies to it.
//
// Scene file (defaults shown): {"type": "MenuMusic", "clip": null, "volume": 0.7, "fade_seconds": 1.0}
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

class MenuMusic : public ish::Component {
public:
    ish::AudioClipPtr clip;
    float volume = 0.7f;
    float fade_seconds = 1.0f;

    void on_enable() override;

    // The name of the kept object that plays the music.
    static constexpr const char* kPlayerName = "MenuMusicPlayer";
};

// On the kept object: plays the loop and fades it out once the menus are left.
class MenuMusicPlayer : public ish::Component {
public:
    void update() override;

private:
    friend class MenuMusic;
    int heard_in_load_ = -1;  // the scene load whose MenuMusic asked for the music
    float volume_ = 0.0f;
    float fade_seconds_ = 1.0f;
};
