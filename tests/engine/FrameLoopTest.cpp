// The headless frame loop idling: it sleeps until the next timer, event, asked-for frame or moment
// a tween ends with a completion, and keeps the clock whole over a long sleep.
#include <gtest/gtest.h>

#include "engine/FrameLoop.h"
#include "engine/time/Ease.h"
#include "support/ScriptedTimer.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Frames run until the scripted time reaches `until`; the begin time of each.
std::vector<double> runUntil(TestWorld& world, ScriptedTimer& timer, double until, double maxIdle) {
    std::vector<double> frames;
    FrameLoopOptions loop{.maxFps = 60, .maxIdleSeconds = maxIdle, .stop = [&] {
                              if (timer.t >= until - 1e-9) return true;
                              frames.push_back(timer.t);
                              return false;
                          },
                          .timer = &timer};
    runFrameLoop(world.engine(), loop);
    return frames;
}

TEST(FrameLoopIdle, SleepsUntilTheNextTimerOfEitherClock) {
    struct Case {
        const char* what;
        TimeKind kind;
        double timeScale;
        double delay;
        double firesAt;  // real seconds
    } cases[] = {
        {"real time", TimeKind::Real, 1, 2.0, 2.0},
        {"game time at scale 2", TimeKind::Game, 2, 2.0, 1.0},
        {"game time at scale 0.5", TimeKind::Game, 0.5, 1.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        world.clock().setTimeScale(c.timeScale);
        ScriptedTimer timer;
        double firedAt = -1, clockAt = -1;
        world.root()->createChild("Owner")->invoke("later", c.delay, [&] {
            firedAt = timer.t;
            clockAt = world.clock().realTime();
        }, c.kind);
        const std::vector<double> frames = runUntil(world, timer, 3.0, 10.0);
        EXPECT_DOUBLE_EQ(firedAt, c.firesAt);
        EXPECT_NEAR(clockAt, c.firesAt, 1e-9);  // one long sleep is not cut to a stall's length
        EXPECT_EQ(frames.size(), 2u);  // the first frame, then the one the timer is due at
    }
}

Routine countShownFrames(int* shown) {
    for (;;) {
        ++*shown;
        co_await nextShownFrame();
    }
}

// Nothing is drawn, so a flight needs no frame of its own where it begins or on its way: the
// first frame that runs after its delay reads its start and puts it where it is by then. Its end
// gets a frame when there is a completion to call. A ring that only fills for the eye asks for
// none but resumes with the frames that run.
TEST(FrameLoopIdle, ATweenGetsTheFrameWhereItsCompletionIsDueAndLooksAtLeastEveryMaxIdle) {
    struct Case {
        const char* what;
        double timeScale;
        bool realTime;
        std::vector<double> frames;  // real seconds, with the tween's delay 0.2 s and length 0.5 s
        double landsAt;
    } cases[] = {
        {"real time", 1, true, {0, 0.25, 0.5, 0.7, 0.95, 1.2, 1.45}, 0.7},
        {"game time at scale 0.5", 0.5, false, {0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.4}, 1.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        world.clock().setTimeScale(c.timeScale);
        ScriptedTimer timer;
        Node* card = world.root()->createChild("Card");
        Node* ring = world.root()->createChild("Ring");
        card->setLocalPosition({40, 0, 0});
        double firstStep = -1, firstX = -1, landedAt = -1;
        tweens().moveLocal(card, {100, 0, 0}, 0.5).setDelay(0.2).setIgnoreTimeScale(c.realTime)
            .onUpdate([&](float e) {
                if (firstStep >= 0) return;
                firstStep = e;
                firstX = card->localPosition().x;
            })
            .onComplete([&] { landedAt = timer.t; });
        int shown = 0;
        ring->startRoutine(countShownFrames(&shown));
        const std::vector<double> frames = runUntil(world, timer, 1.5, 0.25);
        ASSERT_EQ(frames.size(), c.frames.size());
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_NEAR(frames[i], c.frames[i], 1e-9) << "frame " << i;
        // Both cases first step a tenth of the way in (0.05 of 0.5 s after the delay), from where
        // the card stood.
        const float e = ease(kDefaultEase, 0.1f);
        EXPECT_FLOAT_EQ(firstStep, e);
        EXPECT_FLOAT_EQ(firstX, 40 + 60 * e);
        EXPECT_NEAR(landedAt, c.landsAt, 1e-9);
        EXPECT_FLOAT_EQ(card->localPosition().x, 100);
        EXPECT_EQ(shown, static_cast<int>(frames.size()) + 1);  // its start, then every frame that ran
    }
}

// A flight's end gets a frame of its own only when it has a completion to call that may not wait;
// otherwise the next frame that runs for anything else lands it, exactly where it would have
// landed, and runs the completion there.
TEST(FrameLoopIdle, AnEndWithNothingToCallWaitsForTheNextFrame) {
    struct Case {
        const char* what;
        bool completion;
        bool mayWait;
        std::vector<double> frames;  // delay 0.2 s, length 0.35 s, a look every 0.25 s at most
        double completedAt;
    } cases[] = {
        {"with a completion", true, false, {0, 0.25, 0.5, 0.55, 0.8}, 0.55},
        {"with a completion that may wait", true, true, {0, 0.25, 0.5, 0.75}, 0.75},
        {"without one", false, false, {0, 0.25, 0.5, 0.75}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        ScriptedTimer timer;
        Node* card = world.root()->createChild("Card");
        Tween& flight = tweens().moveLocal(card, {100, 0, 0}, 0.35).setDelay(0.2).setIgnoreTimeScale();
        double landedAt = -1;
        if (c.completion) flight.onComplete([&] { landedAt = timer.t; }).setCompletionMayWait(c.mayWait);
        const std::vector<double> frames = runUntil(world, timer, 1.0, 0.25);
        ASSERT_EQ(frames.size(), c.frames.size());
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_NEAR(frames[i], c.frames[i], 1e-9) << "frame " << i;
        EXPECT_FLOAT_EQ(card->localPosition().x, 100);
        EXPECT_FALSE(tweens().isTweening(card));
        EXPECT_NEAR(landedAt, c.completedAt, 1e-9);
    }
}

// An event ends the sleep and is handled at once; it gets a frame only for what its handling
// left due, at the frame cap at the earliest. One that only changed something waits for the next
// frame that runs for anything else.
TEST(FrameLoopIdle, AnEventGetsAFrameOnlyForWhatItLeftDue) {
    struct Case {
        const char* what;
        double eventAt;
        double askAfter;  // the event's handler asks for a frame this long after the event; < 0: none
        std::vector<double> frames;
    };
    const std::vector<Case> cases = {
        {"nothing left due", 1.0, -1, {0, 0.4}},
        {"a frame asked at once, the cap long past", 1.0, 0, {0, 0.4, 1.0}},
        {"a frame asked at once, within the cap", 0.405, 0, {0, 0.4, 0.4 + kFrame}},
        {"a frame asked later", 1.0, 0.5, {0, 0.4, 1.5}},
    };
    for (const Case& c : cases) {
        TestWorld world;
        ScriptedTimer timer;
        int networkSteps = 0;
        bool asked = false;
        world.engine().onNetwork.connect([&] {
            ++networkSteps;
            if (c.askAfter < 0 || asked || timer.t != c.eventAt) return;
            asked = true;
            world.engine().requestFrameAt(world.clock().realTime() + c.askAfter);
        });
        world.engine().requestFrameAt(0.4);
        timer.arrivals.push_back({c.eventAt, [&] { world.engine().wakeup().notify(); }});
        const std::vector<double> frames = runUntil(world, timer, 2.0, 10.0);
        ASSERT_EQ(frames.size(), c.frames.size()) << c.what;
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_NEAR(frames[i], c.frames[i], 1e-9) << c.what << " " << i;
        // One network step in each frame and one for the wake.
        EXPECT_EQ(networkSteps, static_cast<int>(c.frames.size()) + 1) << c.what;
        EXPECT_DOUBLE_EQ(timer.sleptUntil.back(), c.frames.back() + 10.0) << c.what;
    }
}

Routine resumeWhenAnswered(const bool* answered, double* resumedAt, ScriptedTimer* timer) {
    // NOTE: the awaiter is made outside the co_await (GCC 12 and capturing lambdas there).
    auto condition = waitUntil([answered] { return *answered; });
    co_await condition;
    *resumedAt = timer->t;
}

// A routine waiting for an answer asks for no frames while it waits: the wake that brings the
// answer resumes it at once, and a run with nothing else due sleeps the whole time.
TEST(FrameLoopIdle, AConditionAsksForNoFramesAndTheWakeThatSatisfiesItResumesIt) {
    TestWorld world;
    ScriptedTimer timer;
    bool answered = false;
    double resumedAt = -1;
    world.root()->createChild("Waiter")->startRoutine(resumeWhenAnswered(&answered, &resumedAt, &timer));
    timer.arrivals.push_back({1.3, [&] {
                                  answered = true;
                                  world.engine().wakeup().notify();
                              }});
    const std::vector<double> frames = runUntil(world, timer, 2.0, 10.0);
    EXPECT_DOUBLE_EQ(resumedAt, 1.3);  // in the network step of the wake, before any frame
    // The first frame only: the routine ended in that network step and left nothing due.
    EXPECT_EQ(frames, std::vector<double>{0.0});
}

Routine stampAfter(double seconds, double* at, ScriptedTimer* timer) {
    co_await waitRealtime(seconds);
    *at = timer->t;
}

// What an event starts between frames is timed from the event, not from the frame before it: an
// idling run may have run that frame a good while earlier.
TEST(FrameLoopIdle, WaitsTweensAndInvokesStartedBetweenFramesCountFromTheirStart) {
    TestWorld world;
    ScriptedTimer timer;
    Node* owner = world.root()->createChild("Owner");
    double waited = -1, landed = -1, invoked = -1, readAt = -1;
    bool started = false;
    world.engine().onNetwork.connect([&] {
        if (timer.t < 0.3 || started) return;
        started = true;
        readAt = world.clock().realTime();
        owner->startRoutine(stampAfter(0.5, &waited, &timer));
        tweens().moveLocal(owner, {10, 0, 0}, 0.5).setIgnoreTimeScale().onComplete([&] { landed = timer.t; });
        owner->invoke("later", 0.5, [&] { invoked = timer.t; }, TimeKind::Real);
    });
    timer.arrivals.push_back({0.3, [&] { world.engine().wakeup().notify(); }});
    const std::vector<double> frames = runUntil(world, timer, 2.0, 10.0);
    EXPECT_NEAR(readAt, 0.3, 1e-9);
    EXPECT_NEAR(waited, 0.8, 1e-9);
    EXPECT_NEAR(landed, 0.8, 1e-9);
    EXPECT_NEAR(invoked, 0.8, 1e-9);
    EXPECT_EQ(world.clock().frameCount(), frames.size());  // the step ran no frame of its own
}

TEST(FrameLoopIdle, WithoutIdlingEveryFrameRuns) {
    TestWorld world;
    ScriptedTimer timer;
    const std::vector<double> frames = runUntil(world, timer, 1.0, 0);
    EXPECT_EQ(frames.size(), 60u);
    EXPECT_NEAR(frames[1] - frames[0], kFrame, 1e-12);
}

}  // namespace

// A step before the loop (the desktop program steps while its renderer is being made): the first
// frame counts the time since, up to a stall's length, so a real-time wait started in that step
// ends when its time has really passed.
TEST(FrameLoopIdle, TheFirstFrameCountsTheTimeSinceAStepBeforeTheLoop) {
    struct Case {
        double sinceLastStep;
        double firesAt;  // on the loop's timer
    } cases[] = {{0, 1.0}, {0.16, 0.84}, {5.0, 0.75}};  // the last one cut to maxFrameSeconds (0.25)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinceLastStep);
        TestWorld world;
        ScriptedTimer timer;
        double firedAt = -1;
        world.root()->createChild("Owner")->invoke("later", 1.0, [&] { firedAt = timer.t; }, TimeKind::Real);
        FrameLoopOptions loop{.maxFps = 60, .maxIdleSeconds = 10, .stop = [&] { return timer.t >= 2.0; },
                              .timer = &timer, .sinceLastStep = c.sinceLastStep};
        runFrameLoop(world.engine(), loop);
        EXPECT_NEAR(firedAt, c.firesAt, 1e-9);
    }
}
