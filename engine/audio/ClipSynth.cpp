/*
 * Builds clips from JSON definitions made of tones, noises, sweeps and notes. build() walks the
 * definition with a Reader, which throws a SynthError naming the JSON path at the first problem,
 * and read_layer() flattens each layer into Pieces, one for every sounding note. Limits on length,
 * piece count and total work are checked before the clip is created. Mixing is deferred: the clip
 * keeps the Pieces in a function that runs render() over them when samples are first wanted,
 * adding all of them into one mono buffer.
 */
#include "engine/audio/ClipSynth.h"

#include "engine/files/Printable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace ish {
namespace {

constexpr double kMaxSeconds = 60.0;
// Bounds on the work one definition may ask for, so that a broken or hostile
// file cannot stall a scene load: the game's longest clip (the music, 54
// layers, 181 notes, 4.7 million samples) builds in a few tens of
// milliseconds; these allow several times that.
constexpr std::size_t kMaxLayers = 256;
constexpr std::size_t kMaxPieces = 4096;               // tones, noises, sweeps and notes in all
// One piece of 60 seconds at 96000 Hz is 5.76 million samples, so four of them fit (23.04 million)
// and a fifth does not.
constexpr double kMaxRenderedSamples = 24'000'000.0;   // summed over every piece

// Thrown by Reader::fail and caught in build(), which turns it into the error string.
struct SynthError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Walks a definition, naming the JSON path in every problem.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    // Joins the steps pushed so far, so a bad third note in the first layer is reported at
    // /layers/0/notes/2. At the top level the path is just "/".
    [[noreturn]] void fail(const std::string& problem) const {
        std::string path;
        for (const std::string& p : path_) path += "/" + p;
        throw SynthError(file_ + ": " + (path.empty() ? "/" : path) + ": " + problem);
    }
    // Every push needs a pop on the way out, or later messages name the wrong place. Failing needs
    // none, as the exception ends the reading.
    void push(std::string part) { path_.push_back(std::move(part)); }
    void pop() { path_.pop_back(); }

    // Refuses keys outside the list, so that a misspelt optional key is reported instead of
    // silently leaving its default.
    void only(const nlohmann::json& obj, std::initializer_list<const char*> keys) {
        for (const auto& [k, v] : obj.items()) {
            bool ok = false;
            for (const char* key : keys) ok = ok || k == key;
            if (!ok) {
                push(printable(k, 60));
                fail("unknown key " + quote(k));
            }
        }
    }
    // The bounds apply to a value in the file, not to the fallback. Callers use that: a missing
    // lowpass yields 0, which means no filter, although a written one must be at least 1.
    double number(const nlohmann::json& obj, const char* key, double fallback, double lo, double hi, bool required = false) {
        if (!obj.contains(key)) {
            if (required) fail(std::string("missing \"") + key + "\"");
            return fallback;
        }
        push(key);
        const nlohmann::json& v = obj[key];
        if (!v.is_number()) fail("expected a number");
        const double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) {
            fail("value " + printable(v.dump(), 40) + " out of range " + fmt(lo) + ".." + fmt(hi));
        }
        pop();
        return d;
    }
    std::string text(const nlohmann::json& obj, const char* key, const std::string& fallback) {
        if (!obj.contains(key)) return fallback;
        push(key);
        if (!obj[key].is_string()) fail("expected a string");
        std::string s = obj[key].get<std::string>();
        pop();
        return s;
    }

private:
    static std::string fmt(double d) {
        char buf[32];
        auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, ptr);
    }
    std::string file_;
    std::vector<std::string> path_;
};

enum class Wave { Sine, Square, Triangle, Saw };

Wave read_wave(Reader& r, const nlohmann::json& layer) {
    const std::string w = r.text(layer, "wave", "sine");
    if (w == "sine") return Wave::Sine;
    if (w == "square") return Wave::Square;
    if (w == "triangle") return Wave::Triangle;
    if (w == "saw") return Wave::Saw;
    // text() has already taken the key off the path, so it is pushed again for the message.
    r.push("wave");
    r.fail("unknown wave " + quote(w) + " (expected sine, square, triangle, saw)");
}

