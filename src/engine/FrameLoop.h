#pragma once
// The headless frame loop: steps the engine at real time, at most maxFps frames a second,
// sleeping the rest of each frame. A long stall counts as at most maxFrameSeconds.

#include <functional>

namespace engine {

class Engine;

struct FrameLoopOptions {
    double maxFps = 60;
    double maxFrameSeconds = 0.25;
    // Checked before each frame; the loop ends when it returns true (or on Engine::requestQuit).
    std::function<bool()> stop;
};

// Returns the number of frames run.
long runFrameLoop(Engine& engine, const FrameLoopOptions& options = {});

}  // namespace engine
