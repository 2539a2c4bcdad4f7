// Clock, routines, invokes and tweens on the manual clock.

#include <gtest/gtest.h>

#include "engine/scene/GroupOpacity.h"
#include "engine/scene/Image.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// The flag must outlive the routine. It is set only after the wait, so a flag still false means
// the routine was not resumed.
Routine waitThenMark(TimeKind kind, double seconds, bool* done) {
    if (kind == TimeKind::Game)
        co_await waitGame(seconds);
    else
        co_await waitRealtime(seconds);
    *done = true;
}

}  // namespace

TEST(Tween, OutBackEndsExactlyOnTimeAndOvershootsOnTheWay) {
    TestWorld world;
    Node* n = world.root()->createChild("Card");
    bool completed = false;
    tweens().moveLocal(n, {100, 0, 0}, 0.3).setEase(Ease::OutBack).onComplete([&] { completed = true; });
    float maxX = 0;
    double reachedAt = -1;
    for (int i = 0; i < 18; ++i) {  // 18 frames of 1/60 s = 0.3 s
        world.frame();
        maxX = std::max(maxX, n->localPosition().x);
        // Keeps the time of the first frame that finds the tween complete, so an early or late end
        // would show in reachedAt.
        if (reachedAt < 0 && completed) reachedAt = world.clock().realTime();
    }
    EXPECT_TRUE(completed);
    EXPECT_NEAR(reachedAt, 0.3, 1e-9);
    EXPECT_FLOAT_EQ(n->localPosition().x, 100);
    EXPECT_GT(maxX, 105);  // ease-out-back overshoots by about 10 %
    EXPECT_FALSE(tweens().isTweening(n));
}

TEST(Tween, NotCompleteOneFrameBeforeItsEnd) {
    TestWorld world;
    Node* n = world.root()->createChild("N");
    bool completed = false;
    tweens().scale(n, {2, 2, 2}, 0.3).onComplete([&] { completed = true; });
    // This covers 17 of the 18 frames: out-quad progress is then 1 - (1/18)^2, about 0.997, so the
    // scale is close to its target but must not reach it.
    world.advance(0.3 - world.frameSeconds());
    EXPECT_FALSE(completed);
    EXPECT_LT(n->localScale().x, 2);
    world.frame();
    EXPECT_TRUE(completed);
    EXPECT_EQ(n->localScale(), Vec3(2, 2, 2));
}

TEST(Tween, KilledHalfwayLeavesTheNodeWhereItWas) {
    TestWorld world;
    Node* n = world.root()->createChild("N");
    bool completed = false;
    tweens().moveLocal(n, {100, 50, 0}, 1.0).setEase(Ease::Linear).onComplete([&] { completed = true; });
    world.advance(0.5);
    EXPECT_NEAR(n->localPosition().x, 50, 1e-3);
    // killTweens returns how many it ended. Killing neither jumps to the target nor calls
    // onComplete, though the next second would have covered the remaining half.
    EXPECT_EQ(killTweens(n), 1);
    const Vec3 at = n->localPosition();
    world.advance(1.0);
    EXPECT_EQ(n->localPosition(), at);
    EXPECT_FALSE(completed);
}

TEST(Tween, DelayHoldsTheStartAndDefaultEaseIsOutQuad) {
    TestWorld world;
    Node* n = world.root()->createChild("N");
    n->setLocalPosition({10, 0, 0});
    Tween& t = tweens().moveLocal(n, {110, 0, 0}, 1.0).setDelay(0.5);
    EXPECT_EQ(t.easing(), Ease::OutQuad);
    world.advance(0.5);
    EXPECT_FLOAT_EQ(n->localPosition().x, 10);
    world.advance(0.5);  // half way: out-quad gives 0.75
    // 1 - (1 - 0.5)^2 = 0.75 of the way from 10 to 110 gives 85. The delay does not count towards
    // the duration.
    EXPECT_NEAR(n->localPosition().x, 85, 1e-3);
}

TEST(Tween, ValueFillAlphaAndColour) {
    TestWorld world;
    Node* n = world.root()->createChild("N");
    auto* img = n->addComponent<Image>();
    auto* group = n->addComponent<GroupOpacity>();
    group->setAlpha(0);
    img->setFillAmount(0);
    std::vector<float> steps;
    tweens().value(n, 0, 10, 0.1, [&](float v) { steps.push_back(v); }).setEase(Ease::Linear);
    tweens().fill(n, 1, 0.2).setEase(Ease::Linear);
    tweens().alpha(n, 1, 0.2);
    tweens().color(n, Color::red(), 0.2);
    world.advance(0.1);
    ASSERT_FALSE(steps.empty());
    EXPECT_FLOAT_EQ(steps.back(), 10);
    // The fill is linear, so 0.1 s of 0.2 s gives half. Alpha and colour keep the default ease and
    // are checked only at the end.
    EXPECT_NEAR(img->fillAmount(), 0.5f, 1e-4);
    world.advance(0.1);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1);
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_EQ(img->tint(), Color::red());
}