// One period of a sine, sampled finely enough that linear interpolation
// stays within 1e-7 of the true value (far below a 16-bit sample's step).
// Building a long music clip calls this millions of times; a table keeps the
// clip's build inside a scene load's budget.
constexpr int kSineTableSize = 8192;
const std::vector<double>& sine_table() {
    static const std::vector<double> table = [] {
        // One entry more than the table size, so that interpolating from the last step can read
        // the entry at i + 1.
        std::vector<double> t(kSineTableSize + 1);
        for (int i = 0; i <= kSineTableSize; ++i) t[i] = std::sin(2.0 * std::numbers::pi * i / kSineTableSize);
        return t;
    }();
    return table;
}

// A phase of 0.25 gives x = 2048 exactly, the top of the sine. A phase of 1 would have i + 1 read
// past the end, so callers must wrap it first.
double fast_sine(double phase) {  // phase in [0, 1)
    static const double* const table = sine_table().data();
    const double x = phase * kSineTableSize;
    const auto i = static_cast<int>(x);
    const double frac = x - i;
    return table[i] + (table[i + 1] - table[i]) * frac;
}

// phase in [0, 1)
double wave_value(Wave w, double phase) {
    // Each shape stays within -1..1. The triangle starts at -1, crosses 0 at phase 0.25, peaks at
    // 0.5 and falls back.
    switch (w) {
        case Wave::Sine: return fast_sine(phase);
        case Wave::Square: return phase < 0.5 ? 1.0 : -1.0;
        case Wave::Triangle: return 1.0 - 4.0 * std::fabs(phase - 0.5);
        case Wave::Saw: return 2.0 * phase - 1.0;
    }
    return 0.0;
}

struct Envelope {
    double attack = 0.005;
    double decay = 0.0;
    double sustain = 1.0;
    double release = 0.01;

    // The same shape squeezed, if need be, into a sound lasting d seconds
    // (attack, decay and release keep their proportions).
    [[nodiscard]] Envelope fitted(double d) const {
        Envelope e = *this;
        const double total = attack + decay + release;
        // With attack 0.1, decay 0.1 and release 0.2 in a sound of 0.2 seconds, k is 0.5 and the
        // parts become 0.05, 0.05 and 0.1. An envelope that already fits is left alone, and the
        // sustain level is not scaled.
        if (total > d && total > 0.0) {
            const double k = d / total;
            e.attack *= k;
            e.decay *= k;
            e.release *= k;
        }
        return e;
    }

    // Level at time t of a sound lasting d seconds.
    [[nodiscard]] double at(double t, double d) const { return fitted(d).level(t, d); }

    // Level at time t of a sound lasting d seconds, for an envelope already
    // fitted to d.
    [[nodiscard]] double level(double t, double d) const {
        const double a = attack, dc = decay, rl = release;
        if (t < 0.0 || t >= d) return 0.0;
        // The order of these tests also prevents division by zero: with an attack or decay of 0
        // its branch can't be reached.
        if (t < a) return t / a;
        if (t < a + dc) return 1.0 - (1.0 - sustain) * (t - a) / dc;
        if (t < d - rl) return sustain;
        // The release falls in a straight line from the sustain level to 0 at d.
        return rl > 0.0 ? sustain * (d - t) / rl : sustain;
    }
};

