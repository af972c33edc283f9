/*
 * Stands in for a device by keeping two lists: events_, the latest requests, and heard_, one entry
 * for each voice id started and not yet stopped. start(), set_gain() and end_loop() write the
 * voice's state into its entry, while finished() goes by the clock alone, so an entry stays until
 * stop() removes it.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <algorithm>

namespace ish {

void RecordingAudioBackend::requested(const AudioEvent& e) {
    // total_ keeps counting after old requests drop out: with capacity 3, a fourth request leaves
    // three held and a total of 4.
    ++total_;
    events_.push_back(e);
    while (events_.size() > capacity) events_.pop_front();
}

// The pointer is good only until heard_ next grows or shrinks.
RecordingAudioBackend::Heard* RecordingAudioBackend::find_heard(uint64_t voice) {
    for (Heard& h : heard_) {
        if (h.voice == voice) return &h;
    }
    return nullptr;
}

bool RecordingAudioBackend::start(Voice& v) {
    ++started_;
    // A looping voice the audio system starts again keeps its one entry.
    Heard* h = find_heard(v.id);
    if (h == nullptr) {
        heard_.push_back(Heard{});
        h = &heard_.back();
    }
    h->voice = v.id;
    h->clip = v.clip != nullptr ? v.clip->name() : std::string();
    h->gain = v.gain;
    h->pan = v.pan;
    h->loop = v.loop;
    return true;
}

void RecordingAudioBackend::stop(Voice& v) {
    std::erase_if(heard_, [&](const Heard& h) { return h.voice == v.id; });
}

void RecordingAudioBackend::set_gain(Voice& v) {
    if (Heard* h = find_heard(v.id)) {
        h->gain = v.gain;
        h->pan = v.pan;
        h->loop = v.loop;
    }
}

void RecordingAudioBackend::end_loop(Voice& v, double) {
    if (Heard* h = find_heard(v.id)) h->loop = false;
}

// With ends at 2.0, a voice is finished from 1.999999 on.
bool RecordingAudioBackend::finished(const Voice& v, double real_now) const {
    // 1 µs of slack: frame durations summed in floating point must not keep
    // a clip that ends exactly now playing for one more frame.
    return real_now >= v.ends - 1e-6;
}

const RecordingAudioBackend::Heard* RecordingAudioBackend::hearing(std::string_view clip) const {
    for (const Heard& h : heard_) {
        if (h.clip == clip) return &h;
    }
    return nullptr;
}

std::vector<AudioEvent> RecordingAudioBackend::events_for(std::string_view clip) const {
    std::vector<AudioEvent> out;
    for (const AudioEvent& e : events_) {
        if (e.clip == clip) out.push_back(e);
    }
    return out;
}

// Counts only the requests still held, not those dropped or cleared.
std::size_t RecordingAudioBackend::count(AudioEvent::Kind kind, std::string_view clip) const {
    std::size_t n = 0;
    for (const AudioEvent& e : events_) n += (e.kind == kind && e.clip == clip) ? 1 : 0;
    return n;
}

}  // namespace ish
