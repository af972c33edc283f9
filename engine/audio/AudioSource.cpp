/*
 * Lets a scene object play sounds by passing requests to the engine's Audio and remembering one
 * number, voice_, for its own clip. play() stores the voice, is_playing() and time() ask Audio
 * about it, and stop() and on_disable() end it and reset it to 0. One-shots go to Audio without
 * their voice being kept, so only stop(), which names the whole source, reaches them from here.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClipField.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace ish {

// These strings are the keys and operation names that scene files use, so renaming one breaks
// existing scenes.
ISH_REGISTER_TYPE(AudioSource) {
    t.field("clip", &AudioSource::clip);
    t.field("loop", &AudioSource::loop);
    t.field("volume", &AudioSource::volume);
    t.field("play_on_awake", &AudioSource::play_on_awake);
    t.field("spatial", &AudioSource::spatial);
    t.field("mute", &AudioSource::mute);
    t.field("music", &AudioSource::music);
    t.op("play", &AudioSource::play);
    t.op("stop", &AudioSource::stop);
}

void AudioSource::play() {
    Audio& audio = Audio::current();
    if (clip == nullptr) {
        logf("AudioSource \"{}\": play() without a clip", object().path());
        return;
    }
    if (!is_active_and_enabled()) {
        logf("AudioSource \"{}\": cannot play while the source is not active", object().path());
        return;
    }
    if (voice_ != 0) audio.drop(voice_);  // a restart, not a stop
    voice_ = audio.play_on(*this, clip, PlayKind::Play, volume);
}

void AudioSource::stop() {
    // Looks the engine up leniently, so that stopping does nothing when there is no engine or
    // audio module; voice_ is cleared in either case.
    if (Engine* e = Engine::current_or_null()) {
        if (Audio* audio = e->get<Audio>()) audio->stop_source(*this);
    }
    voice_ = 0;
}

void AudioSource::play_one_shot(const AudioClipPtr& one_shot, float volume_scale) {
    if (one_shot == nullptr) {
        logf("AudioSource \"{}\": play_one_shot() without a clip", object().path());
        return;
    }
    if (!is_active_and_enabled()) {
        logf("AudioSource \"{}\": cannot play while the source is not active", object().path());
        return;
    }
    Audio::current().play_on(*this, one_shot, PlayKind::OneShot, volume_scale);
}

bool AudioSource::is_playing() const {
    if (voice_ == 0) return false;
    Engine* e = Engine::current_or_null();
    Audio* audio = e != nullptr ? e->get<Audio>() : nullptr;
    // A nonzero voice_ is not proof that the clip still sounds, so Audio has the last word.
    return audio != nullptr && audio->is_playing(voice_);
}

double AudioSource::time() const {
    if (voice_ == 0) return 0.0;
    Engine* e = Engine::current_or_null();
    Audio* audio = e != nullptr ? e->get<Audio>() : nullptr;
    return audio != nullptr ? audio->voice_time(voice_) : 0.0;
}

void AudioSource::on_enable() {
    // Checking the clip here keeps a source without one from logging a line each time it is
    // enabled.
    if (play_on_awake && clip != nullptr) play();
}

void AudioSource::on_disable() {
    if (voice_ == 0) return;
    if (Engine* e = Engine::current_or_null()) {
        // Ends just the own voice, unlike stop(), so that one-shots play on.
        if (Audio* audio = e->get<Audio>()) audio->stop_voice(voice_);
    }
    voice_ = 0;
}

}  // namespace ish