Envelope read_envelope(Reader& r, const nlohmann::json& layer) {
    Envelope e;
    // Without an envelope the defaults stay, a 5 ms attack and a 10 ms release, which soften the
    // start and end of the sound.
    if (!layer.contains("envelope")) return e;
    r.push("envelope");
    const nlohmann::json& j = layer["envelope"];
    if (!j.is_object()) r.fail("expected an object {attack, decay, sustain, release}");
    r.only(j, {"attack", "decay", "sustain", "release"});
    e.attack = r.number(j, "attack", e.attack, 0.0, kMaxSeconds);
    e.decay = r.number(j, "decay", e.decay, 0.0, kMaxSeconds);
    e.sustain = r.number(j, "sustain", e.sustain, 0.0, 1.0);
    e.release = r.number(j, "release", e.release, 0.0, kMaxSeconds);
    r.pop();
    return e;
}

// One piece of sound to mix: frequency as a function of local time (0 for noise).
struct Piece {
    double start = 0.0;
    double duration = 0.0;
    double volume = 1.0;
    // Stored as written; render() fits it to the duration.
    Envelope envelope;
    Wave wave = Wave::Sine;
    bool noise = false;
    // Cutoff in Hz, used for noise only; 0 leaves the noise unfiltered.
    double lowpass = 0.0;
    // Equal values mean a steady pitch.
    double from = 0.0, to = 0.0;
    bool exponential = false;
};

class Rng {
public:
    // A zero state would stay zero under the shifts and xors below, so seed 0 is replaced by a
    // fixed nonzero value.
    explicit Rng(uint64_t seed) : s_(seed == 0 ? 0x9e3779b97f4a7c15ull : seed) {}
    double next() {  // -1..1
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        // The top 53 bits, which a double holds exactly, divided by 2^52 give 0 up to just under
        // 2; subtracting 1 centres that on 0.
        return static_cast<double>(s_ >> 11) / static_cast<double>(1ull << 52) - 1.0;
    }

private:
    uint64_t s_;
};

// Adds one piece to the mix, growing the buffer if the piece ends beyond it. Nothing is clipped
// here, so overlapping pieces may exceed 1 until the final clamp.
void render(const Piece& p, int rate, std::vector<double>& mix, Rng& rng) {
    const auto first = static_cast<std::size_t>(std::llround(p.start * rate));
    const auto count = static_cast<std::size_t>(std::llround(p.duration * rate));
    if (mix.size() < first + count) mix.resize(first + count, 0.0);
    double phase = 0.0;
    double low = 0.0;
    // Weight of a one-pole low-pass filter: 1000 Hz at a rate of 44100 gives about 0.133, so each
    // output moves 13 percent of the way to the new random value. A weight of 1 passes the noise
    // unchanged.
    const double alpha = p.lowpass > 0.0 ? 1.0 - std::exp(-2.0 * std::numbers::pi * p.lowpass / rate) : 1.0;
    const bool sweeping = p.to != p.from && p.duration > 0.0;
    // An exponential sweep multiplies the frequency by the same factor every
    // sample: from · (to/from)^(t/duration) without a pow per sample.
    const double sweep_factor =
        sweeping && p.exponential ? std::pow(p.to / p.from, 1.0 / (p.duration * rate)) : 1.0;
    // Runs alongside the loop. A sweep from 100 to 400 Hz passes 200 Hz halfway in time, where a
    // linear one would be at 250.
    double exp_f = p.from;
    // Fitted once here, so that the loop can call level() directly rather than refit for every
    // sample.
    const Envelope envelope = p.envelope.fitted(p.duration);
    const double seconds_per_sample = 1.0 / rate;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * seconds_per_sample;
        double v;
        if (p.noise) {
            low += alpha * (rng.next() - low);
            v = low;
        } else {
            double f = p.from;
            if (sweeping) {
                if (p.exponential) {
                    f = exp_f;
                    exp_f *= sweep_factor;
                } else {
                    f = p.from + (p.to - p.from) * (t / p.duration);
                }
            }
            // The phase is summed step by step rather than computed from t, so the wave stays
            // continuous while the frequency changes. A step can exceed 1 (24000 Hz at a rate of
            // 8000 gives 3), hence a loop and not a single subtraction.
            v = wave_value(p.wave, phase);
            phase += f / rate;
            while (phase >= 1.0) phase -= 1.0;  // cheaper than floor without SSE4.1
        }
        mix[first + i] += v * p.volume * envelope.level(t, p.duration);
    }
}

