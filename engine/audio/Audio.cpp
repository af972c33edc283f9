/*
 * Keeps a list of voices on the engine's real-time clock and feeds them to a replaceable sound
 * backend. A play call only queues a voice and reports the request; end_frame later recomputes
 * gain, pan and loop, starts queued voices on the device and removes finished ones. Voices are
 * named outside by id, since their places in the vector shift as others come and go. Two ideas of
 * "over" coexist: ended() answers callers by the clock, while device_done() decides when a voice
 * may be removed.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ish {

ISH_REGISTER_SYSTEM(Audio);

namespace {
// A voice with ends = 1.5 already counts as ended at 1.4999995, so a rounded-down sum does not
// keep it alive for another frame.
constexpr double kSlack = 1e-6;  // seconds: frame sums in floating point
}  // namespace

Audio::Audio(Engine& engine)
    : engine_(engine), clips_(engine.config().asset_dir / "sounds"), backend_(open_backend(engine.config().headless)) {}

std::unique_ptr<AudioBackend> Audio::open_backend(bool headless) {
    if (!headless) {
        std::string error;
        if (auto mixer = MixerAudioBackend::open(error)) return mixer;
        logf("audio: {}; sounds are recorded, not heard", error);
    }
    return std::make_unique<RecordingAudioBackend>();
}

// The body runs before the members are destroyed, so the backend still exists when its voices are
// stopped.
Audio::~Audio() { stop_all(); }

Audio& Audio::current() {
    Audio* audio = Engine::current().get<Audio>();
    if (audio == nullptr) throw std::logic_error("the audio module is not part of this program");
    return *audio;
}

double Audio::now() const { return engine_.clock.real_time; }

// ---- Clips ---------------------------------------------------------------------

AudioClipPtr Audio::find_clip(std::string_view name, std::string& error) {
    AudioClipPtr c = clips_.find(name, error);
    // With a device the samples are made while the scene loads, so that the
    // first time a long sound plays does not stall a frame; without one they
    // are made only if something asks for them.
    if (c != nullptr && !c->samples_made() && recording() == nullptr) (void)c->samples();
    return c;
}

AudioClipPtr Audio::clip(std::string_view name) {
    std::string error;
    AudioClipPtr c = find_clip(name, error);
    if (c == nullptr) logf("audio: {}", error);
    return c;
}

// ---- Voices --------------------------------------------------------------------

Voice* Audio::find(uint64_t id) {
    // Ids start at 1, so 0 matches no voice. The returned pointer holds only until voices_ next
    // grows or shrinks.
    for (Voice& v : voices_) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

const Voice* Audio::find(uint64_t id) const {
    for (const Voice& v : voices_) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

void Audio::record(AudioEvent::Kind kind, const Voice& v, float volume, glm::vec3 position) {
    AudioEvent e;
    e.kind = kind;
    e.clip = v.clip != nullptr ? v.clip->name() : std::string();
    // The source may be gone while its one-shot still plays; the event's path then stays empty.
    if (const Component* src = v.source.get()) e.source = src->object().path();
    e.frame = engine_.frame();
    e.game_time = engine_.clock.time;
    e.real_time = engine_.clock.real_time;
    e.volume = volume;
    e.loop = v.loop;
    e.position = position;
    e.voice = v.id;
    backend_->requested(e);
}

// With the default distances of 5 and 500, a sound 10 units away gets gain 0.5 and one 20 away
// 0.25. The maximum is tested first, so it wins if the two limits overlap.
void Audio::place(glm::vec3 position, float& gain, float& pan) const {
    gain = 1.0f;
    pan = 0.0f;
    const SceneObject* listener = engine_.find_with_tag("MainCamera");
    if (listener == nullptr) return;
    const Transform& t = listener->transform();
    const glm::vec3 to = position - t.position();
    const float d = glm::length(to);
    if (d >= max_distance) {
        gain = 0.0f;
    } else if (d > min_distance && d > 0.0f) {
        gain = min_distance / d;
    }
    // Direction is undefined at the listener itself, so very near sounds stay centred. The 0.8
    // keeps some sound on the far side: straight to the right gives pan 0.8, not 1.
    if (d > 1e-4f) pan = std::clamp(glm::dot(to / d, t.right()), -1.0f, 1.0f) * 0.8f;
}

uint64_t Audio::play_on(AudioSource& source, const AudioClipPtr& clip, PlayKind kind, float volume) {
    if (clip == nullptr) return 0;
    Voice v;
    v.id = next_id_++;
    v.clip = clip;
    v.kind = kind;
    v.source = Ref<Component>(&source);
    // A source's own clip keeps scale 1 because refresh() reads the source's volume afresh each
    // time; multiplying it in here would apply it twice.
    v.scale = kind == PlayKind::OneShot ? volume : 1.0f;
    v.loop = kind == PlayKind::Play && source.loop;
    v.started = now();
    v.ends = v.loop ? std::numeric_limits<double>::infinity() : v.started + clip->length();
    // Gain must be valid before the first end_frame, since stopping the voice in the same frame
    // records it.
    refresh(v, v.started);
    record(kind == PlayKind::Play ? AudioEvent::Kind::Play : AudioEvent::Kind::OneShot, v,
           kind == PlayKind::Play ? source.volume : source.volume * volume);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

uint64_t Audio::play_at(const AudioClipPtr& clip, glm::vec3 position, float volume) {
    if (clip == nullptr) return 0;
    Voice v;
    v.id = next_id_++;
    v.clip = clip;
    v.kind = PlayKind::AtPoint;
    v.scale = volume;
    v.position = position;
    v.started = now();
    v.ends = v.started + clip->length();
    // The position and scale are kept in the voice, so later refreshes follow a moving listener
    // without any source object.
    refresh(v, v.started);
    record(AudioEvent::Kind::AtPoint, v, volume, position);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Audio::drop(uint64_t id) {
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
        if (it->id != id) continue;
        // A voice still waiting for end_frame is unknown to the backend and is just erased.
        if (it->on_device) backend_->stop(*it);
        voices_.erase(it);
        return;
    }
}

void Audio::stop_voice(uint64_t id) {
    Voice* v = find(id);
    if (v == nullptr) return;
    // Recording comes before drop(), which invalidates v. A voice that already ran out is removed
    // without a stop event.
    if (!ended(*v, now())) record(AudioEvent::Kind::Stop, *v, v->gain);
    drop(id);
}

void Audio::stop_source(const AudioSource& source) {
    const Ref<Component> ref(const_cast<AudioSource*>(&source));
    // Ids are collected first because stop_voice() erases from the vector being walked.
    std::vector<uint64_t> ids;
    for (const Voice& v : voices_) {
        if (v.source == ref) ids.push_back(v.id);
    }
    for (uint64_t id : ids) stop_voice(id);
}

// Unlike stop_voice(), this records no stop events.
void Audio::stop_all() {
    for (Voice& v : voices_) {
        if (v.on_device && backend_ != nullptr) backend_->stop(v);
    }
    voices_.clear();
}

bool Audio::ended(const Voice& v, double t) const {
    if (t >= v.ends - kSlack) return true;
    // A device that finished a voice it was not told to loop (or lost it).
    return v.on_device && !v.loop && backend_->finished(v, t);
}

// If ends is 3.0 and the device is still playing at 3.1, is_playing() is already false but the
// voice stays until the device finishes, or until 4.0 at the latest.
bool Audio::device_done(const Voice& v, double t) const {
    if (!v.on_device) return ended(v, t);
    if (v.loop) return false;  // a loop ends by a stop, or by end_loop on the device
    // The device finishes a clip by itself. Halting it at the computed end
    // instead would cut off the last buffer of its tail (what the device had
    // not yet played when the clock said "done"); a second past that end
    // bounds a device that lost track of it.
    return backend_->finished(v, t) || t >= v.ends + 1.0;
}

bool Audio::is_playing(uint64_t id) const {
    const Voice* v = find(id);
    return v != nullptr && !ended(*v, now());
}

double Audio::voice_time(uint64_t id) const {
    const Voice* v = find(id);
    if (v == nullptr || ended(*v, now())) return 0.0;
    const double elapsed = std::max(0.0, now() - v->started);
    const double length = v->clip->length();
    // Guards the fmod below, which gives NaN for a zero length. A loop of a 2 second clip reads
    // 1.5 after 5.5 seconds.
    if (length <= 0.0) return 0.0;
    return v->loop ? std::fmod(elapsed, length) : std::min(elapsed, length);
}

std::size_t Audio::playing_count() const {
    std::size_t n = 0;
    const double t = now();
    for (const Voice& v : voices_) n += ended(v, t) ? 0 : 1;
    return n;
}

RecordingAudioBackend* Audio::recording() { return dynamic_cast<RecordingAudioBackend*>(backend_.get()); }

void Audio::set_backend(std::unique_ptr<AudioBackend> backend) {
    if (backend == nullptr) return;
    // Must precede the swap: voices on the device have to be stopped by the backend that started
    // them.
    stop_all();
    backend_ = std::move(backend);
}

// Volume, pan and loop from the source (or the point) as they are now.
void Audio::refresh(Voice& v, double t) {
    // std::clamp lets NaN through, hence the finite test. A bad master or music volume counts as
    // full, a bad source volume as silent.
    const float master = std::isfinite(master_volume) ? std::clamp(master_volume, 0.0f, 1.0f) : 1.0f;
    float place_gain = 1.0f;
    float pan = 0.0f;
    if (v.kind == PlayKind::AtPoint) {
        place(v.position, place_gain, pan);
        v.gain = std::clamp(v.scale, 0.0f, 1.0f) * master * place_gain;
        v.pan = pan;
        return;
    }
    auto* src = dynamic_cast<AudioSource*>(v.source.get());
    if (src == nullptr) return;  // a one-shot outliving its source keeps its last volume
    const float music = std::isfinite(music_volume) ? std::clamp(music_volume, 0.0f, 1.0f) : 1.0f;
    // One-shots follow the master volume even on a music source.
    const float level = src->music && v.kind == PlayKind::Play ? music : master;
    if (src->spatial) place(src->transform().position(), place_gain, pan);
    const float volume = std::isfinite(src->volume) ? std::clamp(src->volume, 0.0f, 1.0f) : 0.0f;
    const float scale = std::isfinite(v.scale) ? std::max(v.scale, 0.0f) : 0.0f;
    // A one-shot scale may exceed 1, but the product is capped: volume 0.5 with scale 3 gives 1,
    // not 1.5.
    v.gain = src->mute ? 0.0f : std::clamp(volume * scale, 0.0f, 1.0f) * level * place_gain;
    v.pan = pan;
    if (v.kind != PlayKind::Play || src->loop == v.loop) return;
    const double length = v.clip->length();
    if (src->loop) {
        v.loop = true;
        v.ends = std::numeric_limits<double>::infinity();
    } else {
        // The current pass plays to its end.
        v.loop = false;
        const double elapsed = std::max(0.0, t - v.started);
        // A 2 second loop started at 10 and switched off at 15 is in its third pass, so it ends at
        // 16 and the device is told 1 second remains.
        const double passes = length > 0.0 ? std::floor(elapsed / length) + 1.0 : 1.0;
        v.ends = v.started + passes * length;
        if (v.on_device) backend_->end_loop(v, v.ends - t);
    }
}

void Audio::end_frame(Engine&) {
    const double t = now();
    for (Voice& v : voices_) {
        const float gain = v.gain;
        const float pan = v.pan;
        const bool loop = v.loop;
        refresh(v, t);
        // Compares with the values from before refresh(), so an unchanged voice costs no device
        // call.
        if (v.on_device && (gain != v.gain || pan != v.pan || loop != v.loop)) backend_->set_gain(v);
    }
    // Voices the device is done with go; a voice switched to looping after
    // it started is started again when the device reaches its end.
    std::vector<uint64_t> gone;
    for (Voice& v : voices_) {
        if (device_done(v, t)) {
            gone.push_back(v.id);
            continue;
        }
        if (!v.on_device) {
            v.on_device = true;
            if (!backend_->start(v)) {
                // Cleared again so that drop() does not stop a voice the device refused.
                v.on_device = false;
                gone.push_back(v.id);
            }
        } else if (v.loop && backend_->finished(v, t)) {
            // Restarting the clock here makes voice_time() and the pass count in refresh() measure
            // from the new start.
            v.started = t;
            if (!backend_->start(v)) gone.push_back(v.id);
        }
    }
    // Erasing waits until the loop is over, as it would invalidate the iteration.
    for (uint64_t id : gone) drop(id);
}

void play_clip_at_point(const AudioClipPtr& clip, glm::vec3 position, float volume) {
    // Tested before current(), so a null clip does not throw even without an audio system.
    if (clip == nullptr) return;
    Audio::current().play_at(clip, position, volume);
}

}  // namespace ish
