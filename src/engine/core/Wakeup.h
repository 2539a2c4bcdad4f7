#pragma once
// Cuts the frame loop's sleep short from another thread: the socket's transport notifies after
// it queued an event, and the loop, which waits for the next frame's deadline or a notification,
// handles the event at once instead of at the next frame.
#include <chrono>
#include <condition_variable>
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
        }
        cv_.notify_one();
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
};

}  // namespace engine
