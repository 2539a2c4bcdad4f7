/*
 * Advances coroutines and delayed callbacks against one clock. start() runs a routine to its first
 * wait and arms that wait; step() resumes routines whose wait is over and then fires due invokes,
 * and nextDue() gives the real time at which work is next due. Stopping or cancelling only sets a
 * dead flag, because the entry may be executing at that moment. While depth_ is above 0, a pass or
 * a first run is in progress and these calls leave the deletion to a later compact().
 */
#include "engine/time/Scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/io/Log.h"
#include "engine/scene/Node.h"

namespace engine {

// Rethrows the current exception to get at its type, logs it and swallows it, so it does not reach
// resume(). The coroutine then goes on to its final suspend point, as one that returned normally
// would.
void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        log().error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        log().error("routine ended by an unknown exception");
    }
}

// Owns the coroutine frame that start() released from the Routine; destroying the entry destroys
// the frame at whatever wait it stands. hasOwner tells an entry made without an owner from one
// whose owner has since gone.
struct Scheduler::RoutineEntry {
    RoutineId id;
    NodeRef owner;
    bool hasOwner;
    Routine::Handle handle;
    bool dead = false;
    ~RoutineEntry() {
        if (handle) handle.destroy();
    }
};

struct Scheduler::InvokeEntry {
    NodeRef owner;
    bool hasOwner;
    std::string name;
    // Measured on the clock that real selects; step() moves it on by interval when a repeating
    // invoke fires.
    double due;
    double interval;  // 0: once
    bool real;
    std::function<void()> fn;
    bool dead = false;
};

namespace {
bool ownerGone(const NodeRef& owner, bool hasOwner) {
    if (!hasOwner) return false;
    Node* n = owner.get();
    return !n || n->destroyedInHierarchy();
}

// Follows the chain of awaited children: when A awaits B and B awaits C, C holds the wait that
// counts and is the one to resume.
Routine::Handle leafOf(Routine::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}
}  // namespace

Scheduler::Scheduler(const Clock& clock) : clock_(clock) {}

Scheduler::~Scheduler() {
    routines_.clear();
    invokes_.clear();
}

// Turns a relative wait into an absolute one: 2 seconds asked for at game time 10 become due at
// 12. Frame waits store the current frame, and ready() asks for a later one.
void Scheduler::arm(Routine::promise_type& p) {
    p.armed = true;
    switch (p.wait.kind) {
        case WaitKind::RealTime:
            p.wait.due = clock_.realTime() + p.wait.seconds;
            break;
        case WaitKind::GameTime:
            p.wait.due = clock_.gameTime() + p.wait.seconds;
            break;
        case WaitKind::NextFrame:
        case WaitKind::ShownFrame:
        case WaitKind::Until:
            p.wait.frame = clock_.frameCount();
            break;
        case WaitKind::None:
            break;
    }
}

bool Scheduler::ready(Routine::promise_type& p) const {
    switch (p.wait.kind) {
        case WaitKind::None:
            return true;
        case WaitKind::NextFrame:
        case WaitKind::ShownFrame:
            return clock_.frameCount() > p.wait.frame;
        case WaitKind::RealTime:
            // The tolerance lets a due time be met when floating-point sums leave the clock a hair
            // short of it.
            return clock_.realTime() + kTimeEpsilon >= p.wait.due;
        case WaitKind::GameTime:
            return clock_.gameTime() + kTimeEpsilon >= p.wait.due;
        case WaitKind::Until:
            // The frame test comes first, so the condition is not called in the frame that armed
            // the wait. An empty condition counts as true.
            return clock_.frameCount() > p.wait.frame && (!p.wait.until || p.wait.until());
    }
    return true;
}

