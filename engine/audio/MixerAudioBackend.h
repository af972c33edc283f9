#pragma once
// The sound device through SDL2_mixer. Each voice gets a mixer channel of
// its own (channels are added as needed, up to kMaxChannels; beyond that a
// new voice is refused with one log line). Clips are converted once to the
// device's format and kept while the backend lives.
//
// One device exists per process: open() fails while another backend holds
// it. With SDL_AUDIODRIVER=dummy it opens without sound hardware (tests);
// SDL_AUDIODRIVER=disk with SDL_DISKAUDIOFILE=FILE writes the mix to a file.
#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace ish {

class MixerAudioBackend final : public AudioBackend {
public:
    static constexpr int kInitialChannels = 16;
    static constexpr int kMaxChannels = 256;

    // Opens the device (44.1 kHz, 16-bit, stereo asked for; the device may
    // give another format). nullptr with `error` set when it cannot.
    [[nodiscard]] static std::unique_ptr<MixerAudioBackend> open(std::string& error);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    [[nodiscard]] const char* name() const override { return "sdl2_mixer"; }
    bool start(Voice& v) override;
    void stop(Voice& v) override;
    void set_gain(Voice& v) override;
    void end_loop(Voice& v, double remaining) override;
    [[nodiscard]] bool finished(const Voice& v, double real_now) const override;

    [[nodiscard]] int frequency() const { return frequency_; }
    [[nodiscard]] int device_channels() const { return device_channels_; }
    // Mixer channels allocated so far.
    [[nodiscard]] int channels() const { return static_cast<int>(owner_.size()); }
    // Mixer channels playing now.
    [[nodiscard]] int playing() const;

private:
    MixerAudioBackend() = default;
    struct Converted {
        AudioClipPtr clip;
        std::vector<unsigned char> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* chunk_for(const AudioClipPtr& clip);
    [[nodiscard]] bool owns(const Voice& v) const;

    int frequency_ = 0;
    unsigned short format_ = 0;
    int device_channels_ = 0;
    std::vector<uint64_t> owner_;  // voice id playing on each channel (0: none)
    std::unordered_map<const AudioClip*, std::unique_ptr<Converted>> chunks_;
    bool warned_full_ = false;
};

}  // namespace ish
