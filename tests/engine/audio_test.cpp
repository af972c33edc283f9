// Sound: sources (own clip, one-shots over it, loop, volume, stop), clips at
// a point, the recording backend headless runs use, clips synthesised from
// JSON definitions and read from WAV files, the game's own sound
// definitions, and the SDL2_mixer device writing real samples, loud, quiet
// and panned by where a sound is.
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipSynth.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace ish;
namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;

fs::path make_dir(const char* what) {
    static int counter = 0;
    auto dir = fs::temp_directory_path() / (std::string("ish_audio_") + what + "_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(++counter));
    fs::create_directories(dir / "sounds");
    fs::create_directories(dir / "scenes");
    return dir;
}

void write_text(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A WAV file of integer PCM samples (8-bit unsigned or 16-bit signed).
void write_wav(const fs::path& file, int rate, int channels, int bits, const std::vector<int>& samples) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * static_cast<std::size_t>(bits / 8));
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    out.write("data", 4);
    u32(bytes);
    for (int s : samples) {
        if (bits == 8) {
            const auto b = static_cast<uint8_t>(s);
            out.write(reinterpret_cast<const char*>(&b), 1);
        } else {
            u16(static_cast<uint16_t>(static_cast<int16_t>(s)));
        }
    }
}

// Upward zero crossings per second of a mono signal: a tone's frequency.
double crossing_rate(const std::vector<float>& s, std::size_t from, std::size_t to, int rate) {
    int n = 0;
    for (std::size_t i = from + 1; i < to && i < s.size(); ++i) n += (s[i - 1] < 0.0f && s[i] >= 0.0f) ? 1 : 0;
    return n * static_cast<double>(rate) / static_cast<double>(to - from);
}

float peak_of(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float p = 0.0f;
    for (std::size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// Sounds of the fixture's own asset folder.
constexpr const char* kBeep = R"({"type": "tone", "frequency": 440, "duration": 0.5})";
constexpr const char* kTick = R"({"type": "tone", "wave": "square", "frequency": 1000, "duration": 0.1, "volume": 0.5})";
constexpr const char* kTheme = R"({"type": "notes", "tempo": 120, "notes": ["A4", "C5", "E5", "A5"]})";

class AudioTest : public ::testing::Test {
protected:
    AudioTest() : dir_(make_dir("src")), engine(config(dir_)) {
        write_text(dir_ / "sounds" / "beep.json", kBeep);
        write_text(dir_ / "sounds" / "tick.json", kTick);
        write_text(dir_ / "sounds" / "theme.json", kTheme);
    }
    ~AudioTest() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static EngineConfig config(const fs::path& dir) {
        EngineConfig c;
        c.asset_dir = dir;
        return c;
    }

    Audio& audio() { return *engine.get<Audio>(); }
    RecordingAudioBackend& rec() { return *audio().recording(); }
    AudioClipPtr clip(const std::string& name) {
        AudioClipPtr c = audio().clip(name);
        if (c == nullptr) throw std::runtime_error("no clip " + name);
        return c;
    }
    AudioSource& source(const std::string& name = "Speaker") {
        SceneObject& o = engine.create_object(name);
        return o.add_component<AudioSource>();
    }
    void run(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) engine.step(kFrame);
    }
    float gain_of(const std::string& clip_name) {
        const auto* h = rec().hearing(clip_name);
        return h != nullptr ? h->gain : -1.0f;
    }
    std::vector<std::string> heard() {
        std::vector<std::string> out;
        for (const auto& h : rec().heard()) out.push_back(h.clip);
        return out;
    }

    fs::path dir_;
    Engine engine;
};

using Names = std::vector<std::string>;

// ---- Backends --------------------------------------------------------------------

TEST_F(AudioTest, HeadlessEnginesRecordAndWindowedOnesOpenTheSoundDevice) {
    EXPECT_STREQ(audio().backend().name(), "recording");
    EXPECT_NE(audio().recording(), nullptr);

    // A windowed engine opens the device (SDL's dummy driver here) ...
    std::unique_ptr<AudioBackend> device = Audio::open_backend(false);
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->name(), "sdl2_mixer");
    EXPECT_STREQ(Audio::open_backend(true)->name(), "recording");
    // ... and falls back to recording, saying why, when it cannot.
    LogCapture log;
    std::unique_ptr<AudioBackend> second = Audio::open_backend(false);
    EXPECT_STREQ(second->name(), "recording");
    EXPECT_TRUE(log.contains("audio: the sound device is already open; sounds are recorded, not heard"));
    device.reset();
    EXPECT_STREQ(Audio::open_backend(false)->name(), "sdl2_mixer") << "the device opens again once closed";
}

// ---- Sources ---------------------------------------------------------------------

