#pragma once
// The frame loop of both hosts: steps the engine at real time, at most maxFps frames a second
// (the desktop host draws and presents in its frame callback). The rest of each frame it sleeps, unless the engine's wakeup is notified (the socket queued an
// event): then it runs Engine::stepNetwork() at once and sleeps on to the frame's deadline, so
// an answer is handled when it arrives while updates keep the frame cap. A long stall counts as
// at most maxFrameSeconds.
//
// With maxIdleSeconds above 0 (a headless run, which draws nothing), a frame after which nothing
// is due (Engine::nextWorkAt) is followed by a sleep until the next event or timer, at most that
// long: work that polls other threads on frames (push messages, media, analytics) still gets a
// look a few times a second. An event there gets a frame only for what it left due (a routine
// waiting for the next frame, a timer, an asked-for frame, a tween's completion): a frame after
// every event was two in five of a playing bot's frames, and nothing is drawn. What its handlers
// only changed (a state that an update() reads) is seen by the next frame that runs, within
// maxIdleSeconds.

#include <functional>

namespace engine {

class Engine;
class Wakeup;

// Where the loop reads the time and sleeps; tests put a scripted one in its place.
class FrameTimer {
  public:
    virtual ~FrameTimer() = default;
    // Seconds on a monotonic clock.
    virtual double now() = 0;
    // Sleeps until `deadline` (seconds on now()'s clock) or until `wakeup` is notified; true
    // when notified.
    virtual bool sleepUntil(double deadline, Wakeup& wakeup) = 0;
};

struct FrameLoopOptions {
    double maxFps = 60;
    double maxFrameSeconds = 0.25;
    // 0: a frame every 1 / maxFps seconds, whether or not anything is due.
    double maxIdleSeconds = 0;
    // Checked before each frame; the loop ends when it returns true (or on Engine::requestQuit).
    std::function<bool()> stop;
    // Null: the steady clock.
    FrameTimer* timer = nullptr;
    // Seconds since a step the caller ran before the loop (the desktop program steps before it
    // makes the window's renderer): the first frame counts them, up to maxFrameSeconds, so the
    // clock and the real-time waits started in that step see the time the set-up took.
    double sinceLastStep = 0;
    // One frame of dt seconds; null: Engine::step. The desktop host reads its window's events,
    // steps, draws and presents here, so an answer handled between frames shows on the next one.
    std::function<void(double dt)> frame = nullptr;
};

// Returns the number of frames run.
long runFrameLoop(Engine& engine, const FrameLoopOptions& options = {});

}  // namespace engine
