#pragma once
// The backend of headless runs and tests: nothing is heard; every request is
// recorded with its clip, source, frame and times, and a voice counts as
// playing for the clip's length in real time (or until stopped; forever while
// looping). The record keeps the last `capacity` requests.
#include "engine/audio/AudioBackend.h"

#include <cstddef>
#include <deque>
#include <string_view>
#include <vector>

namespace ish {

class RecordingAudioBackend final : public AudioBackend {
public:
    [[nodiscard]] const char* name() const override { return "recording"; }
    void requested(const AudioEvent& e) override;
    bool start(Voice& v) override;
    void stop(Voice&) override {}
    void set_gain(Voice&) override {}
    void end_loop(Voice&, double) override {}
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
    void clear() { events_.clear(); }

    std::size_t capacity = 10000;

private:
    std::deque<AudioEvent> events_;
    std::size_t total_ = 0;
    std::size_t started_ = 0;
};

}  // namespace ish
