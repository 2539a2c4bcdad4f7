#include "engine/FrameLoop.h"

#include <chrono>
#include <thread>

#include "engine/Engine.h"

namespace engine {

long runFrameLoop(Engine& engine, const FrameLoopOptions& o) {
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration<double>(o.maxFps > 0 ? 1.0 / o.maxFps : 0.0);
    auto last = Clock::now();
    long frames = 0;
    while (!engine.quitRequested() && !(o.stop && o.stop())) {
        const auto begin = Clock::now();
        double dt = std::chrono::duration<double>(begin - last).count();
        last = begin;
        if (dt > o.maxFrameSeconds) dt = o.maxFrameSeconds;
        engine.step(dt);
        ++frames;
        const auto next = begin + std::chrono::duration_cast<Clock::duration>(frame);
        if (Clock::now() < next) std::this_thread::sleep_until(next);
    }
    return frames;
}

}  // namespace engine