TEST_F(AudioTest, ASourcePlaysItsClipForItsLengthOrUntilStopped) {
    AudioSource& s = source();
    s.clip = clip("beep");
    s.volume = 0.8f;
    engine.step(kFrame);
    s.play();
    EXPECT_TRUE(s.is_playing()) << "playing from the request on";
    ASSERT_EQ(rec().events().size(), 1u);
    const AudioEvent& e = rec().events().back();
    EXPECT_EQ(e.kind, AudioEvent::Kind::Play);
    EXPECT_EQ(e.clip, "beep");
    EXPECT_EQ(e.source, "Speaker");
    EXPECT_EQ(e.frame, engine.frame());
    EXPECT_FLOAT_EQ(e.volume, 0.8f);
    EXPECT_FALSE(e.loop);
    EXPECT_TRUE(heard().empty()) << "the device hears it at the end of the frame";
    engine.step(kFrame);
    EXPECT_EQ(heard(), Names{"beep"});
    EXPECT_FLOAT_EQ(gain_of("beep"), 0.8f);

    run(0.4);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.4 + kFrame, 1e-6);
    run(0.1);
    EXPECT_FALSE(s.is_playing()) << "a 0.5 s clip is done after 0.5 s";
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(rec().count(AudioEvent::Kind::Stop, "beep"), 0u) << "ending by itself is not a stop";

    // Looping: it goes on until stopped; time() runs around the clip.
    s.loop = true;
    s.play();
    run(1.7);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), std::fmod(1.7, 0.5), 1e-6);
    EXPECT_TRUE(rec().hearing("beep")->loop);
    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(rec().events().back().kind, AudioEvent::Kind::Stop);
    engine.step(kFrame);
    EXPECT_TRUE(heard().empty());

    // Playing again while it plays starts it over: one voice, not two.
    s.play();
    run(0.3);
    s.play();
    engine.step(kFrame);
    EXPECT_EQ(heard(), Names{"beep"});
    EXPECT_NEAR(s.time(), kFrame, 1e-6);
}

TEST_F(AudioTest, PlayingWithoutAClipOrWhileHiddenDoesNothingButSaySo) {
    AudioSource& s = source();
    LogCapture log;
    s.play();
    EXPECT_TRUE(log.contains("AudioSource \"Speaker\": play() without a clip"));
    s.play_one_shot(nullptr);
    EXPECT_TRUE(log.contains("AudioSource \"Speaker\": play_one_shot() without a clip"));
    s.clip = clip("beep");
    s.object().set_active(false);
    s.play();
    s.play_one_shot(clip("tick"));
    EXPECT_EQ(log.count("AudioSource \"Speaker\": cannot play while the source is not active"), 2u);
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(rec().total(), 0u);
    s.stop();  // harmless
}

TEST_F(AudioTest, AOneShotPlaysOverWhatTheSourcePlays) {
    AudioSource& s = source("Main Camera");
    s.clip = clip("theme");
    s.loop = true;
    s.volume = 0.6f;
    s.play();
    engine.step(kFrame);
    // Two button sounds in quick succession: both sound, over the music.
    s.play_one_shot(clip("tick"));
    engine.step(kFrame);
    s.play_one_shot(clip("tick"), 0.5f);
    engine.step(kFrame);
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(heard(), (Names{"theme", "tick", "tick"}));
    EXPECT_EQ(rec().count(AudioEvent::Kind::OneShot, "tick"), 2u);
    EXPECT_EQ(rec().count(AudioEvent::Kind::Stop, "theme"), 0u) << "a one-shot never interrupts the own clip";
    std::vector<float> gains;
    for (const auto& h : rec().heard()) gains.push_back(h.gain);
    EXPECT_FLOAT_EQ(gains[1], 0.6f);
    EXPECT_FLOAT_EQ(gains[2], 0.3f) << "the source's volume times the one-shot's scale";
    EXPECT_FLOAT_EQ(rec().events().back().volume, 0.3f);

    // The ticks end by themselves; the music goes on.
    run(0.1);
    EXPECT_EQ(heard(), Names{"theme"});
    EXPECT_TRUE(s.is_playing());

    // One-shots alone do not count as the source playing; stop() ends them too.
    AudioSource& menu = source("Menu");
    menu.play_one_shot(clip("beep"));
    menu.play_one_shot(clip("beep"));
    EXPECT_FALSE(menu.is_playing());
    EXPECT_EQ(audio().playing_count(), 3u);
    menu.stop();
    EXPECT_EQ(audio().playing_count(), 1u);
    EXPECT_EQ(rec().count(AudioEvent::Kind::Stop, "beep"), 2u);
    s.stop();
    EXPECT_EQ(audio().playing_count(), 0u);
}