TEST(Tween, EndsSilentlyWhenItsNodeIsDestroyed) {
    TestWorld world;
    Node* n = world.root()->createChild("N");
    bool completed = false;
    tweens().moveLocal(n, {1, 0, 0}, 0.2).onComplete([&] { completed = true; });
    n->destroy();
    world.advance(0.5);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens().count(), 0u);
}

TEST(Routine, GameWaitStandsStillAtTimeScaleZeroWhileRealWaitRuns) {
    TestWorld world;
    Node* owner = world.root()->createChild("Owner");
    bool gameDone = false, realDone = false;
    world.clock().setTimeScale(0);
    owner->startRoutine(waitThenMark(TimeKind::Game, 0.5, &gameDone));
    owner->startRoutine(waitThenMark(TimeKind::Real, 1.0, &realDone));
    world.advance(0.99);
    EXPECT_FALSE(realDone);
    world.advance(0.01);
    EXPECT_TRUE(realDone);
    world.advance(5);
    // Six real seconds have passed but no game time, so the whole 0.5 s is still to come once the
    // scale is back at 1.
    EXPECT_FALSE(gameDone);
    world.clock().setTimeScale(1);
    world.advance(0.49);
    EXPECT_FALSE(gameDone);
    world.advance(0.01);
    EXPECT_TRUE(gameDone);
}

TEST(Routine, RunsAtOnceUpToItsFirstWaitAndNextFrameResumesOnTheNextFrame) {
    TestWorld world;
    Node* owner = world.root()->createChild("Owner");
    std::vector<std::uint64_t> frames;
    // The pointers are parameters because a coroutine copies its parameters into its frame, while
    // captures stay in the lambda object, which would then have to outlive the routine.
    auto body = [](std::vector<std::uint64_t>* out, Clock* clock) -> Routine {
        out->push_back(clock->frameCount());
        co_await nextFrame();
        out->push_back(clock->frameCount());
        co_await nextFrame();
        out->push_back(clock->frameCount());
    };
    owner->startRoutine(body(&frames, &world.clock()));
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{0}));
    // The start has already recorded frame 0, and the two waits give frames 1 and 2. By the third
    // frame the routine has ended and adds nothing.
    world.frames(3);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{0, 1, 2}));
}

TEST(Routine, WaitUntilAndNestedRoutines) {
    TestWorld world;
    Node* owner = world.root()->createChild("Owner");
    bool flag = false;
    std::vector<std::string> trace;
    auto inner = [](std::vector<std::string>* t) -> Routine {
        t->push_back("inner start");
        co_await waitGame(0.5);
        t->push_back("inner end");
    };
    // inner is a capture, read from the lambda object after the first wait, so outer must stay a
    // named variable as long as its routine runs; a temporary would be gone by then.
    auto outer = [inner](std::vector<std::string>* t, bool* f) -> Routine {
        co_await waitUntil([f] { return *f; });
        t->push_back("flag");
        co_await inner(t);
        t->push_back("outer end");
    };
    owner->startRoutine(outer(&trace, &flag));
    world.advance(1);
    EXPECT_TRUE(trace.empty());
    flag = true;
    // One frame finds the condition true, resumes outer and runs straight into inner up to its
    // wait, so both entries appear together.
    world.frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"flag", "inner start"}));
    world.advance(0.5);
    EXPECT_EQ(trace, (std::vector<std::string>{"flag", "inner start", "inner end", "outer end"}));
}

