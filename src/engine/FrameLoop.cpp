#include "engine/FrameLoop.h"

#include <algorithm>
#include <chrono>

#include "engine/Engine.h"

namespace engine {

namespace {

class SteadyTimer final : public FrameTimer {
  public:
    double now() override { return std::chrono::duration<double>(Wakeup::Clock::now() - origin_).count(); }
    bool sleepUntil(double deadline, Wakeup& wakeup) override {
        const auto at = origin_ + std::chrono::duration_cast<Wakeup::Clock::duration>(
                                      std::chrono::duration<double>(deadline));
        return wakeup.waitUntil(at);
    }

  private:
    Wakeup::Clock::time_point origin_ = Wakeup::Clock::now();
};

}  // namespace

long runFrameLoop(Engine& engine, const FrameLoopOptions& o) {
    SteadyTimer steady;
    FrameTimer& timer = o.timer ? *o.timer : steady;
    const double frame = o.maxFps > 0 ? 1.0 / o.maxFps : 0.0;
    double last = timer.now() - std::max(0.0, o.sinceLastStep);
    double longest = o.maxFrameSeconds;  // the longest frame that is not a stall
    long frames = 0;
    while (!engine.quitRequested() && !(o.stop && o.stop())) {
        const double begin = timer.now();
        const double dt = std::min(begin - last, longest);
        last = begin;
        if (o.frame)
            o.frame(dt);
        else
            engine.step(dt);
        ++frames;
        const double next = begin + frame;
        // When, on this loop's clock, the engine next has work (its clock stands at `begin`).
        const auto workAt = [&] { return begin + engine.nextWorkAt() - engine.clock().realTime(); };
        double until = next;
        if (o.maxIdleSeconds > 0)
            until = std::clamp(workAt(), next, begin + std::max(frame, o.maxIdleSeconds));
        longest = std::max(o.maxFrameSeconds, until - begin + frame);
        while (!engine.quitRequested() && timer.now() < until && timer.sleepUntil(until, engine.wakeup())) {
            engine.stepNetwork(std::min(timer.now() - begin, longest));
            // What the event started gets its frame at the cap. A run that idles gets none for an
            // event that left nothing due: what it changed waits for the next frame that runs.
            until = std::min(until, o.maxIdleSeconds > 0 ? std::max(next, workAt()) : next);
        }
    }
    return frames;
}

}  // namespace engine