TEST_F(AudioTest, HidingASourceStopsItsClipWhileItsOneShotsRunToTheirEnd) {
    AudioSource& s = source();
    s.clip = clip("theme");
    s.loop = true;
    s.play();
    s.play_one_shot(clip("beep"));
    engine.step(kFrame);
    s.object().set_active(false);
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(rec().count(AudioEvent::Kind::Stop, "theme"), 1u);
    engine.step(kFrame);
    EXPECT_EQ(heard(), Names{"beep"});
    run(0.5);
    EXPECT_TRUE(heard().empty());

    // Destroyed with its object: the same.
    s.object().set_active(true);
    s.play();
    s.play_one_shot(clip("beep"));
    engine.destroy(s.object());
    engine.step(kFrame);
    EXPECT_EQ(heard(), Names{"beep"});
}

TEST_F(AudioTest, AButtonSoundOutlivesTheSceneChangeItCauses) {
    write_text(dir_ / "build.json", R"({"scenes": ["Menu", "Next"]})");
    write_text(dir_ / "scenes" / "Menu.json", R"({"objects": [
      {"name": "Menu", "components": [{"type": "AudioSource", "clip": "beep", "volume": 0.5}]},
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "theme", "loop": true, "play_on_awake": true}]}]})");
    write_text(dir_ / "scenes" / "Next.json", R"({"objects": []})");
    engine.scenes().read_build_order();
    engine.scenes().load_now("Menu");
    AudioSource& menu = *engine.find("Menu")->get_component<AudioSource>();
    AudioSource& music = *engine.find("Music")->get_component<AudioSource>();
    EXPECT_TRUE(music.is_playing()) << "play_on_awake starts it when the scene loads";
    EXPECT_EQ(menu.clip->name(), "beep");
    engine.step(kFrame);

    menu.play_one_shot(menu.clip);
    engine.scenes().load_scene("Next");
    engine.step(kFrame);
    EXPECT_EQ(engine.scenes().current_name(), "Next");
    EXPECT_EQ(heard(), Names{"beep"}) << "the music went with its scene, the click did not";
    run(0.5);
    EXPECT_TRUE(heard().empty());
}

TEST_F(AudioTest, VolumeMuteAndLoopChangesApplyToWhatPlays) {
    AudioSource& s = source();
    s.clip = clip("beep");
    // The footstep loop is started and then turned down in the same frame:
    // the device never hears it at full volume.
    s.loop = true;
    s.play();
    s.volume = 0.1f;
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(gain_of("beep"), 0.1f);
    s.volume = 0.7f;
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(gain_of("beep"), 0.7f);
    s.mute = true;
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(gain_of("beep"), 0.0f);
    s.mute = false;
    s.volume = 3.0f;  // volumes are 0..1
    audio().master_volume = 0.5f;
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(gain_of("beep"), 0.5f);
    audio().master_volume = 1.0f;

    // Loop switched off while it plays: the current pass plays to its end.
    s.stop();
    s.play();
    run(0.7);  // into the second pass
    s.loop = false;
    run(0.25);
    EXPECT_TRUE(s.is_playing());
    run(0.1);
    EXPECT_FALSE(s.is_playing()) << "it ends at 1.0 s, the end of the pass it was in";

    // Loop switched on while it plays: it goes on past its length.
    s.play();
    run(0.2);
    s.loop = true;
    run(2.0);
    EXPECT_TRUE(s.is_playing());
    EXPECT_TRUE(rec().hearing("beep")->loop);
}