TEST(Routine, DestroyingTheOwnerStopsItsRoutinesAndInvokes) {
    TestWorld world;
    Node* owner = world.root()->createChild("Owner");
    Node* child = owner->createChild("Child");
    int ticks = 0, invoked = 0;
    auto ticker = [](int* n) -> Routine {
        for (;;) {
            ++*n;
            co_await waitGame(0.1);
        }
    };
    // The routine belongs to the child and the invokes to the parent, so destroying the parent has
    // to end its own work and that of its descendants.
    child->startRoutine(ticker(&ticks));
    owner->invoke("Later", 0.5, [&] { ++invoked; });
    owner->invokeRepeating("Tick", 0.1, 0.1, [&] { ++invoked; });
    world.advance(0.05);
    // The one tick comes from the start itself: 0.05 s is less than the 0.1 s wait and than either
    // invoke's delay.
    EXPECT_EQ(ticks, 1);
    owner->destroy();
    world.advance(2);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(invoked, 0);
    // Counts of zero show that nothing stays queued, which the idle counters alone could not.
    EXPECT_EQ(world.engine().scheduler().routineCount(), 0u);
    EXPECT_EQ(world.engine().scheduler().invokeCount(), 0u);
    EXPECT_EQ(world.find("Owner"), nullptr);
}

TEST(Routine, StopAllRoutinesStopsOnlyThatNode) {
    TestWorld world;
    Node* a = world.root()->createChild("A");
    Node* b = world.root()->createChild("B");
    bool aDone = false, bDone = false;
    a->startRoutine(waitThenMark(TimeKind::Real, 1, &aDone));
    b->startRoutine(waitThenMark(TimeKind::Real, 1, &bDone));
    a->stopAllRoutines();
    world.advance(1);
    EXPECT_FALSE(aDone);
    EXPECT_TRUE(bDone);
}

TEST(Invoke, RepeatingFiresOncePerSecondUntilCancelled) {
    TestWorld world;
    Node* n = world.root()->createChild("Timer");
    std::vector<double> at;
    n->invokeRepeating("UpdateCollectTimer", 1, 1, [&] { at.push_back(world.clock().realTime()); });
    world.advance(3.5);
    ASSERT_EQ(at.size(), 3u);
    // The calls are due at 1, 2 and 3 s. The narrow tolerance would catch an interval that drifts
    // by being measured from a late call.
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 1.0 + static_cast<double>(i), 1e-9);
    EXPECT_TRUE(n->isInvoking("UpdateCollectTimer"));
    n->cancelInvoke("UpdateCollectTimer");
    EXPECT_FALSE(n->isInvoking("UpdateCollectTimer"));
    world.advance(3);
    EXPECT_EQ(at.size(), 3u);
}

TEST(Invoke, OnceAfterDelayCancelByNameOrAll) {
    TestWorld world;
    Node* n = world.root()->createChild("N");
    int a = 0, b = 0, c = 0;
    n->invoke("A", 1.86, [&] { ++a; });
    n->invoke("B", 1.0, [&] { ++b; });
    n->invoke("C", 1.0, [&] { ++c; });
    // B and C are due at the same moment, so C firing later shows that cancelling goes by name.
    n->cancelInvoke("B");
    world.advance(1.85);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 1);
    world.advance(0.01);
    EXPECT_EQ(a, 1);
    n->invoke("A", 1, [&] { ++a; });
    // Without a name every invoke of the node is cancelled, here the A scheduled again after the
    // first had fired.
    n->cancelInvoke();
    world.advance(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST(Invoke, GameTimeInvokeWaitsAtTimeScaleZeroRealTimeDoesNot) {
    TestWorld world;
    Node* n = world.root()->createChild("N");
    int game = 0, real = 0;
    world.clock().setTimeScale(0);
    n->invoke("G", 1, [&] { ++game; });
    // Without a kind an invoke runs on game time, so only this one advances at scale 0.
    n->invoke(
        "R", 1, [&] { ++real; }, TimeKind::Real);
    world.advance(2);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enumerators by number, so InOutBounce has to stay the last one and the values must
    // have no gaps.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(easeName(e)));
        EXPECT_NEAR(ease(e, 0), 0, 1e-6);
        EXPECT_NEAR(ease(e, 1), 1, 1e-6);
        // Catches a curve that is forced to 1 at the very end but is far from it just before.
        EXPECT_NEAR(ease(e, 0.999f), 1, 0.2);
    }
    EXPECT_NEAR(ease(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
    EXPECT_NEAR(ease(Ease::InQuad, 0.5f), 0.25f, 1e-6);
    EXPECT_NEAR(ease(Ease::InOutCubic, 0.5f), 0.5f, 1e-6);
    EXPECT_LT(ease(Ease::InBack, 0.2f), 0);      // pulls back first
    EXPECT_GT(ease(Ease::OutElastic, 0.1f), 1);  // rings past the end
    // The first bounce touches the end here: 7.5625 * (1 / 2.75)^2 = 1.
    EXPECT_NEAR(ease(Ease::OutBounce, 1 / 2.75f), 1, 1e-5);
}

TEST(Routine, OwnerDestroyedByItsOwnRoutineNeverResumesIt) {
    TestWorld world;
    Node* popup = world.root()->createChild("Popup");
    int steps = 0;
    auto closeSoon = [](Node* self, int* n) -> Routine {
        ++*n;
        // The owner is destroyed while its own routine is executing: the body still runs on to its
        // next wait and is not resumed from there. self is not touched after this line.
        self->destroy();
        co_await nextFrame();
        ++*n;  // never reached: the owner is gone
    };
    popup->startRoutine(closeSoon(popup, &steps));
    world.frames(3);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(world.find("Popup"), nullptr);
}

TEST(Tween, CompletionMayChainAndKill) {
    TestWorld world;
    Node* n = world.root()->createChild("N");
    std::vector<std::string> trace;
    tweens().moveLocal(n, {10, 0, 0}, 0.1).onComplete([&] {
        trace.push_back("first");
        // Adds a tween from inside another's completion, while the tweens are being advanced, so
        // stepping them must cope with the set growing.
        tweens().moveLocal(n, {20, 0, 0}, 0.1).setEase(Ease::Linear).onComplete([&] {
            trace.push_back("second");
        });
    });
    world.advance(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"first"}));
    EXPECT_FLOAT_EQ(n->localPosition().x, 10);  // the chained tween starts from the first's end
    world.advance(0.05);
    EXPECT_NEAR(n->localPosition().x, 15, 1e-3);
    // The second tween has 0.05 s left, so the next 0.2 s would have completed it.
    killTweens(n);
    world.advance(0.2);
    EXPECT_EQ(trace, (std::vector<std::string>{"first"}));
}

