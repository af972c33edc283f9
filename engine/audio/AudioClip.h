#pragma once
// A sound: its name and its samples. Clips are immutable and shared; the
// audio system keeps them cached by name (ClipLibrary.h), so every field that
// names "click" holds the same clip.
//
// Samples are 32-bit floats in -1..1, interleaved when the clip has two
// channels, at the clip's own sample rate; the sound device converts them.
//
// Scene files name clips: a field of type AudioClipPtr takes the clip's name
// ("click" finds assets/sounds/click.wav, else assets/sounds/click.json, a
// definition synthesised at load, see ClipSynth.h) or null. An unknown or
// broken sound stops the load with a message naming the file and the place.
#include "engine/core/FieldTraits.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ish {

class AudioClip {
public:
    AudioClip(std::string name, int sample_rate, int channels, std::vector<float> samples);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int sample_rate() const { return sample_rate_; }
    [[nodiscard]] int channels() const { return channels_; }
    [[nodiscard]] const std::vector<float>& samples() const { return samples_; }
    // Sample frames (one sample per channel).
    [[nodiscard]] std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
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
    std::string name_;
    int sample_rate_;
    int channels_;
    std::vector<float> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Its scene-file form is in AudioClipField.h.
template <>
struct FieldTraits<AudioClipPtr>;

}  // namespace ish
