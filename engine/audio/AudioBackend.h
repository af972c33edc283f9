#pragma once
// What the audio system asks of a sound device. Two backends exist: the
// recording one (headless runs and tests: nothing is heard, every request is
// recorded) and the SDL2_mixer one (a real device).
//
// The audio system owns the voices (one sound being played) and their timing;
// a backend starts, adjusts and stops them on its device. Every call comes
// from the main thread.
#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <limits>
#include <string>

namespace ish {

class Component;

enum class PlayKind {
    Play,     // a source's own clip (AudioSource::play)
    OneShot,  // a clip played over a source (AudioSource::play_one_shot)
    AtPoint,  // a clip played once at a world position (play_clip_at_point)
};

struct Voice {
    uint64_t id = 0;
    AudioClipPtr clip;
    PlayKind kind = PlayKind::Play;
    Ref<Component> source;    // the AudioSource (empty for AtPoint)
    float scale = 1.0f;       // the one-shot's volume scale, or the volume asked for at a point
    glm::vec3 position{0.0f}; // AtPoint: where it plays (world)
    float gain = 1.0f;        // 0..1, everything applied (volumes, distance, master)
    float pan = 0.0f;         // -1 left .. 1 right
    bool loop = false;
    double started = 0.0;     // real seconds (engine clock) when play was asked for
    double ends = std::numeric_limits<double>::infinity();  // real seconds; infinity while looping
    bool on_device = false;   // handed to the backend (at the end of the frame it was asked for)
    int channel = -1;         // the backend's own slot
};

// One request as the recording backend keeps it.
struct AudioEvent {
    enum class Kind { Play, OneShot, AtPoint, Stop };
    Kind kind = Kind::Play;
    std::string clip;       // the clip's name
    std::string source;     // path of the source's object ("" at a point)
    uint64_t frame = 0;     // engine frame number when it was asked for
    double game_time = 0.0;
    double real_time = 0.0;
    float volume = 1.0f;    // the volume asked for (source volume × one-shot scale)
    bool loop = false;
    glm::vec3 position{0.0f};  // AtPoint only
    uint64_t voice = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    [[nodiscard]] virtual const char* name() const = 0;
    // Every request, when it is made (before the voice reaches the device).
    virtual void requested(const AudioEvent&) {}
    // Starts `v` on the device (looping when v.loop). False when the device
    // cannot play it; the voice then ends.
    virtual bool start(Voice& v) = 0;
    virtual void stop(Voice& v) = 0;
    // v.gain or v.pan changed (or v.loop; a device that loops by itself
    // learns of a new loop when it reaches the end, see Audio::end_frame).
    virtual void set_gain(Voice& v) = 0;
    // v.loop was switched off while the voice plays: the device ends it after
    // `remaining` seconds (the rest of the current pass).
    virtual void end_loop(Voice& v, double remaining) = 0;
    // The device is done with `v` (or lost it).
    [[nodiscard]] virtual bool finished(const Voice& v, double real_now) const = 0;
};

}  // namespace ish