TEST_F(AudioTest, MusicSourcesPlayAtTheMusicVolumeAndEverythingElseAtTheEffectsVolume) {
    AudioSource& music = source("Music");
    music.clip = clip("theme");
    music.loop = true;
    music.music = true;
    music.volume = 0.5f;
    AudioSource& speaker = source();
    speaker.clip = clip("beep");
    audio().master_volume = 0.8f;
    audio().music_volume = 0.4f;
    music.play();
    speaker.play();
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(gain_of("theme"), 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(gain_of("beep"), 0.8f);
    // A click played over the music is an effect, whichever source plays it.
    music.play_one_shot(clip("tick"));
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(gain_of("tick"), 0.5f * 0.8f);
    // Louder music never needs louder effects.
    audio().master_volume = 0.0f;
    audio().music_volume = 1.0f;
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(gain_of("theme"), 0.5f);
    EXPECT_FLOAT_EQ(gain_of("beep"), 0.0f);
}

TEST_F(AudioTest, SoundsRunOnRealTimeWhileTheGameClockIsStopped) {
    AudioSource& s = source();
    s.clip = clip("beep");
    s.play();
    engine.clock.time_scale = 0.0;
    run(0.3);
    EXPECT_TRUE(s.is_playing());
    run(0.2);
    EXPECT_FALSE(s.is_playing()) << "a paused game does not hold its sounds";
}

TEST_F(AudioTest, ClipsAtAPointFadeWithDistanceAndPanTowardTheirSide) {
    SceneObject& camera = engine.create_object("Main Camera");
    camera.set_tag("MainCamera");
    camera.transform().set_position({10, 0, 0});
    struct Case {
        glm::vec3 at;
        float volume;
        float gain;
        int pan_sign;
    };
    // min_distance 5, max_distance 500 (Audio.h): full volume within 5, then 5 / distance.
    const Case cases[] = {
        {{10, 0, 3}, 1.0f, 1.0f, 0},     {{10, 0, 50}, 1.0f, 0.1f, 0},   {{10, 0, 50}, 0.5f, 0.05f, 0},
        {{30, 0, 0}, 1.0f, 0.25f, 1},    {{-10, 0, 0}, 1.0f, 0.25f, -1}, {{10, 0, 600}, 1.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        play_clip_at_point(clip("tick"), c.at, c.volume);
        engine.step(kFrame);
        ASSERT_EQ(rec().heard().size(), 1u);
        const auto& h = rec().heard().front();
        EXPECT_NEAR(h.gain, c.gain, 1e-5f) << c.at.x << "," << c.at.z;
        if (c.pan_sign == 0) EXPECT_NEAR(h.pan, 0.0f, 1e-5f);
        else EXPECT_EQ(h.pan > 0.0f ? 1 : -1, c.pan_sign);
        const AudioEvent& e = rec().events().back();
        EXPECT_EQ(e.kind, AudioEvent::Kind::AtPoint);
        EXPECT_EQ(e.position, c.at);
        EXPECT_EQ(e.source, "");
        audio().stop_all();
        engine.step(kFrame);
    }
    // No listener: full volume, centred.
    engine.destroy(camera);
    engine.step(kFrame);
    play_clip_at_point(clip("tick"), {1000, 0, 0}, 1.0f);
    engine.step(kFrame);
    EXPECT_FLOAT_EQ(gain_of("tick"), 1.0f);
    play_clip_at_point(nullptr, {0, 0, 0});  // nothing
    EXPECT_EQ(rec().heard().size(), 1u);
}

// ---- Clips -------------------------------------------------------------------------

TEST(ClipSynthTest, DefinitionsMakeTheTonesNoiseSweepsAndNotesTheyDescribe) {
    std::string error;
    auto build = [&](const char* text) {
        AudioClipPtr c = ClipSynth::build(nlohmann::json::parse(text), "t", "t.json", error);
        if (c == nullptr) throw std::runtime_error(error);
        return c;
    };

    // A sine tone: its length, its pitch, its level.
    auto tone = build(R"({"sample_rate": 22050, "type": "tone", "frequency": 440, "duration": 1, "volume": 0.5})");
    EXPECT_EQ(tone->sample_rate(), 22050);
    EXPECT_EQ(tone->channels(), 1);
    EXPECT_NEAR(tone->length(), 1.0, 1e-4);
    EXPECT_NEAR(crossing_rate(tone->samples(), 0, 22050, 22050), 440.0, 2.0);
    EXPECT_NEAR(tone->peak(), 0.5f, 0.01f);

    // A square wave sits at its full level nearly all the time.
    auto square = build(R"({"type": "tone", "wave": "square", "frequency": 200, "duration": 0.5})");
    int full = 0;
    for (float v : square->samples()) full += std::fabs(v) > 0.99f ? 1 : 0;
    EXPECT_GT(full, static_cast<int>(square->frames() * 0.95));

    // Noise: loud, no pitch (far more crossings than any tone here), and the
    // same seed gives the same burst.
    auto noise = build(R"({"type": "noise", "duration": 0.5, "seed": 4})");
    EXPECT_GT(noise->peak(), 0.5f);
    EXPECT_GT(crossing_rate(noise->samples(), 0, noise->frames(), 44100), 5000.0);
    EXPECT_EQ(noise->samples(), build(R"({"type": "noise", "duration": 0.5, "seed": 4})")->samples());
    EXPECT_NE(noise->samples(), build(R"({"type": "noise", "duration": 0.5, "seed": 5})")->samples());
    // A low-pass takes the hiss out.
    auto dull = build(R"({"type": "noise", "duration": 0.5, "seed": 4, "lowpass": 300})");
    EXPECT_LT(crossing_rate(dull->samples(), 0, dull->frames(), 44100),
              crossing_rate(noise->samples(), 0, noise->frames(), 44100) / 3);

    // A sweep rises from its start to its end frequency.
    auto sweep = build(R"({"type": "sweep", "from": 200, "to": 2000, "duration": 1})");
    EXPECT_NEAR(crossing_rate(sweep->samples(), 0, 4410, 44100), 290.0, 15.0);  // 29 cycles in its first 0.1 s
    EXPECT_NEAR(crossing_rate(sweep->samples(), 39690, 44100, 44100), 1910.0, 40.0);  // 191 in its last
    auto exp_sweep = build(R"({"type": "sweep", "from": 200, "to": 2000, "curve": "exponential", "duration": 1})");
    // Half-way an exponential sweep is at the geometric mean (632 Hz), a linear one at 1100 Hz.
    EXPECT_NEAR(crossing_rate(exp_sweep->samples(), 20948, 23152, 44100), 632.0, 40.0);
    EXPECT_NEAR(crossing_rate(sweep->samples(), 20948, 23152, 44100), 1100.0, 50.0);

    // An envelope: ramps up over the attack, falls to the sustain level over
    // the decay, holds, and releases to silence at the end.
    auto shaped = build(R"({"type": "tone", "frequency": 1000, "duration": 1,
                            "envelope": {"attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.2}})");
    const auto& s = shaped->samples();
    EXPECT_NEAR(peak_of(s, 2160, 2250), 0.5f, 0.03f);     // 0.05 s: half-way up
    EXPECT_NEAR(peak_of(s, 4400, 4500), 1.0f, 0.03f);     // 0.1 s: the top
    EXPECT_NEAR(peak_of(s, 13230, 17640), 0.5f, 0.03f);   // 0.3..0.4 s: sustain
    EXPECT_NEAR(peak_of(s, 39690, 39780), 0.25f, 0.03f);  // 0.9 s: half-way down
    EXPECT_LT(peak_of(s, 44000, 44100), 0.01f);

    // Notes in time: a beat is 0.5 s at 120 per minute; a rest is silence;
    // ":2" holds a note two beats. The top-level length pads the end.
    auto notes = build(R"({"length": 2.5, "layers": [
        {"type": "notes", "tempo": 120, "notes": ["A4", "-", "A5:2"]}]})");
    EXPECT_NEAR(notes->length(), 2.5, 1e-4);
    EXPECT_NEAR(crossing_rate(notes->samples(), 1000, 21000, 44100), 440.0, 5.0);
    EXPECT_LT(peak_of(notes->samples(), 22500, 43500), 1e-6f);
    EXPECT_NEAR(crossing_rate(notes->samples(), 45000, 87000, 44100), 880.0, 5.0);
    EXPECT_LT(peak_of(notes->samples(), 88300, 110250), 1e-6f);
    EXPECT_NEAR(ClipSynth::note_frequency("A4"), 440.0, 1e-9);
    EXPECT_NEAR(ClipSynth::note_frequency("C4"), 261.6256, 1e-3);
    EXPECT_NEAR(ClipSynth::note_frequency("Bb3"), ClipSynth::note_frequency("A#3"), 1e-9);
    EXPECT_EQ(ClipSynth::note_frequency("H2"), 0.0);

    // Layers mix, and the mix never leaves -1..1.
    auto loud = build(R"({"layers": [{"type": "tone", "wave": "square", "frequency": 100, "duration": 0.2, "volume": 3},
                                     {"type": "noise", "duration": 0.2, "volume": 3}]})");
    EXPECT_LE(loud->peak(), 1.0f);
}

