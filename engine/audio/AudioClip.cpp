/*
 * Turns WAV bytes, or a function that makes samples, into clips of float samples, and ties clips
 * to scene files by name. A WAV passes from load_wav to from_wav, which checks size and chunks,
 * lets SDL decode it, converts the result to mono or stereo floats and gives them to the first
 * constructor. A clip built with a function fixes its frame count at once and fills samples_ on
 * the first samples() call. Scene loading looks a name up through the engine's Audio; saving
 * writes the name back.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipField.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"

#include "engine/files/Printable.h"
#include "engine/files/ReadFile.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace ish {

AudioClip::AudioClip(std::string name, int sample_rate, int channels, std::vector<float> samples)
    : name_(std::move(name)), sample_rate_(sample_rate), channels_(channels), samples_(std::move(samples)) {
    if (sample_rate_ <= 0) throw std::invalid_argument("audio clip: sample rate must be positive");
    if (channels_ != 1 && channels_ != 2) throw std::invalid_argument("audio clip: one or two channels");
    // Cuts a trailing partial frame, so that samples_ holds exactly frames_ × channels_ values: 7
    // stereo samples become 6, which is 3 frames.
    samples_.resize(samples_.size() - samples_.size() % static_cast<std::size_t>(channels_));
    frames_ = samples_.size() / static_cast<std::size_t>(channels_);
}

AudioClip::AudioClip(std::string name, int sample_rate, int channels, std::size_t frames,
                     std::function<std::vector<float>()> make)
    : name_(std::move(name)), sample_rate_(sample_rate), channels_(channels), frames_(frames), make_(std::move(make)) {
    if (sample_rate_ <= 0) throw std::invalid_argument("audio clip: sample rate must be positive");
    if (channels_ != 1 && channels_ != 2) throw std::invalid_argument("audio clip: one or two channels");
    // samples() takes an empty make_ to mean that the samples were given, so such a clip would
    // report its frames but hand out an empty vector.
    if (!make_) throw std::invalid_argument("audio clip: nothing to make the samples with");
}

// Runs inside the call_once of samples(), which is what lets a const method write the mutable
// members without a lock. If make_ throws, the once flag stays unset and the next caller tries
// again.
void AudioClip::make_samples() const {
    samples_ = make_();
    // The length was promised before the samples existed; voices were timed by it.
    samples_.resize(frames_ * static_cast<std::size_t>(channels_), 0.0f);
    // Set last, because samples_made() reads it without going through the once flag: true has to
    // mean that samples_ is complete.
    made_now_ = true;
}

float AudioClip::peak() const {
    float p = 0.0f;
    // On a synthesised clip this makes the samples first, so the first call may cost a whole
    // render.
    for (float s : samples()) p = std::max(p, std::fabs(s));
    return p;
}

namespace {

// The sound library allocates what a chunk's header claims before it reads
// the chunk, so a file of a few bytes claiming gigabytes would have them
// allocated. Every chunk of a RIFF file must fit in the file ("" when all
// do, or when it is no RIFF file at all: the library says what it is then).
std::string chunk_problem(std::string_view bytes) {
    // RIFF numbers are little-endian. The bytes go through unsigned char because a plain char of
    // 0x80 or more may be negative, and its sign bits would fill the higher bytes.
    auto u32 = [&](std::size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    // The library also takes a file that starts with the WAVE form's
    // chunks, without the RIFF header.
    std::size_t first = 0;
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") {
        first = 12;
    } else if (bytes.size() >= 4 && bytes.substr(0, 4) == "WAVE") {
        first = 4;
    } else {
        return {};
    }
    // A chunk is a 4-byte tag, a 4-byte size and the data. After a 16-byte chunk at 12, the next
    // one starts at 12 + 8 + 16 = 36. Fewer than 8 bytes left cannot hold a header and end the
    // walk.
    for (std::size_t at = first; at + 8 <= bytes.size();) {
        const std::size_t size = u32(at + 4);
        // The loop condition keeps at + 8 within the size, so the subtraction cannot wrap.
        if (size > bytes.size() - at - 8) {
            return "its " + quote(bytes.substr(at, 4)) + " chunk claims " + std::to_string(size) + " bytes; the file holds " +
                   std::to_string(bytes.size() - at - 8) + " after it";
        }
        // An odd-sized chunk is followed by a padding byte: size 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

// Longest recording read (decoded samples grow with it).
constexpr double kMaxWavSeconds = 600.0;

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::from_wav(std::string_view bytes, std::string name, const std::string& file,
                                                    std::string& error) {
    if (bytes.size() > kMaxWavBytes) {
        error = file + ": too large for a WAV file";
        return nullptr;
    }
    if (const std::string problem = chunk_problem(bytes); !problem.empty()) {
        error = file + ": not a readable WAV file (" + problem + ")";
        return nullptr;
    }
    SDL_AudioSpec wav_format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // SDL reads from this memory without copying it, so bytes must stay alive until the load
    // returns. The size check above keeps the cast to int in range.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        error = file + ": cannot be read (" + SDL_GetError() + ")";
        return nullptr;
    }
    // The 1 makes SDL close rw, on failure too. On success buffer is ours, and each return before
    // the copy below has to free it.
    if (SDL_LoadWAV_RW(rw, 1, &wav_format, &buffer, &length) == nullptr) {
        error = file + ": not a readable WAV file (" + printable(SDL_GetError()) + ")";
        return nullptr;
    }
    const int out_channels = wav_format.channels >= 2 ? 2 : 1;
    const int frame_bytes = SDL_AUDIO_BITSIZE(wav_format.format) / 8 * std::max<int>(wav_format.channels, 1);
    if (buffer == nullptr || length == 0 || frame_bytes <= 0 || length < static_cast<Uint32>(frame_bytes)) {
        error = file + ": the WAV file holds no samples";
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    if (wav_format.freq <= 0) {
        error = file + ": the WAV file gives no sample rate";
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    // Measured on the decoded bytes, which can far outnumber those of a compressed file. For 8 kHz
    // 8-bit mono the limit is 4,800,000 bytes.
    if (static_cast<double>(length) / frame_bytes / wav_format.freq > kMaxWavSeconds) {
        error = file + ": the WAV file holds more than 10 minutes of sound";
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    SDL_AudioCVT cvt;
    // The rate is the same on both sides, so only the sample format and channel count change. The
    // result is 1 when a conversion is needed, 0 when the data already fits and negative on
    // failure.
    const int built = SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq, AUDIO_F32SYS,
                                        static_cast<Uint8>(out_channels), wav_format.freq);
    if (built < 0) {
        error = file + ": unsupported sample format (" + printable(SDL_GetError()) + ")";
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate stage, len_mult
    // times the input.
    std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    std::size_t out_bytes = length;
    if (built == 1) {
        cvt.buf = work.data();
        cvt.len = static_cast<int>(length);
        if (SDL_ConvertAudio(&cvt) != 0) {
            error = file + ": cannot convert the samples (" + printable(SDL_GetError()) + ")";
            return nullptr;
        }
        out_bytes = static_cast<std::size_t>(cvt.len_cvt);
    }
    std::vector<float> samples(out_bytes / sizeof(float));
    if (samples.empty()) {
        error = file + ": the WAV file holds no samples";
        return nullptr;
    }
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    // Clamping alone would let a NaN through, since every comparison with it is false; NaN and
    // infinities become silence.
    for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    return std::make_shared<const AudioClip>(std::move(name), wav_format.freq, out_channels, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::load_wav(const std::filesystem::path& file, std::string name,
                                                     std::string& error) {
    std::string bytes;
    // Only a missing file gets its message here; for the other failures error stays as the read
    // left it.
    switch (read_regular_file(file, kMaxWavBytes, bytes, error)) {
        case ReadResult::ok: return from_wav(bytes, std::move(name), file.string(), error);
        case ReadResult::missing: error = file.string() + ": cannot open (no such file)"; return nullptr;
        case ReadResult::refused:
        case ReadResult::too_large: return nullptr;
    }
    return nullptr;
}

void FieldTraits<AudioClipPtr>::load(AudioClipPtr& v, const nlohmann::json& j, LoadContext& ctx) {
    // Cleared first, so null and the empty name both leave the field without a clip.
    v.reset();
    if (j.is_null()) return;
    if (!j.is_string()) detail::wrong_type(ctx, "a sound name or null", j);
    const std::string name = j.get<std::string>();
    if (name.empty()) return;
    Engine* engine = Engine::current_or_null();
    Audio* audio = engine != nullptr ? engine->get<Audio>() : nullptr;
    // The lookup below dereferences audio, so this relies on fail() not returning.
    if (audio == nullptr) ctx.fail("sound \"" + name + "\": the audio module is not part of this program");
    std::string error;
    v = audio->find_clip(name, error);
    if (v == nullptr) ctx.fail(error);
}

nlohmann::json FieldTraits<AudioClipPtr>::save(const AudioClipPtr& v) {
    if (v == nullptr) return nullptr;
    return v->name();
}

}  // namespace ish
