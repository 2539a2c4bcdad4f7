// The headless loop's sleep in the socket's transport: another thread's notification (the web
// client's worker, the media) must still cut it short, as the condition variable's wait did.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/TransportTimer.h"
#include "engine/core/Wakeup.h"
#include "net/socketio/SocketIOClient.h"

namespace {

using namespace std::chrono_literals;

TEST(TransportTimer, AnotherThreadsNotifyEndsTheSleepAndNothingEndsItAtTheDeadline) {
    net::SocketIOOptions options;
    options.ownThread = false;
    net::SocketIOClient transport(options);
    engine::Wakeup wakeup;
    TransportTimer timer(transport, wakeup);

    const double start = timer.now();
    EXPECT_FALSE(timer.sleepUntil(start + 0.05, wakeup));
    EXPECT_GE(timer.now(), start + 0.05);

    std::atomic<bool> notified{false};
    std::thread other([&] {
        std::this_thread::sleep_for(50ms);
        notified = true;
        wakeup.notify();
    });
    const double deadline = timer.now() + 10;
    EXPECT_TRUE(timer.sleepUntil(deadline, wakeup));
    other.join();
    EXPECT_TRUE(notified);
    EXPECT_LT(timer.now(), deadline);
}

}  // namespace
