/*
 * Plays voices on SDL2_mixer channels. open() starts the device and reads back the format it
 * really got; start() has chunk_for() turn a clip into a chunk of that format, plays it on a free
 * channel and notes the voice id in owner_. Later calls act on a voice only while owner_ still
 * names it for its channel, because the mixer gives finished channels to new voices.
 */
#include "engine/audio/MixerAudioBackend.h"

#include "engine/log/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ish {
namespace {
bool g_device_open = false;
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(std::string& error) {
    if (g_device_open) {
        error = "the sound device is already open";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio driver: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("cannot open the sound device: ") + Mix_GetError();
        // Balances the SDL_InitSubSystem() above, so a failed open leaves no audio subsystem
        // reference behind.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&b->frequency_, &format, &channels);
    b->format_ = format;
    b->device_channels_ = channels;
    b->owner_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
    g_device_open = true;
    return b;
}

MixerAudioBackend::~MixerAudioBackend() {
    // Order matters: channels fall silent before their chunks go, the chunks go before the sample
    // bytes they point at, and the device closes after both.
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_) {
        if (c->chunk != nullptr) Mix_FreeChunk(c->chunk);
    }
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_device_open = false;
}

Mix_Chunk* MixerAudioBackend::chunk_for(const AudioClipPtr& clip) {
    // Keyed by address; the entry holds the clip too, so the address cannot pass to another clip
    // while the entry exists.
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second->chunk;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(clip->channels()), clip->sample_rate(),
                                        format_, static_cast<Uint8>(device_channels_), frequency_);
    if (built < 0) {
        logf("audio: sound \"{}\" cannot be converted for the device ({})", clip->name(), SDL_GetError());
        return nullptr;
    }
    auto c = std::make_unique<Converted>();
    c->clip = clip;
    const std::size_t in_bytes = clip->samples().size() * sizeof(float);
    // SDL converts in place, so the buffer needs room for the largest stage, len_mult times the
    // input, and is cut to the real result afterwards.
    c->bytes.resize(in_bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(c->bytes.data(), clip->samples().data(), in_bytes);
    std::size_t out_bytes = in_bytes;
    if (built == 1) {
        cvt.buf = c->bytes.data();
        cvt.len = static_cast<int>(in_bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            logf("audio: sound \"{}\" cannot be converted for the device ({})", clip->name(), SDL_GetError());
            return nullptr;
        }
        out_bytes = static_cast<std::size_t>(cvt.len_cvt);
    }
    c->bytes.resize(out_bytes);
    // The chunk only points into bytes, so the vector must not be resized after this and must
    // outlive the chunk.
    c->chunk = Mix_QuickLoad_RAW(c->bytes.data(), static_cast<Uint32>(c->bytes.size()));
    if (c->chunk == nullptr) {
        logf("audio: sound \"{}\" cannot be loaded into the mixer ({})", clip->name(), Mix_GetError());
        return nullptr;
    }
    Mix_Chunk* chunk = c->chunk;
    chunks_.emplace(clip.get(), std::move(c));
    return chunk;
}

bool MixerAudioBackend::start(Voice& v) {
    if (v.clip == nullptr || v.clip->frames() == 0) return false;
    Mix_Chunk* chunk = chunk_for(v.clip);
    if (chunk == nullptr) return false;
    int ch = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
    // No free channel: double the pool, 16 to 32 and so on up to 256, and try once more.
    if (ch < 0 && channels() < kMaxChannels) {
        const int more = std::min(channels() * 2, kMaxChannels);
        owner_.resize(static_cast<std::size_t>(Mix_AllocateChannels(more)), 0);
        ch = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
    }
    if (ch < 0) {
        if (!warned_full_) {
            logf("audio: all {} mixer channels are busy; sound \"{}\" not played", channels(), v.clip->name());
            warned_full_ = true;
        }
        return false;
    }
    if (static_cast<std::size_t>(ch) >= owner_.size()) owner_.resize(static_cast<std::size_t>(ch) + 1, 0);
    owner_[static_cast<std::size_t>(ch)] = v.id;
    v.channel = ch;
    set_gain(v);
    return true;
}

// A finished channel keeps its old id until start() overwrites it; from then on the earlier voice
// fails this test.
bool MixerAudioBackend::owns(const Voice& v) const {
    return v.channel >= 0 && static_cast<std::size_t>(v.channel) < owner_.size() &&
           owner_[static_cast<std::size_t>(v.channel)] == v.id;
}

void MixerAudioBackend::stop(Voice& v) {
    if (!owns(v)) return;
    Mix_HaltChannel(v.channel);
    owner_[static_cast<std::size_t>(v.channel)] = 0;
    v.channel = -1;
}

void MixerAudioBackend::set_gain(Voice& v) {
    if (!owns(v)) return;
    const float g = std::isfinite(v.gain) ? std::clamp(v.gain, 0.0f, 1.0f) : 0.0f;
    Mix_Volume(v.channel, static_cast<int>(std::lround(g * MIX_MAX_VOLUME)));
    const float pan = std::isfinite(v.pan) ? std::clamp(v.pan, -1.0f, 1.0f) : 0.0f;
    // Panning only lowers the far side: pan 0.5 gives left 128 and right 255, pan 0 gives 255 for
    // both.
    const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
    Mix_SetPanning(v.channel, left, right);
}

void MixerAudioBackend::end_loop(Voice& v, double remaining) {
    if (!owns(v)) return;
    // Whole milliseconds, at least 1, as 0 would set no time limit: 0.0003 s rounds to 0 and
    // becomes 1.
    Mix_ExpireChannel(v.channel, std::max(1, static_cast<int>(std::lround(remaining * 1000.0))));
}

bool MixerAudioBackend::finished(const Voice& v, double /*real_now*/) const {
    return !owns(v) || Mix_Playing(v.channel) == 0;
}

int MixerAudioBackend::playing() const { return Mix_Playing(-1); }

}  // namespace ish
