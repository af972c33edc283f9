#pragma once
// Sounds made from a JSON definition (assets/sounds/<name>.json) instead of
// a recording: layers of tones, noise, frequency sweeps and note sequences,
// each shaped by an envelope, mixed into one mono clip.
//
//   {"sample_rate": 44100, "volume": 0.8, "length": 1.0, "seed": 1,
//    "layers": [
//      {"type": "tone",  "wave": "square", "frequency": 880, "start": 0, "duration": 0.05,
//       "volume": 0.5, "envelope": {"attack": 0.002, "decay": 0.02, "sustain": 0.3, "release": 0.02}},
//      {"type": "noise", "duration": 0.6, "lowpass": 900, "envelope": {"attack": 0.001, "release": 0.5}},
//      {"type": "sweep", "wave": "saw", "from": 200, "to": 1400, "curve": "exponential", "duration": 0.8},
//      {"type": "notes", "wave": "triangle", "tempo": 120, "beats": 0.5,
//       "notes": ["C4", "E4", "G4:2", "-", "440"]}
//    ]}
//
// Keys (all optional unless marked):
//   top level  description (any text, ignored), sample_rate (8000..96000,
//              default 44100), volume (0..4, default 1), length (seconds: the
//              clip's length; default the end of the last layer), seed
//              (noise), layers (array) — or the top-level object is itself a
//              single layer.
//   every layer  type (required), start (seconds, default 0), volume (0..4,
//              default 1), envelope {attack, decay, release: seconds;
//              sustain: level 0..1} (default a 5 ms attack, full sustain and
//              a 10 ms release, so nothing clicks).
//   tone       frequency (Hz, required), duration (required), wave
//              (sine, square, triangle, saw; default sine).
//   noise      duration (required), lowpass (Hz, a one-pole low-pass; default none).
//   sweep      from, to (Hz, required), duration (required), curve (linear
//              or exponential, default linear), wave.
//   notes      notes (required: "C4", "F#3", "Bb5", a frequency in Hz, or
//              "-" for a rest, each optionally ":beats"), tempo (beats per
//              minute, default 120), beats (default length of one note in
//              beats, default 1), wave; the envelope shapes every note.
// The mix is clamped to -1..1. A clip may be at most 60 seconds long.
// Unknown keys and values out of range are errors naming the file and place.
#include "engine/audio/AudioClip.h"

#include <nlohmann/json.hpp>

#include <string>

namespace ish {

class ClipSynth {
public:
    // The clip a definition describes; nullptr with `error` set to
    // "<file>: <json path>: <problem>" when the definition is broken.
    [[nodiscard]] static AudioClipPtr build(const nlohmann::json& definition, std::string name, const std::string& file,
                                            std::string& error);
    // The frequency of a note name ("A4" → 440, "C4" → 261.63); 0 when not a note.
    [[nodiscard]] static double note_frequency(const std::string& note);
};

}  // namespace ish