// A synthesised clip's length is known when it loads (voices are timed by
// it) and its samples are mixed only when first asked for: the length must
// be the one the mix then has, wherever the pieces start and end.
TEST(ClipSynthTest, AClipKnowsItsLengthBeforeItsSamplesAreMixed) {
    struct Case {
        const char* definition;
        std::size_t frames;
    };
    const Case cases[] = {
        {R"({"sample_rate": 8000, "type": "tone", "frequency": 440, "duration": 0.5})", 4000},
        // A late start leaves silence in front; the end of the latest piece counts, not the last one.
        {R"({"sample_rate": 8000, "layers": [{"type": "tone", "frequency": 300, "start": 0.25, "duration": 0.5},
                                             {"type": "noise", "duration": 0.1}]})", 6000},
        // A length cuts the pieces short or pads them with silence.
        {R"({"sample_rate": 8000, "length": 0.2, "type": "noise", "duration": 1})", 1600},
        {R"({"sample_rate": 8000, "length": 1.5, "type": "sweep", "from": 100, "to": 900, "duration": 0.5})", 12000},
        // Notes and rests follow each other at the tempo: 4 beats at 120 per minute.
        {R"({"sample_rate": 8000, "type": "notes", "tempo": 120, "notes": ["C4", "-", "E4:2"]})", 16000},
    };
    for (const Case& c : cases) {
        std::string error;
        AudioClipPtr clip = ClipSynth::build(nlohmann::json::parse(c.definition), "t", "t.json", error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_FALSE(clip->samples_made()) << c.definition;
        EXPECT_EQ(clip->frames(), c.frames) << c.definition;
        EXPECT_EQ(clip->samples().size(), c.frames) << c.definition;
        EXPECT_TRUE(clip->samples_made());
        EXPECT_GT(clip->peak(), 0.05f) << c.definition;
    }
}

