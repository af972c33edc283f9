#pragma once
// Resumable routines: C++20 coroutines that wait on the game clock.
//
//   ish::Routine Blink(...) {
//       co_await ish::wait_seconds(2.0f);       // scaled game time
//       co_await ish::wait_real_seconds(5.0f);  // real time (runs while paused)
//       co_await ish::next_frame();
//   }
//   start_routine(Blink(...));   // or start_routine("Blink") by registered name
//
// A routine runs at once up to its first wait, like a frame hook would; then the
// engine resumes it in the frame phase after the frame hooks. A routine belongs
// to the component that started it: it stops with stop_all_routines(), when the
// component's object is deactivated, and when the component is destroyed. A
// MissingReference thrown inside ends that routine with one log line.
#include <coroutine>
#include <exception>
#include <utility>

namespace ish {

enum class WaitKind { None, NextFrame, Seconds, RealSeconds };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0.0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to its new owner.
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// Resumes in the next frame.
[[nodiscard]] inline WaitAwaiter next_frame() { return {WaitKind::NextFrame, 0.0}; }
// Resumes in the first frame whose game time has reached now + seconds (a
// 0-second wait is the next frame). Stands still while the time scale is 0.
[[nodiscard]] inline WaitAwaiter wait_seconds(double seconds) {
    return {seconds <= 0.0 ? WaitKind::NextFrame : WaitKind::Seconds, seconds};
}
// The same on real time: runs while the game clock is stopped.
[[nodiscard]] inline WaitAwaiter wait_real_seconds(double seconds) {
    return {seconds <= 0.0 ? WaitKind::NextFrame : WaitKind::RealSeconds, seconds};
}

}  // namespace ish
