#pragma once
// The engine's two clocks. Engine::step(dt) advances them once per frame: real time by dt, game
// time by dt × time scale. Nothing reads the wall clock here; the frame loop (or a test) does.

#include <cstdint>

namespace engine {

class Clock {
  public:
    // Seconds since start, never scaled, never paused.
    double realTime() const { return real_; }
    // Seconds of game time since start.
    double gameTime() const { return game_; }
    double timeScale() const { return scale_; }
    void setTimeScale(double s) { scale_ = s < 0 ? 0 : s; }
    // Length of the current frame, real and scaled.
    double realDelta() const { return realDelta_; }
    double gameDelta() const { return gameDelta_; }
    // Frames stepped so far; the first frame is 1.
    std::uint64_t frameCount() const { return frame_; }

    double now(bool realTime) const { return realTime ? real_ : game_; }

    // Called by Engine::step at the start of a frame.
    void advance(double dt) {
        if (dt < 0) dt = 0;
        realDelta_ = dt;
        gameDelta_ = dt * scale_;
        real_ += dt;
        game_ += gameDelta_;
        ++frame_;
    }

  private:
    double real_ = 0;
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
