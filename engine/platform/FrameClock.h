#pragma once
// Drives a frame loop by the platform's own clock.
//
// `frame` runs once per frame until it returns false; then `done` runs once.
// Desktop: frame after frame in this call (each frame paces itself: vsync, a
// frame-rate cap); both have run when it returns true. Browser: one frame per
// animation frame of the page, never blocking it; the call returns false at
// once, the program's main returns, and `done` runs from a later frame, so
// whatever the two use must outlive the call (keep it on the heap).
#include <functional>

namespace ish {

bool drive_frames(std::function<bool()> frame, std::function<void()> done);

// Ends the program with `code` from a `done` that ran after drive_frames had
// returned false (a browser run); where drive_frames always finishes in the
// call, nothing ever needs it, and it ends the process all the same.
[[noreturn]] void end_program(int code);

}  // namespace ish