// Checks one layer and appends its pieces. The fields shared by every type are read first into
// base; then each type lists the keys it accepts, so a key belonging to another type is an error.
void read_layer(Reader& r, const nlohmann::json& layer, std::vector<Piece>& out) {
    if (!layer.is_object()) r.fail("expected a layer object");
    if (!layer.contains("type")) r.fail("missing \"type\" (tone, noise, sweep, notes)");
    const std::string type = r.text(layer, "type", "");
    Piece base;
    base.start = r.number(layer, "start", 0.0, 0.0, kMaxSeconds);
    base.volume = r.number(layer, "volume", 1.0, 0.0, 4.0);
    base.envelope = read_envelope(r, layer);
    if (type == "tone") {
        r.only(layer, {"type", "start", "volume", "envelope", "wave", "frequency", "duration"});
        base.wave = read_wave(r, layer);
        // A frequency must be written; the 0.0 fallback is never returned because the key is
        // required.
        base.from = base.to = r.number(layer, "frequency", 0.0, 1.0, 24000.0, true);
        base.duration = r.number(layer, "duration", 0.0, 0.0, kMaxSeconds, true);
        out.push_back(base);
    } else if (type == "noise") {
        r.only(layer, {"type", "start", "volume", "envelope", "duration", "lowpass"});
        base.noise = true;
        base.duration = r.number(layer, "duration", 0.0, 0.0, kMaxSeconds, true);
        base.lowpass = r.number(layer, "lowpass", 0.0, 1.0, 48000.0);
        out.push_back(base);
    } else if (type == "sweep") {
        r.only(layer, {"type", "start", "volume", "envelope", "wave", "from", "to", "curve", "duration"});
        base.wave = read_wave(r, layer);
        base.from = r.number(layer, "from", 0.0, 1.0, 24000.0, true);
        base.to = r.number(layer, "to", 0.0, 1.0, 24000.0, true);
        base.duration = r.number(layer, "duration", 0.0, 0.0, kMaxSeconds, true);
        const std::string curve = r.text(layer, "curve", "linear");
        if (curve != "linear" && curve != "exponential") {
            r.push("curve");
            r.fail("unknown curve " + quote(curve) + " (expected linear, exponential)");
        }
        base.exponential = curve == "exponential";
        out.push_back(base);
    } else if (type == "notes") {
        r.only(layer, {"type", "start", "volume", "envelope", "wave", "notes", "tempo", "beats"});
        base.wave = read_wave(r, layer);
        const double tempo = r.number(layer, "tempo", 120.0, 1.0, 1000.0);
        const double beats = r.number(layer, "beats", 1.0, 0.001, 64.0);
        // At tempo 120 a beat lasts 0.5 seconds, so "C4:2" sounds for 1 second.
        const double beat_seconds = 60.0 / tempo;
        if (!layer.contains("notes")) r.fail("missing \"notes\"");
        r.push("notes");
        const nlohmann::json& notes = layer["notes"];
        if (!notes.is_array()) r.fail("expected an array of notes");
        // The notes follow one another from the layer's start; t is where the next one begins.
        double t = base.start;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            r.push(std::to_string(i));
            if (!notes[i].is_string() && !notes[i].is_number()) r.fail("expected a note such as \"C4\", \"G#3:2\" or \"-\"");
            // A bare number is a frequency in Hz. Turned into text, it takes the same route as a
            // string such as "440:2".
            std::string note_text = notes[i].is_string() ? notes[i].get<std::string>() : notes[i].dump();
            double length = beats;
            if (const auto colon = note_text.find(':'); colon != std::string::npos) {
                const std::string count = note_text.substr(colon + 1);
                double b = 0.0;
                auto [ptr, ec] = std::from_chars(count.data(), count.data() + count.size(), b);
                // The whole text after the colon must be a number, so "C4:2x" is refused. Writing
                // !(b > 0.0) instead of b <= 0.0 refuses NaN too.
                if (ec != std::errc() || ptr != count.data() + count.size() || !(b > 0.0) || b > 64.0) {
                    r.fail("bad note length " + quote(count) + " (beats, above 0)");
                }
                length = b;
                note_text = note_text.substr(0, colon);
            }
            const double seconds = length * beat_seconds;
            // A rest adds no piece but still moves t forward below.
            if (note_text != "-" && note_text != "rest") {
                const double f = ClipSynth::note_frequency(note_text);
                if (!(f > 0.0)) r.fail(quote(note_text) + " is not a note (C4, F#3, Bb5, a frequency in Hz, or -)");
                // Volume, wave and envelope come from the layer, so the envelope starts afresh on
                // each note.
                Piece p = base;
                p.start = t;
                p.duration = seconds;
                p.from = p.to = f;
                out.push_back(p);
                // Checked while reading, so a huge notes array is stopped early.
                if (out.size() > kMaxPieces) {
                    r.fail("more than " + std::to_string(kMaxPieces) + " notes and layers in one sound");
                }
            }
            t += seconds;
            // Counts rests as well, so a trailing rest can go past the limit.
            if (t > kMaxSeconds) r.fail("the notes run past 60 seconds");
            r.pop();
        }
        r.pop();
    } else {
        r.push("type");
        r.fail("unknown layer type " + quote(type) + " (expected tone, noise, sweep, notes)");
    }
}

}  // namespace

