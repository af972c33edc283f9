#include "engine/platform/FrameClock.h"

#include <emscripten.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <utility>

namespace ish {
namespace {

struct Driven {
    std::function<bool()> frame;
    std::function<void()> done;
};

// The page's animation frame calls this once per frame (main loop, fps 0).
void one_frame(void* arg) {
    auto* driven = static_cast<Driven*>(arg);
    if (driven->frame()) return;
    emscripten_cancel_main_loop();
    // The loop's state goes before `done`, which may end the program.
    const std::unique_ptr<Driven> owned(driven);
    std::function<void()> done = std::move(owned->done);
    owned->frame = nullptr;
    if (done) done();
}

}  // namespace

bool drive_frames(std::function<bool()> frame, std::function<void()> done) {
    auto* driven = new Driven{std::move(frame), std::move(done)};
    // No simulated infinite loop: main returns and the runtime stays alive
    // for the loop; nothing on main's stack may be used by it.
    emscripten_set_main_loop_arg(one_frame, driven, 0, 0);
    return false;
}

void end_program(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    emscripten_force_exit(code);
    __builtin_unreachable();
}

}  // namespace ish
