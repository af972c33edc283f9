#pragma once
// The backend of headless runs and tests: nothing is heard; every request is
// recorded with its clip, source, frame and times, and a voice counts as
// playing for the clip's length in real time (or until stopped; forever while
// looping). The record keeps the last `capacity` requests.
//
// Besides the requests it keeps what a device would be sounding now
// (heard()): each voice the audio system started on it, with the gain and
// pan it was last given, until the audio system stops it or lets it end.
#include "engine/audio/AudioBackend.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

class RecordingAudioBackend final : public AudioBackend {
public:
    // A voice sounding on the recording "device".
    struct Heard {
        uint64_t voice = 0;
        std::string clip;
        float gain = 0.0f;  // 0..1, everything applied
        float pan = 0.0f;   // -1 left .. 1 right
        bool loop = false;
    };

    [[nodiscard]] const char* name() const override { return "recording"; }
    void requested(const AudioEvent& e) override;
    bool start(Voice& v) override;
    void stop(Voice& v) override;
    void set_gain(Voice& v) override;
    void end_loop(Voice& v, double remaining) override;
    [[nodiscard]] bool finished(const Voice& v, double real_now) const override;

    [[nodiscard]] const std::deque<AudioEvent>& events() const { return events_; }
    // The requests for one clip, in order.
    [[nodiscard]] std::vector<AudioEvent> events_for(std::string_view clip) const;
    // How many requests of `kind` named `clip` were made.
    [[nodiscard]] std::size_t count(AudioEvent::Kind kind, std::string_view clip) const;
    // Every request ever made (including those the record no longer holds).
    [[nodiscard]] std::size_t total() const { return total_; }
    // Voices handed to the "device" so far.
    [[nodiscard]] std::size_t started() const { return started_; }
    // The voices sounding now, in the order they started.
    [[nodiscard]] const std::vector<Heard>& heard() const { return heard_; }
    // The first voice sounding now that plays `clip`, or nullptr.
    [[nodiscard]] const Heard* hearing(std::string_view clip) const;
    void clear() { events_.clear(); }

    std::size_t capacity = 10000;

private:
    [[nodiscard]] Heard* find_heard(uint64_t voice);

    std::deque<AudioEvent> events_;
    std::vector<Heard> heard_;
    std::size_t total_ = 0;
    std::size_t started_ = 0;
};

}  // namespace ish