// Returns the frequency in Hz, or 0 for text that is no note. It accepts a plain frequency from 1
// to 24000, or a letter in either case, an optional # or b, and an octave from -1 to 9.
double ClipSynth::note_frequency(const std::string& note) {
    if (note.empty()) return 0.0;
    if (std::isdigit(static_cast<unsigned char>(note[0])) != 0) {
        double hz = 0.0;
        auto [ptr, ec] = std::from_chars(note.data(), note.data() + note.size(), hz);
        if (ec != std::errc() || ptr != note.data() + note.size() || !(hz >= 1.0) || hz > 24000.0) return 0.0;
        return hz;
    }
    // Semitones above C in the same octave, indexed from A. Octaves change at C, which is why A
    // and B hold the highest values.
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(note[0])));
    if (letter < 'A' || letter > 'G') return 0.0;
    int n = semitone[letter - 'A'];
    std::size_t i = 1;
    if (i < note.size() && note[i] == '#') {
        ++n;
        ++i;
    } else if (i < note.size() && note[i] == 'b') {
        --n;
        ++i;
    }
    int octave = 0;
    const char* begin = note.data() + i;
    const char* end = note.data() + note.size();
    auto [ptr, ec] = std::from_chars(begin, end, octave);
    // A missing octave or anything after it fails here, so "C" and "C4x" are not notes.
    if (ec != std::errc() || ptr != end || octave < -1 || octave > 9) return 0.0;
    // A4 gives 5 × 12 + 9 = 69 and thus 440 Hz; C4 gives 60, about 261.6 Hz. Cb4 has n = -1 and
    // lands on 59, the same as B3.
    const int midi = (octave + 1) * 12 + n;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