TEST(ClipSynthTest, BrokenDefinitionsNameTheFileThePlaceAndTheProblem) {
    struct Case {
        const char* definition;
        const char* message;
    };
    const Case cases[] = {
        {R"([1, 2])", "boom.json: /: expected an object"},
        {R"({"type": "tone", "duration": 1})", "boom.json: /: missing \"frequency\""},
        {R"({"layers": [{"type": "tone", "frequency": 440}]})", "boom.json: /layers/0: missing \"duration\""},
        {R"({"layers": [{"type": "tone", "frequency": 440, "duration": 1, "pitch": 3}]})",
         "boom.json: /layers/0/pitch: unknown key \"pitch\""},
        {R"({"layers": [{"type": "tone", "frequency": -5, "duration": 1}]})",
         "boom.json: /layers/0/frequency: value -5 out of range 1..24000"},
        {R"({"layers": [{"type": "tone", "wave": "organ", "frequency": 5, "duration": 1}]})",
         "boom.json: /layers/0/wave: unknown wave \"organ\""},
        {R"({"layers": [{"type": "chirp"}]})", "boom.json: /layers/0/type: unknown layer type \"chirp\""},
        {R"({"layers": [{"duration": 1}]})", "boom.json: /layers/0: missing \"type\""},
        {R"({"layers": [{"type": "notes", "notes": ["C4", "X9"]}]})", "boom.json: /layers/0/notes/1: \"X9\" is not a note"},
        {R"({"layers": [{"type": "notes", "notes": ["C4:0"]}]})", "boom.json: /layers/0/notes/0: bad note length \"0\""},
        {R"({"layers": [{"type": "noise", "duration": 1, "envelope": {"sustain": 2}}]})",
         "boom.json: /layers/0/envelope/sustain: value 2 out of range 0..1"},
        {R"({"layers": [{"type": "noise", "duration": 61}]})", "boom.json: /layers/0/duration: value 61 out of range 0..60"},
        {R"({"layers": [{"type": "noise", "duration": 40, "start": 30}]})", "boom.json: /: the sound runs past 60 seconds"},
        {R"({"layers": []})", "boom.json: /: the sound is empty"},
        {R"({"sample_rate": 100, "type": "noise", "duration": 1})", "boom.json: /sample_rate: value 100 out of range"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(ClipSynth::build(nlohmann::json::parse(c.definition), "boom", "boom.json", error), nullptr)
            << c.definition;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "expected \"" << c.message << "\" at the start of: " << error;
    }
}

TEST(ClipLibraryTest, WavFilesAndDefinitionsLoadByNameFromTheSoundsFolderOnly) {
    const fs::path dir = make_dir("lib");
    const fs::path sounds = dir / "sounds";
    // A 16-bit mono ramp at 22050 Hz, a 16-bit stereo pair, an 8-bit file.
    std::vector<int> ramp;
    for (int i = 0; i < 2205; ++i) ramp.push_back((i % 200) * 100 - 10000);
    write_wav(sounds / "ramp.wav", 22050, 1, 16, ramp);
    write_wav(sounds / "pair.wav", 44100, 2, 16, {16384, -16384, 8192, -8192});
    write_wav(sounds / "old.wav", 11025, 1, 8, {128, 255, 0, 192});
    write_text(sounds / "both.json", kBeep);
    write_wav(sounds / "both.wav", 8000, 1, 16, std::vector<int>(800, 1000));
    write_text(sounds / "beep.json", kBeep);
    write_text(sounds / "broken.wav", "RIFF....not a wave file at all");
    write_text(sounds / "bad.json", "{\"type\": \"tone\", ");
    write_text(dir / "secret.json", kBeep);

    ClipLibrary library(sounds);
    std::string error;
    AudioClipPtr r = library.find("ramp", error);
    ASSERT_NE(r, nullptr) << error;
    EXPECT_EQ(r->name(), "ramp");
    EXPECT_EQ(r->sample_rate(), 22050);
    EXPECT_EQ(r->channels(), 1);
    EXPECT_NEAR(r->length(), 0.1, 1e-6);
    for (std::size_t i : {0u, 1u, 150u, 2204u}) EXPECT_NEAR(r->samples()[i], ramp[i] / 32768.0f, 1e-4f) << i;

    AudioClipPtr p = library.find("pair", error);
    ASSERT_NE(p, nullptr) << error;
    EXPECT_EQ(p->channels(), 2);
    EXPECT_EQ(p->frames(), 2u);
    EXPECT_NEAR(p->samples()[0], 0.5f, 1e-4f);
    EXPECT_NEAR(p->samples()[1], -0.5f, 1e-4f);

    AudioClipPtr o = library.find("old", error);
    ASSERT_NE(o, nullptr) << error;
    EXPECT_NEAR(o->samples()[0], 0.0f, 0.01f);
    EXPECT_NEAR(o->samples()[1], 1.0f, 0.01f);
    EXPECT_NEAR(o->samples()[2], -1.0f, 0.01f);

    AudioClipPtr b = library.find("both", error);
    ASSERT_NE(b, nullptr) << error;
    EXPECT_EQ(b->sample_rate(), 8000) << "a recording wins over a definition of the same name";
    EXPECT_EQ(library.find("beep", error).get(), library.find("beep", error).get()) << "cached: one clip per name";

    struct Bad {
        const char* name;
        const char* message;
    };
    const Bad bad[] = {
        {"broken", "broken.wav: not a readable WAV file"},
        {"bad", "bad.json: parse error at line 1"},
        {"nothing", "unknown sound \"nothing\""},
        {"../secret", "sound \"../secret\": not a valid sound name"},
        {"sub/beep", "not a valid sound name"},
        {".hidden", "not a valid sound name"},
        {"", "not a valid sound name"},
        {"/etc/passwd", "not a valid sound name"},
    };
    for (const Bad& c : bad) {
        error.clear();
        EXPECT_EQ(library.find(c.name, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST_F(AudioTest, SceneFilesNameClipsAndAnUnknownOneStopsTheLoad) {
    write_text(dir_ / "build.json", R"({"scenes": ["Good", "Bad"]})");
    write_text(dir_ / "scenes" / "Good.json",
               R"({"objects": [{"name": "Horn", "components": [{"type": "AudioSource", "clip": "beep", "volume": 0.25}]},
                               {"name": "Quiet", "components": [{"type": "AudioSource", "clip": null}]}]})");
    write_text(dir_ / "scenes" / "Bad.json",
               R"({"objects": [{"name": "Horn", "components": [{"type": "AudioSource", "clip": "nosuch"}]}]})");
    engine.scenes().read_build_order();
    engine.scenes().load_now("Good");
    AudioSource& horn = *engine.find("Horn")->get_component<AudioSource>();
    EXPECT_EQ(horn.clip, audio().clip("beep")) << "the same cached clip";
    // Headless, nothing has asked for the synthesised samples yet; they are
    // mixed when asked for, at the length the clip promised.
    EXPECT_FALSE(horn.clip->samples_made());
    const std::size_t promised = horn.clip->frames();
    EXPECT_GT(horn.clip->peak(), 0.1f);
    EXPECT_TRUE(horn.clip->samples_made());
    EXPECT_EQ(horn.clip->samples().size(), promised);
    EXPECT_FLOAT_EQ(horn.volume, 0.25f);
    EXPECT_EQ(engine.find("Quiet")->get_component<AudioSource>()->clip, nullptr);
    try {
        engine.scenes().load_scene("Bad");
        ADD_FAILURE() << "a scene with an unknown sound loaded";
    } catch (const SceneError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("Bad.json: /objects/0/components/0/clip: unknown sound \"nosuch\""), std::string::npos)
            << text;
    }
}

// The game's own sound definitions: every one builds, is heard, does not
// clip, and the loops wrap without a click.
TEST(GameSoundsTest, EverySoundDefinitionBuildsAndTheLoopsWrapCleanly) {
    const fs::path sounds = fs::path(ISH_SOURCE_DIR) / "assets" / "sounds";
    ClipLibrary library(sounds);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(sounds)) {
        if (entry.path().extension() == ".json" || entry.path().extension() == ".wav") names.push_back(entry.path().stem().string());
    }
    for (const char* wanted : {"click", "rocket_launch", "explosion", "transform_whine", "footsteps", "gun_shot", "music",
                               "pickup", "success", "failure", "hit_1", "hit_2"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    }
    for (const std::string& name : names) {
        std::string error;
        AudioClipPtr c = library.find(name, error);
        ASSERT_NE(c, nullptr) << error;
        const std::size_t promised = c->frames();  // known before the samples are mixed
        EXPECT_GT(c->peak(), 0.1f) << name << " is too quiet to hear";
        EXPECT_EQ(c->samples().size(), promised) << name;
        std::size_t clipped = 0;
        for (float v : c->samples()) clipped += std::fabs(v) >= 0.999f ? 1 : 0;
        EXPECT_LE(clipped, c->samples().size() / 1000) << name << " clips";
        EXPECT_LE(c->length(), 30.0) << name;
    }
    // Loops: silent at both ends, so the wrap does not click.
    for (const char* loop : {"footsteps", "music"}) {
        std::string error;
        AudioClipPtr c = library.find(loop, error);
        ASSERT_NE(c, nullptr) << error;
        const std::size_t n = c->samples().size();
        EXPECT_LT(std::fabs(c->samples().front()), 0.02f) << loop;
        EXPECT_LT(peak_of(c->samples(), n - 20, n), 0.02f) << loop;
    }
    std::string error;
    // The music is a tune in time: a whole number of beats at its tempo (8 bars of 4 at 112 per minute).
    EXPECT_NEAR(library.find("music", error)->length(), 32 * 60.0 / 112.0, 1e-3);
}

// ---- The sound device --------------------------------------------------------------

// Reads SDL's disk driver output: raw signed 16-bit samples, interleaved.
std::vector<int16_t> read_raw(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> out;
    int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), 2)) out.push_back(s);
    return out;
}

