/*
 * Measures time in seconds from the timer's construction and sleeps by running the socket's
 * transport until a deadline passes or a wakeup is taken.
 */
#include "app/TransportTimer.h"

#include "engine/core/Wakeup.h"
#include "net/socketio/SocketIOClient.h"

TransportTimer::TransportTimer(net::SocketIOClient& transport, engine::Wakeup& wakeup,
                               std::function<void()> beforeSleep)
    : transport_(transport), wakeup_(wakeup), beforeSleep_(std::move(beforeSleep)) {
    wakeup_.setInterrupt([&transport] { transport.interrupt(); });
}

TransportTimer::~TransportTimer() { wakeup_.setInterrupt(nullptr); }

double TransportTimer::now() { return std::chrono::duration<double>(Clock::now() - origin_).count(); }

bool TransportTimer::sleepUntil(double deadline, engine::Wakeup& wakeup) {
    const auto at = origin_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(deadline));
    if (beforeSleep_) beforeSleep_();
    bool woken = false;
    // The predicate consumes the wakeup and records it in `woken`, so reaching the deadline
    // without one returns false.
    transport_.runUntil(at, [&] { return woken = wakeup.take(); });
    return woken;
}
