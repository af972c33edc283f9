#pragma once
// A component that plays sounds from its object.
//
// Scene file (defaults shown):
//   {"type": "AudioSource", "clip": "music", "loop": false, "volume": 1.0,
//    "play_on_awake": false, "spatial": false, "mute": false,
//    "music": false}
//
// A source has one clip of its own (play / stop / is_playing / time) and may
// play any number of one-shots over it (play_one_shot): a one-shot never
// interrupts the own clip or other one-shots. Changes of volume, mute and
// loop apply at once to what is playing (at the end of the frame, before the
// device hears anything, so "play, then set the volume" never blares).
// stop() ends the own clip and the source's one-shots. When the source is
// disabled, its object deactivated or destroyed, or its scene unloaded, the
// own clip stops; one-shots already playing run to their end, so a button's
// click is not cut off by the scene change it causes.
//
// Sounds play on real time: stopping the game clock (pause, dialogs) does
// not pause them. With play_on_awake the own clip starts each time the
// source is enabled. With spatial on, the volume falls with the distance to
// the listener (Audio.h), as for play_clip_at_point.
//
// Operations by name (scene bindings, delayed calls): "play", "stop".
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <cstdint>

namespace ish {

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    bool loop = false;
    float volume = 1.0f;  // 0..1
    bool play_on_awake = false;
    bool spatial = false;
    bool mute = false;
    bool music = false;  // plays at the music volume instead of the effects volume

    // Plays `clip` from its start (restarting it when it plays); nothing
    // without a clip or while the source is not active (one log line).
    void play();
    // Stops the own clip and every one-shot of this source.
    void stop();
    // Plays `one_shot` once over whatever the source plays, at volume × `volume_scale`.
    void play_one_shot(const AudioClipPtr& one_shot, float volume_scale = 1.0f);
    // The own clip is playing (one-shots do not count).
    [[nodiscard]] bool is_playing() const;
    // Seconds into the own clip (0 when it is not playing).
    [[nodiscard]] double time() const;

    void on_enable() override;
    void on_disable() override;

private:
    friend class Audio;
    uint64_t voice_ = 0;  // the own clip's voice, 0 when none
};

}  // namespace ish
