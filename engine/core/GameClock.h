#pragma once
// The game clock. Scaled ("game") time stops while the time scale is 0 (the
// briefing hold, pause and result dialogs); real time always runs. Delayed calls,
// routines' scaled waits and physics follow game time. A windowed run feeds the
// measured frame duration; a headless run or a test feeds a fixed one, so every
// timing is reproducible.
#include <cstdint>

namespace ish {

struct GameClock {
    double time = 0.0;        // scaled seconds since start
    double delta = 0.0;       // scaled duration of this frame (time_scale × real_delta)
    double real_time = 0.0;   // unscaled seconds since start
    double real_delta = 0.0;  // unscaled duration of this frame
    double time_scale = 1.0;  // the game uses 0 and 1
    double fixed_step = 0.02; // seconds of game time per physics step
    int max_fixed_steps = 8;  // bound on physics steps in one frame (slow frames drop time)
    uint64_t frame = 0;       // frames completed before this one

    // Advances by one frame of `real_seconds`.
    void advance(double real_seconds) {
        real_delta = real_seconds;
        real_time += real_seconds;
        delta = real_seconds * time_scale;
        time += delta;
    }
};

}  // namespace ish
