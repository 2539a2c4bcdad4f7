#pragma once
// Cuts the frame loop's sleep short from another thread: the socket's transport notifies after
// it queued an event, and the loop, which waits for the next frame's deadline or a notification,
// handles the event at once instead of at the next frame. A loop that sleeps somewhere else (in
// the socket's transport) sets an interrupt that cuts that sleep short.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace engine {

class Wakeup {
  public:
    using Clock = std::chrono::steady_clock;

    // Any thread. A notification that finds nobody waiting is kept for the next wait.
    void notify() {
        {
            std::lock_guard lock(mutex_);
            pending_ = true;
            // Called under the lock, so that setInterrupt(nullptr) returns only when no call runs.
            if (interrupt_) interrupt_();
        }
        cv_.notify_one();
    }
    // Any thread; called by each notify() after the notification is kept. Null: none.
    void setInterrupt(std::function<void()> interrupt) {
        std::lock_guard lock(mutex_);
        interrupt_ = std::move(interrupt);
    }
    // True when notified before the deadline; the notification is used up either way.
    bool waitUntil(Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        const bool woken = cv_.wait_until(lock, deadline, [this] { return pending_; });
        pending_ = false;
        return woken;
    }
    // Uses up a pending notification without waiting; true when there was one.
    bool take() {
        std::lock_guard lock(mutex_);
        const bool was = pending_;
        pending_ = false;
        return was;
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool pending_ = false;
    std::function<void()> interrupt_;
};

}  // namespace engine
