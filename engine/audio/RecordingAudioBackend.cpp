#include "engine/audio/RecordingAudioBackend.h"

namespace ish {

void RecordingAudioBackend::requested(const AudioEvent& e) {
    ++total_;
    events_.push_back(e);
    while (events_.size() > capacity) events_.pop_front();
}

bool RecordingAudioBackend::start(Voice&) {
    ++started_;
    return true;
}

bool RecordingAudioBackend::finished(const Voice& v, double real_now) const {
    // 1 µs of slack: frame durations summed in floating point must not keep
    // a clip that ends exactly now playing for one more frame.
    return real_now >= v.ends - 1e-6;
}

std::vector<AudioEvent> RecordingAudioBackend::events_for(std::string_view clip) const {
    std::vector<AudioEvent> out;
    for (const AudioEvent& e : events_) {
        if (e.clip == clip) out.push_back(e);
    }
    return out;
}

std::size_t RecordingAudioBackend::count(AudioEvent::Kind kind, std::string_view clip) const {
    std::size_t n = 0;
    for (const AudioEvent& e : events_) n += (e.kind == kind && e.clip == clip) ? 1 : 0;
    return n;
}

}  // namespace ish
