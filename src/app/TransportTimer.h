#pragma once
// The headless frame loop's clock and sleep: the loop sleeps inside the socket's transport
// (SocketIOClient without a thread of its own), so an answer is read, handled and answered on one
// thread, without waking a second one for each event. Other threads (the web client's worker,
// the media) still wake the loop through the engine's Wakeup, whose interrupt cuts the
// transport's wait short.
//
// Decision: only the headless program sleeps this way. The desktop program draws every frame at
// the cap, and an answer shows on the next frame with either transport (bench/README.md), so
// it keeps the transport's own thread.
#include <chrono>
#include <functional>

#include "engine/FrameLoop.h"

namespace net {
class SocketIOClient;
}

namespace engine {
class Wakeup;
}

class TransportTimer final : public engine::FrameTimer {
  public:
    // Sets `wakeup`'s interrupt to the transport's; the destructor clears it. `beforeSleep`, if
    // any, runs before each sleep (the program sends out what it wrote).
    TransportTimer(net::SocketIOClient& transport, engine::Wakeup& wakeup, std::function<void()> beforeSleep = nullptr);
    ~TransportTimer() override;
    TransportTimer(const TransportTimer&) = delete;
    TransportTimer& operator=(const TransportTimer&) = delete;

    double now() override;
    bool sleepUntil(double deadline, engine::Wakeup& wakeup) override;

  private:
    using Clock = std::chrono::steady_clock;
    net::SocketIOClient& transport_;
    engine::Wakeup& wakeup_;
    std::function<void()> beforeSleep_;
    Clock::time_point origin_ = Clock::now();
};
