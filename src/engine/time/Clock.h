#pragma once
// The engine's two clocks. Engine::step(dt) advances them once per frame: real time by dt, game
// time by dt × time scale. Nothing reads the wall clock here; the frame loop (or a test) does.
//
// Decision: during a network step between frames (Engine::stepNetwork) the clocks read the time
// since the frame before on top, so a wait, tween or invoke started there counts from when it
// was started, not from a frame that may lie a quarter of a second back in a run that idles.
// The frame count and the deltas stay as the frames made them, and the next frame's advance
// covers that time again, so the readings never go back.

#include <cstdint>

namespace engine {

class Clock {
  public:
    // Seconds since start, never scaled, never paused.
    double realTime() const { return real_ + between_; }
    // Seconds of game time since start.
    double gameTime() const { return game_ + between_ * scale_; }
    double timeScale() const { return scale_; }
    void setTimeScale(double s) { scale_ = s < 0 ? 0 : s; }
    // Length of the current frame, real and scaled.
    double realDelta() const { return realDelta_; }
    double gameDelta() const { return gameDelta_; }
    // Frames stepped so far; the first frame is 1.
    std::uint64_t frameCount() const { return frame_; }

    double now(bool real) const { return real ? realTime() : gameTime(); }

    // Called by Engine::step at the start of a frame.
    void advance(double dt) {
        between_ = 0;
        if (dt < 0) dt = 0;
        realDelta_ = dt;
        gameDelta_ = dt * scale_;
        real_ += dt;
        game_ += gameDelta_;
        ++frame_;
    }
    // Called by Engine::stepNetwork: the real seconds since the last frame, then 0 when it ends.
    void setBetweenFrames(double seconds) { between_ = seconds > 0 ? seconds : 0; }

  private:
    double real_ = 0;
    double between_ = 0;
    double game_ = 0;
    double scale_ = 1;
    double realDelta_ = 0;
    double gameDelta_ = 0;
    std::uint64_t frame_ = 0;
};

// Tolerance of every time comparison (waits, invokes, tween ends), so that sums of frame lengths
// that miss a due time by rounding still land on it.
inline constexpr double kTimeEpsilon = 1e-6;

}  // namespace engine