TEST_F(AudioTest, TheMixerDeviceSoundsWhatASourcePlays) {
    // SDL's disk driver writes the mix to a file at the pace of a real device.
    const fs::path out = dir_ / "mix.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    std::string error;
    std::unique_ptr<MixerAudioBackend> mixer = MixerAudioBackend::open(error);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(mixer, nullptr) << error;
    const int rate = mixer->frequency();
    const int channels = mixer->device_channels();
    ASSERT_GT(rate, 0);
    ASSERT_GE(channels, 1);
    audio().set_backend(std::move(mixer));

    // A 1 kHz tone at 22050 Hz (the device converts it), played loud then quiet.
    write_text(dir_ / "sounds" / "kilo.json",
               R"({"sample_rate": 22050, "type": "tone", "frequency": 1000, "duration": 0.4, "volume": 0.8,
                   "envelope": {"attack": 0.001, "release": 0.001}})");
    AudioSource& s = source();
    s.clip = clip("kilo");
    EXPECT_TRUE(s.clip->samples_made()) << "with a device, a clip is mixed while it loads, not when it first plays";
    auto wall = std::chrono::steady_clock::now();
    auto pump = [&](double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto now = std::chrono::steady_clock::now();
            engine.step(std::chrono::duration<double>(now - wall).count());
            wall = now;
        }
    };
    pump(0.2);
    s.play();
    pump(0.6);
    s.volume = 0.25f;
    s.play();
    pump(0.6);
    // At a point 10 units to the listener's right, then to its left: half as
    // loud (5 / distance), and panned toward its side.
    SceneObject& listener = engine.create_object("Main Camera");
    listener.set_tag("MainCamera");
    play_clip_at_point(clip("kilo"), {10, 0, 0}, 1.0f);
    pump(0.6);
    play_clip_at_point(clip("kilo"), {-10, 0, 0}, 1.0f);
    pump(0.6);
    audio().set_backend(std::make_unique<RecordingAudioBackend>());  // closes the device, flushing the file

    const std::vector<int16_t> raw = read_raw(out);
    ASSERT_GT(raw.size(), static_cast<std::size_t>(rate * channels)) << "the device wrote about 1.4 s";
    ASSERT_EQ(channels, 2) << "the disk device mixes in stereo";
    // The two channels as floats.
    std::vector<float> left, right;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        left.push_back(raw[i] / 32768.0f);
        right.push_back(raw[i + 1] / 32768.0f);
    }
    // Segments where something sounds in either channel.
    struct Burst {
        std::size_t from, to;
    };
    std::vector<Burst> bursts;
    const std::size_t gap = rate / 20;  // 50 ms of silence separates two sounds
    std::size_t last_loud = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (std::max(std::fabs(left[i]), std::fabs(right[i])) < 0.01f) continue;
        if (bursts.empty() || i - last_loud > gap) bursts.push_back({i, i});
        bursts.back().to = i;
        last_loud = i;
    }
    ASSERT_EQ(bursts.size(), 4u) << "four plays, four sounds";
    EXPECT_GT(bursts[0].from, static_cast<std::size_t>(rate / 10)) << "silence before the first play";
    for (const Burst& b : bursts) {
        const double seconds = static_cast<double>(b.to - b.from) / rate;
        EXPECT_NEAR(seconds, 0.4, 0.02) << "the whole clip, its tail not cut off";
        EXPECT_NEAR(crossing_rate(right, b.from, b.to, rate), 1000.0, 30.0) << "the clip's pitch";
    }
    const float loud = peak_of(left, bursts[0].from, bursts[0].to);
    const float quiet = peak_of(left, bursts[1].from, bursts[1].to);
    EXPECT_NEAR(loud, 0.8f, 0.08f);
    EXPECT_NEAR(peak_of(right, bursts[0].from, bursts[0].to) / loud, 1.0f, 0.03f) << "a plain source sounds centred";
    EXPECT_NEAR(quiet / loud, 0.25f, 0.03f) << "the source's volume reaches the device";
    // Panned by 0.8 toward its side (Audio::place): the near channel at the
    // distance's gain, the far one at a fifth of it.
    const float right_near = peak_of(right, bursts[2].from, bursts[2].to);
    const float right_far = peak_of(left, bursts[2].from, bursts[2].to);
    const float left_near = peak_of(left, bursts[3].from, bursts[3].to);
    const float left_far = peak_of(right, bursts[3].from, bursts[3].to);
    EXPECT_NEAR(right_near / loud, 0.5f, 0.05f) << "five units' full volume over ten units' distance";
    EXPECT_NEAR(left_near / loud, 0.5f, 0.05f);
    EXPECT_NEAR(right_far / right_near, 0.2f, 0.04f) << "a sound on the right is heard on the right";
    EXPECT_NEAR(left_far / left_near, 0.2f, 0.04f) << "a sound on the left is heard on the left";
}

}  // namespace