bool Scheduler::resume(RoutineEntry& e) {
    Routine::Handle leaf = leafOf(e.handle);
    // Cleared first, so that a wait found here afterwards was set by this run.
    leaf.promise().wait = {};
    leaf.resume();
    if (e.handle.done()) return true;
    // The leaf is looked up again because it can change during the run, for instance when the
    // routine awaits a child.
    arm(leafOf(e.handle).promise());
    return false;
}

RoutineId Scheduler::start(Node* owner, Routine routine) {
    // 0 stands for nothing started; real ids begin at 1.
    if (!routine.valid() || routine.done()) return 0;
    auto e = std::make_unique<RoutineEntry>();
    e->id = ++lastId_;
    e->owner = NodeRef(owner);
    e->hasOwner = owner != nullptr;
    e->handle = routine.release();
    RoutineEntry& ref = *e;
    routines_.push_back(std::move(e));
    // Raised during the first run, so a stop() from inside the routine only flags it and does not
    // destroy a frame that is executing.
    ++depth_;
    // The first run happens now, up to the first wait.
    const bool finished = resume(ref);
    --depth_;
    const RoutineId id = ref.id;  // compact() may delete the entry
    if (finished) {
        ref.dead = true;
        if (depth_ == 0) compact();
    }
    return id;
}

void Scheduler::stop(RoutineId id) {
    for (auto& e : routines_)
        if (e->id == id) e->dead = true;
    if (depth_ == 0) compact();
}

// The hasOwner test keeps routines without an owner from matching a null argument.
void Scheduler::stopAll(const Node* owner) {
    for (auto& e : routines_)
        if (e->hasOwner && e->owner.get() == owner) e->dead = true;
    if (depth_ == 0) compact();
}

bool Scheduler::isRunning(RoutineId id) const {
    for (auto& e : routines_)
        if (e->id == id && !e->dead && !ownerGone(e->owner, e->hasOwner)) return true;
    return false;
}

std::size_t Scheduler::routineCount(const Node* owner) const {
    std::size_t n = 0;
    for (auto& e : routines_)
        if (!e->dead && !ownerGone(e->owner, e->hasOwner) && (!owner || e->owner.get() == owner)) ++n;
    return n;
}

void Scheduler::invoke(Node* owner, std::string name, double delay, double interval, std::function<void()> fn,
                       TimeKind kind) {
    auto e = std::make_unique<InvokeEntry>();
    e->owner = NodeRef(owner);
    e->hasOwner = owner != nullptr;
    e->name = std::move(name);
    e->real = kind == TimeKind::Real;
    // A negative delay counts as 0, and even then fn waits for a step() instead of running here.
    e->due = clock_.now(e->real) + std::max(0.0, delay);
    e->interval = interval;
    e->fn = std::move(fn);
    invokes_.push_back(std::move(e));
}

void Scheduler::cancelInvoke(const Node* owner, std::string_view name) {
    for (auto& e : invokes_)
        if (e->owner.get() == owner && e->name == name) e->dead = true;
    if (depth_ == 0) compact();
}

void Scheduler::cancelInvokes(const Node* owner) {
    for (auto& e : invokes_)
        if (e->owner.get() == owner) e->dead = true;
    if (depth_ == 0) compact();
}

bool Scheduler::isInvoking(const Node* owner, std::string_view name) const {
    for (auto& e : invokes_)
        if (!e->dead && e->owner.get() == owner && e->name == name && !ownerGone(e->owner, e->hasOwner))
            return true;
    return false;
}

std::size_t Scheduler::invokeCount() const {
    std::size_t n = 0;
    for (auto& e : invokes_)
        if (!e->dead && !ownerGone(e->owner, e->hasOwner)) ++n;
    return n;
}

template <class Due>
void Scheduler::resumeWhere(const Due& due) {
    // Routines started meanwhile wait for the next pass (they have run up to their wait).
    const std::size_t routineCount = routines_.size();
    for (std::size_t i = 0; i < routineCount; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.dead) continue;
        if (ownerGone(e.owner, e.hasOwner)) {
            e.dead = true;
            continue;
        }
        if (due(leafOf(e.handle).promise()) && resume(e)) e.dead = true;
    }
}

