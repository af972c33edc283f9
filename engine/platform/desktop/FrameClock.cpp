/*
 * Runs the whole frame loop inside the call, so `done` has finished before drive_frames returns
 * true.
 */
#include "engine/platform/FrameClock.h"

#include <cstdlib>
#include <iostream>

namespace ish {

bool drive_frames(std::function<bool()> frame, std::function<void()> done) {
    while (frame()) {
    }
    if (done) done();
    return true;
}

void end_program(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::exit(code);
}

}  // namespace ish