AudioClipPtr ClipSynth::build(const nlohmann::json& def, std::string name, const std::string& file, std::string& error) {
    Reader r(file);
    try {
        if (!def.is_object()) r.fail("expected an object");
        std::vector<Piece> pieces;
        const bool layered = def.contains("layers");
        const int rate = static_cast<int>(r.number(def, "sample_rate", 44100, 8000, 96000));
        const double volume = r.number(def, "volume", 1.0, 0.0, 4.0);
        // A double holds every whole number in this range exactly; a fraction is dropped when the
        // generator is seeded.
        const double seed = r.number(def, "seed", 1, 0, 4294967295.0);
        const bool has_length = def.contains("length");
        const double length = r.number(def, "length", 0.0, 0.0, kMaxSeconds);
        if (layered) {
            r.only(def, {"description", "sample_rate", "volume", "length", "seed", "layers"});
            r.push("layers");
            const nlohmann::json& layers = def["layers"];
            if (!layers.is_array()) r.fail("expected an array of layers");
            if (layers.size() > kMaxLayers) {
                r.fail(std::to_string(layers.size()) + " layers; a sound has at most " + std::to_string(kMaxLayers));
            }
            for (std::size_t i = 0; i < layers.size(); ++i) {
                r.push(std::to_string(i));
                read_layer(r, layers[i], pieces);
                r.pop();
            }
            r.pop();
        } else {
            // The whole object is one layer; its top-level keys are allowed too.
            nlohmann::json layer = def;
            for (const char* k : {"description", "sample_rate", "length", "seed"}) layer.erase(k);
            // The top-level volume is applied to the finished mix, so leaving it in the layer
            // would apply it twice.
            if (def.contains("volume")) layer.erase("volume");
            read_layer(r, layer, pieces);
        }
        // read_layer() counts only while adding notes, so tones, noises or sweeps after a full
        // notes layer are caught here.
        if (pieces.size() > kMaxPieces) {
            r.fail("more than " + std::to_string(kMaxPieces) + " notes and layers in one sound");
        }
        double work = 0.0;
        for (const Piece& p : pieces) {
            if (p.start + p.duration > kMaxSeconds) r.fail("the sound runs past 60 seconds");
            // Overlapping pieces each count in full, because render() computes every one
            // separately.
            work += p.duration * rate;
        }
        if (work > kMaxRenderedSamples) {
            r.fail("the layers add up to " + std::to_string(static_cast<long long>(work / 1e6)) +
                   " million samples to compute; a sound may take at most " +
                   std::to_string(static_cast<long long>(kMaxRenderedSamples / 1e6)) +
                   " million (shorten or merge layers, or lower the sample rate)");
        }
        // The clip's length in samples: where the last piece ends, or the
        // length asked for. The samples are mixed when first needed (a
        // clip's definition is checked in full here, so that cannot fail).
        std::size_t frames = 0;
        for (const Piece& p : pieces) {
            // Start and duration are rounded separately, exactly as render() does; rounding their
            // sum could differ by a sample.
            frames = std::max(frames, static_cast<std::size_t>(std::llround(p.start * rate)) +
                                          static_cast<std::size_t>(std::llround(p.duration * rate)));
        }
        // An explicit length wins over the pieces: a shorter one cuts the sound off, a longer one
        // ends in silence.
        if (has_length) frames = static_cast<std::size_t>(std::llround(length * rate));
        if (frames == 0) r.fail("the sound is empty (no layer has a duration)");
        // Owns copies of all it needs, as it may run long after build() has returned.
        auto mix_samples = [pieces = std::move(pieces), rate, volume, seed, frames] {
            // Seeded on every run and shared by the pieces in order, so a definition gives the
            // same samples each time. Adding a noise layer changes the random values of the noise
            // layers after it.
            Rng rng(static_cast<uint64_t>(seed));
            std::vector<double> mix;
            mix.reserve(frames);
            for (const Piece& p : pieces) render(p, rate, mix, rng);
            // Brings the mix to the promised frame count, whichever way length differs from the
            // pieces.
            mix.resize(frames, 0.0);
            std::vector<float> samples(mix.size());
            for (std::size_t i = 0; i < mix.size(); ++i) {
                // The overall volume is applied before the clamp, so a value of 0.5 can bring a
                // sum of 1.6 down to 0.8 without clipping.
                samples[i] = static_cast<float>(std::clamp(mix[i] * volume, -1.0, 1.0));
            }
            return samples;
        };
        return std::make_shared<const AudioClip>(std::move(name), rate, 1, frames, std::move(mix_samples));
    } catch (const SynthError& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace ish