void Scheduler::step() {
    ++depth_;
    resumeWhere([this](Routine::promise_type& p) {
        if (!p.armed) arm(p);
        return ready(p);
    });
    // Counted after the routines ran, so an invoke they added can fire in this same step, while
    // one added by an invoke's callback waits for the next.
    const std::size_t invokeCount = invokes_.size();
    for (std::size_t i = 0; i < invokeCount; ++i) {
        InvokeEntry& e = *invokes_[i];
        if (e.dead) continue;
        if (ownerGone(e.owner, e.hasOwner)) {
            e.dead = true;
            continue;
        }
        if (clock_.now(e.real) + kTimeEpsilon < e.due) continue;
        // Adding to due, not to the current time, keeps the rhythm after a late frame. With
        // interval 1 and due 5, a step at 7.3 fires once and leaves due at 6; the following steps
        // catch up one firing each.
        if (e.interval > 0)
            e.due += e.interval;
        else
            e.dead = true;
        auto fn = e.fn;  // the entry may be cancelled inside
        if (fn) fn();
    }
    --depth_;
    compact();
}

double Scheduler::nextDue() const {
    const double now = clock_.realTime();
    // Game time runs at the time scale; at scale 0 its waits are due never.
    auto realAt = [&](double due, bool real) {
        if (real) return due;
        if (clock_.timeScale() <= 0) return std::numeric_limits<double>::infinity();
        // Due 12 at game time 10 and scale 0.5 lies 4 real seconds ahead.
        return now + (due - clock_.gameTime()) / clock_.timeScale();
    };
    double next = std::numeric_limits<double>::infinity();
    for (const auto& e : routines_) {
        if (e->dead || ownerGone(e->owner, e->hasOwner)) continue;
        const Routine::promise_type& p = leafOf(e->handle).promise();
        // An unarmed wait has no due time yet; step() has to arm it first.
        if (!p.armed) return now;
        switch (p.wait.kind) {
            case WaitKind::RealTime: next = std::min(next, realAt(p.wait.due, true)); break;
            case WaitKind::GameTime: next = std::min(next, realAt(p.wait.due, false)); break;
            // A shown frame only changes the picture. A condition holds because something
            // arrived: the network step that delivers it resumes the routine, and the frames that
            // run for anything else look at it too.
            case WaitKind::ShownFrame:
            case WaitKind::Until: break;
            case WaitKind::None:
            case WaitKind::NextFrame: return now;
        }
    }
    for (const auto& e : invokes_)
        if (!e->dead && !ownerGone(e->owner, e->hasOwner)) next = std::min(next, realAt(e->due, e->real));
    return next;
}

void Scheduler::resumeConditions() {
    ++depth_;
    // Leaves out the frame comparison of ready(), so a condition can be met before the frame count
    // has moved on.
    resumeWhere([](Routine::promise_type& p) {
        return p.wait.kind == WaitKind::Until && (!p.wait.until || p.wait.until());
    });
    --depth_;
    compact();
}

void Scheduler::compact() {
    // NOTE: destroying a routine frame may run destructors that start or stop routines; take the
    // dead entries out first so that the vector is not changed under us.
    std::vector<std::unique_ptr<RoutineEntry>> dead;
    // Moving leaves null pointers behind, which the erase below removes; the surviving entries
    // keep their order.
    for (auto& e : routines_)
        if (e->dead) dead.push_back(std::move(e));
    std::erase_if(routines_, [](auto& e) { return !e; });
    std::erase_if(invokes_, [](auto& e) { return e->dead; });
    // Raised so that a stop() made by a frame's destructor does not start a nested compact();
    // entries it flags go with the next one.
    ++depth_;
    dead.clear();
    --depth_;
}

}  // namespace engine
