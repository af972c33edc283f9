#pragma once
// A sound: its name and its samples. Clips are immutable and shared; the
// audio system keeps them cached by name (ClipLibrary.h), so every field that
// names "click" holds the same clip.
//
// Samples are 32-bit floats in -1..1, interleaved when the clip has two
// channels, at the clip's own sample rate; the sound device converts them.
// A synthesised clip may make its samples when they are first asked for
// (its length is known from the start): a run without a sound device never
// holds the samples of clips nobody hears.
//
// Scene files name clips: a field of type AudioClipPtr takes the clip's name
// ("click" finds assets/sounds/click.wav, else assets/sounds/click.json, a
// definition synthesised at load, see ClipSynth.h) or null. An unknown or
// broken sound stops the load with a message naming the file and the place.
#include "engine/core/FieldTraits.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

class AudioClip {
public:
    AudioClip(std::string name, int sample_rate, int channels, std::vector<float> samples);
    // A clip of `frames` sample frames whose samples `make` returns the first
    // time they are asked for (from any thread; `make` runs once). `make`
    // must return frames × channels samples.
    AudioClip(std::string name, int sample_rate, int channels, std::size_t frames,
              std::function<std::vector<float>()> make);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int sample_rate() const { return sample_rate_; }
    [[nodiscard]] int channels() const { return channels_; }
    // Makes the samples first if they are not made yet.
    [[nodiscard]] const std::vector<float>& samples() const {
        if (make_) std::call_once(made_, [this] { make_samples(); });
        return samples_;
    }
    // Whether the samples exist already (a clip made from samples always).
    [[nodiscard]] bool samples_made() const { return !make_ || made_now_; }
    // Sample frames (one sample per channel).
    [[nodiscard]] std::size_t frames() const { return frames_; }
    // Seconds.
    [[nodiscard]] double length() const { return static_cast<double>(frames()) / sample_rate_; }
    // The largest absolute sample value (0 for silence).
    [[nodiscard]] float peak() const;

    // Largest WAV file read: a minute of 96 kHz stereo float samples is 46 MB.
    static constexpr std::size_t kMaxWavBytes = std::size_t{64} << 20;

    // Reads a WAV file (any encoding SDL reads: PCM 8/16/32-bit, float,
    // ADPCM), mono or stereo (more channels are mixed down to two); only a
    // regular file of at most kMaxWavBytes. Returns nullptr and sets `error`
    // ("<file>: <problem>") when it cannot, a file without samples included.
    [[nodiscard]] static std::shared_ptr<const AudioClip> load_wav(const std::filesystem::path& file, std::string name,
                                                                   std::string& error);
    // The same for the bytes of a WAV file already in memory; `file` names
    // it in messages.
    [[nodiscard]] static std::shared_ptr<const AudioClip> from_wav(std::string_view bytes, std::string name,
                                                                   const std::string& file, std::string& error);

private:
    void make_samples() const;

    std::string name_;
    int sample_rate_;
    int channels_;
    std::size_t frames_ = 0;
    std::function<std::vector<float>()> make_;  // empty when the samples were given
    mutable std::once_flag made_;
    mutable std::atomic<bool> made_now_{false};
    mutable std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Its scene-file form is in AudioClipField.h.
template <>
struct FieldTraits<AudioClipPtr>;

}  // namespace ish
