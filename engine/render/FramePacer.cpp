/*
 * Sleeps until the frame-rate cap allows another frame, then measures and bounds the time since
 * the previous call.
 */
#include "engine/render/FramePacer.h"

#include <algorithm>
#include <thread>

namespace ish {

double FramePacer::next_frame() {
    const auto now = Clock::now();
    if (!started_) {
        started_ = true;
        last_ = now;
        return 1.0 / 60.0;
    }
    if (max_fps_ > 0.0) {
        const auto earliest = last_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / max_fps_));
        if (now < earliest) std::this_thread::sleep_until(earliest);
    }
    // Read again after the sleep, so the wait counts towards the frame's duration.
    const auto then = Clock::now();
    const double seconds = std::chrono::duration<double>(then - last_).count();
    last_ = then;
    return std::clamp(seconds, 0.0, max_frame_);
}

}  // namespace ish
