#pragma once
// Runs routines and invokes (frame step 3). Entries hold their owner node weakly; an entry whose
// owner is gone is dropped without running.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/time/Clock.h"
#include "engine/time/Routine.h"

namespace engine {

class Node;
enum class TimeKind;

class Scheduler {
  public:
    explicit Scheduler(const Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine up to its first wait and keeps it if it is not finished. Owner may be
    // null (a routine of the engine itself, stopped only by stop()).
    RoutineId start(Node* owner, Routine routine);
    void stop(RoutineId id);
    void stopAll(const Node* owner);
    bool isRunning(RoutineId id) const;
    std::size_t routineCount(const Node* owner = nullptr) const;

    void invoke(Node* owner, std::string name, double delay, double interval, std::function<void()> fn,
                TimeKind kind);
    void cancelInvoke(const Node* owner, std::string_view name);
    void cancelInvokes(const Node* owner);
    bool isInvoking(const Node* owner, std::string_view name) const;
    std::size_t invokeCount() const;

    // Frame step 3: resumes routines whose wait is over, then fires due invokes.
    void step();
    // Between frames: resumes the routines of earlier frames whose waitUntil condition holds
    // now; nothing timed, no invokes.
    void resumeConditions();
    // The real time of the next routine or invoke due, the clock's time when one waits for the
    // next frame, infinity when none is scheduled. Conditions and shown frames ask for none.
    double nextDue() const;

  private:
    struct RoutineEntry;
    struct InvokeEntry;
    void arm(Routine::promise_type& p);
    // Resumes, in order, the routines there when it began for which due(leaf promise) holds.
    template <class Due>
    void resumeWhere(const Due& due);
    bool ready(Routine::promise_type& p) const;
    // Resumes from the leaf awaited by the entry; true when the whole routine finished.
    bool resume(RoutineEntry& e);
    void compact();

    const Clock& clock_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
    RoutineId lastId_ = 0;
    int depth_ = 0;
};

}  // namespace engine