TEST(Tween, RealTimeTweenRunsAtTimeScaleZero) {
    TestWorld world;
    Node* n = world.root()->createChild("N");
    world.clock().setTimeScale(0);
    tweens().scale(n, {2, 2, 2}, 0.2).setIgnoreTimeScale();
    tweens().moveLocal(n, {5, 0, 0}, 0.2);
    world.advance(0.2);
    EXPECT_EQ(n->localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(n->localPosition(), Vec3(0, 0, 0));
}

TEST(Routine, ARoutineWithoutWaitsEndsInsideStart) {
    TestWorld world;
    Node* n = world.root()->createChild("N");
    int runs = 0;
    auto once = [](int* r) -> Routine {
        ++*r;
        co_return;
    };
    const RoutineId id = n->startRoutine(once(&runs));
    EXPECT_EQ(runs, 1);
    // An id is given even though the routine has already ended, so a nonzero id does not mean that
    // it is running.
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(world.engine().scheduler().isRunning(id));
    EXPECT_EQ(world.engine().scheduler().routineCount(), 0u);
}

namespace {
// Takes the wait by value, so it lives in the coroutine's frame until the routine resumes, and one
// body serves conditions, frames and timers alike.
Routine markWhen(WaitAwaiter wait, bool* done) {
    co_await wait;
    *done = true;
}
}  // namespace

TEST(Scheduler, NetworkStepBetweenFramesResumesOnlyConditionsThatHold) {
    TestWorld world;
    Node* owner = world.root()->createChild("Owner");
    bool answered = false;
    bool onCondition = false, onOtherCondition = false, onNextFrame = false, onTime = false;
    owner->startRoutine(markWhen(waitUntil([&] { return answered; }), &onCondition));
    owner->startRoutine(markWhen(waitUntil([] { return false; }), &onOtherCondition));
    owner->startRoutine(markWhen(nextFrame(), &onNextFrame));
    // A wait of 0 s is due at once, yet it completes neither inside startRoutine nor in
    // stepNetwork: it needs a frame.
    owner->startRoutine(markWhen(waitRealtime(0), &onTime));
    world.engine().stepNetwork();
    EXPECT_FALSE(onCondition);  // nothing answered yet
    answered = true;
    const double before = world.clock().realTime();
    world.engine().stepNetwork();
    EXPECT_TRUE(onCondition);
    EXPECT_FALSE(onOtherCondition);
    EXPECT_FALSE(onNextFrame);  // frames and timers are the frames' business
    EXPECT_FALSE(onTime);
    // Exact equality, because a network step must leave the clock untouched.
    EXPECT_EQ(world.clock().realTime(), before);
    world.frame();
    EXPECT_TRUE(onNextFrame);
    EXPECT_TRUE(onTime);
}
