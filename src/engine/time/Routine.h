#pragma once
// Routines: C++20 coroutines stepped by the Scheduler once per frame.
//
//   engine::Routine countdown(Label* text, int seconds) {
//       for (int i = seconds; i > 0; --i) {
//           text->setText(std::to_string(i));
//           co_await engine::waitRealtime(1.0);
//       }
//   }
//   node->startRoutine(countdown(label, 5));
//
// A routine runs at once up to its first co_await. It belongs to the node that started it and
// is dropped (its frame destroyed, never resumed again) when that node is destroyed or stops its
// routines. A routine may co_await another Routine, which then runs to its end first.
// NOTE: a routine's parameters are copied into its frame; pass pointers, not references to locals.
// NOTE: a coroutine lambda must not capture: its captures live in the lambda object, which is
// usually gone before the routine resumes. Pass what it needs as parameters instead.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

using RoutineId = std::uint64_t;

enum class WaitKind { None, NextFrame, ShownFrame, RealTime, GameTime, Until };

// What a suspended routine waits for.
struct Wait {
    WaitKind kind = WaitKind::None;
    double seconds = 0;       // for RealTime and GameTime: the duration asked for
    double due = -1;          // filled in by the scheduler: the clock time to resume at
    std::uint64_t frame = 0;  // filled in by the scheduler for NextFrame
    std::function<bool()> until;
};

class Routine {
  public:
    struct promise_type {
        Wait wait;
        std::coroutine_handle<promise_type> child;   // a nested routine being awaited
        std::coroutine_handle<promise_type> parent;  // the routine awaiting this one
        bool armed = false;                          // wait.due/frame filled in by the scheduler

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto parent = h.promise().parent;
                if (parent) {
                    parent.promise().child = {};
                    return parent;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    // Hands the frame over (to the scheduler).
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a nested step of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept {
        awaiting.promise().child = handle_;
        handle_.promise().parent = awaiting;
        return handle_;
    }
    void await_resume() const noexcept {}

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// The awaitable behind every wait below.
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = std::move(wait);
        h.promise().armed = false;
    }
    void await_resume() const noexcept {}
};

// Seconds of real time: not scaled, not paused.
inline WaitAwaiter waitRealtime(double seconds) {
    return {Wait{WaitKind::RealTime, seconds, -1, 0, {}}};
}
// Seconds of game time: scaled by the time scale, so it stands still at time scale 0.
inline WaitAwaiter waitGame(double seconds) {
    return {Wait{WaitKind::GameTime, seconds, -1, 0, {}}};
}
// Resumes on the next frame.
inline WaitAwaiter nextFrame() {
    return {Wait{WaitKind::NextFrame, 0, -1, 0, {}}};
}
// The next frame, for what only changes the picture (a filling ring): a run that draws nothing
// runs no frame for it (Engine::nextWorkAt), so it resumes with the next frame run for anything else.
inline WaitAwaiter nextShownFrame() {
    return {Wait{WaitKind::ShownFrame, 0, -1, 0, {}}};
}
// Checked on each frame (from the next frame on) and on each network step between frames; resumes
// on the first of them where it holds. It asks for no frame of its own (Engine::nextWorkAt): what
// makes it hold is an answer that wakes the loop, and a run that idles still looks every few
// hundred milliseconds (FrameLoopOptions::maxIdleSeconds) at what other threads change.
inline WaitAwaiter waitUntil(std::function<bool()> pred) {
    return {Wait{WaitKind::Until, 0, -1, 0, std::move(pred)}};
}

}  // namespace engine
