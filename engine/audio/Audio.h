#pragma once
// The audio system (order 20): the clip library, the voices being played and
// the backend that plays them.
//
// Backend: headless engines use the recording backend; others open the sound
// device through SDL2_mixer and fall back to recording (with one log line)
// when no device opens. set_backend() replaces it (tests, the runner).
//
// Voices are asked for during the frame (AudioSource, play_clip_at_point) and
// reach the device in end_frame, with the volume, pan and loop they have by
// then; is_playing() is true from the request on. Timing is real time: a
// voice plays for its clip's length of real seconds, looping voices until
// stopped.
//
// Listener and distance: the listener is the active object tagged
// "MainCamera" (none: every sound at full volume, centred). Sounds at a point
// and spatial sources play at full volume within `min_distance` of it and
// fall off as min_distance / distance beyond, to silence at `max_distance`;
// they pan toward the side they are on.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

class AudioSource;
class RecordingAudioBackend;

class Audio final : public EngineSystem {
public:
    explicit Audio(Engine& engine);
    ~Audio() override;

    // The audio system of the running engine.
    [[nodiscard]] static Audio& current();

    [[nodiscard]] int order() const override { return 20; }
    void end_frame(Engine& engine) override;

    // ---- Clips ------------------------------------------------------------------
    // The clip called `name` (cached), or nullptr with `error` set.
    [[nodiscard]] AudioClipPtr find_clip(std::string_view name, std::string& error);
    // The same, writing the error to the log.
    [[nodiscard]] AudioClipPtr clip(std::string_view name);
    [[nodiscard]] ClipLibrary& clips() { return clips_; }

    // ---- Playing ----------------------------------------------------------------
    // Used by AudioSource; 0 when nothing was started.
    uint64_t play_on(AudioSource& source, const AudioClipPtr& clip, PlayKind kind, float volume);
    // A clip played once at a world position.
    uint64_t play_at(const AudioClipPtr& clip, glm::vec3 position, float volume);
    // Stops one voice (recorded as a stop).
    void stop_voice(uint64_t id);
    // Stops every voice of `source` (own clip and one-shots).
    void stop_source(const AudioSource& source);
    [[nodiscard]] bool is_playing(uint64_t id) const;
    // Seconds into the voice's clip (0 when it is not playing).
    [[nodiscard]] double voice_time(uint64_t id) const;
    // Voices playing now.
    [[nodiscard]] std::size_t playing_count() const;
    // Stops everything at once.
    void stop_all();

    // ---- Backend and listener ---------------------------------------------------
    [[nodiscard]] AudioBackend& backend() { return *backend_; }
    // The recording backend when it is the one in use, else nullptr.
    [[nodiscard]] RecordingAudioBackend* recording();
    // Stops every voice and uses `backend` from now on.
    void set_backend(std::unique_ptr<AudioBackend> backend);
    // The backend an engine starts with: the recording one when `headless`,
    // else the SDL2_mixer device, falling back to recording (with one log
    // line naming the reason) when no device opens.
    [[nodiscard]] static std::unique_ptr<AudioBackend> open_backend(bool headless);

    float master_volume = 1.0f;   // 0..1, applied to every voice but music
    float music_volume = 1.0f;    // 0..1, applied instead to sources marked `music`
    float min_distance = 5.0f;    // world units
    float max_distance = 500.0f;  // world units

private:
    friend class AudioSource;
    [[nodiscard]] Voice* find(uint64_t id);
    [[nodiscard]] const Voice* find(uint64_t id) const;
    void record(AudioEvent::Kind kind, const Voice& v, float volume, glm::vec3 position = glm::vec3(0.0f));
    // Gain and pan a sound at `position` gets from the listener.
    void place(glm::vec3 position, float& gain, float& pan) const;
    void refresh(Voice& v, double now);
    // Ends a voice without recording a stop (a restart, or it ended by itself).
    void drop(uint64_t id);
    [[nodiscard]] bool ended(const Voice& v, double now) const;
    // The voice can be let go: ended, and the device has played all of it.
    [[nodiscard]] bool device_done(const Voice& v, double now) const;
    [[nodiscard]] double now() const;

    Engine& engine_;
    ClipLibrary clips_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;
    uint64_t next_id_ = 1;
};

// Plays `clip` once at a world position, at `volume` (0..1), in the running
// engine. Nothing happens for a null clip.
void play_clip_at_point(const AudioClipPtr& clip, glm::vec3 position, float volume = 1.0f);

}  // namespace ish
