// The desktop host's loop on SDL's dummy video driver: an answer that arrives between frames is
// handled when the transport wakes the loop and drawn by the next frame, and the loop keeps the
// cap of 60 frames a second on the real clock (the dummy driver has no vsync).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/render/DesktopHost.h"
#include "support/ScriptedTimer.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class DesktopHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        EngineServices s;
        s.folders = folders_;
        s.preferences = std::make_unique<MemoryPreferences>();
        s.phone = std::make_unique<RecordingPhoneBridge>();
        engine_ = std::make_unique<Engine>(std::move(s));
    }
    void TearDown() override {
        host_.reset();
        engine_.reset();
        folders_.removeAll();
    }
    DesktopHost& host(FrameTimer* timer) {
        DesktopOptions o;
        o.window.hidden = true;
        o.installAudio = false;
        o.timer = timer;
        host_ = std::make_unique<DesktopHost>(*engine_, o);
        EXPECT_TRUE(host_->ok()) << host_->error();
        return *host_;
    }
    Folders folders_ = Folders::temporary("desktop-host-test");
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<DesktopHost> host_;
};

TEST_F(DesktopHostTest, AnswerBetweenFramesIsHandledOnArrivalAndDrawnByTheNextFrame) {
    ScriptedTimer timer;
    DesktopHost& h = host(&timer);
    // What the socket does: its thread queues the answer and notifies; the network step takes it.
    struct Answer {
        double arrives;
        bool queued = false;
        double handledAt = -1;
        int updatesBefore = -1;
        double drawnAt = -1;
    };
    std::vector<Answer> answers{{0.004}, {0.030}};  // inside the first frame's sleep, inside the second's
    int updates = 0;
    engine_->onUpdate.connect([&](double) { ++updates; });
    engine_->onNetwork.connect([&] {
        for (Answer& a : answers)
            if (a.queued && a.handledAt < 0) a.handledAt = timer.t, a.updatesBefore = updates;
    });
    // Step 6 of the frame; the host draws and presents right after it, with no sleep between.
    engine_->onRender.connect([&] {
        for (Answer& a : answers)
            if (a.handledAt >= 0 && a.drawnAt < 0) a.drawnAt = timer.t;
    });
    for (Answer& a : answers)
        timer.arrivals.push_back({a.arrives, [&a, this] {
                                      a.queued = true;
                                      engine_->wakeup().notify();
                                  }});
    long frames = 0;
    EXPECT_EQ(h.run([&] { return frames++ == 3; }), 3);

    for (const Answer& a : answers) {
        SCOPED_TRACE(a.arrives);
        EXPECT_DOUBLE_EQ(a.handledAt, a.arrives);  // at once, not at the next frame
        EXPECT_EQ(a.updatesBefore, a.arrives < kFrame ? 1 : 2);  // the wake ran no update
        const double nextFrame = (a.arrives < kFrame ? 1 : 2) * kFrame;
        EXPECT_DOUBLE_EQ(a.drawnAt, nextFrame);
        EXPECT_LE(a.drawnAt - a.arrives, kFrame);
    }
    EXPECT_DOUBLE_EQ(timer.t, 3 * kFrame);  // the cap held: each wait went on to the frame's deadline
}

TEST_F(DesktopHostTest, RealClockKeepsSixtyFramesASecond) {
    DesktopHost& h = host(nullptr);
    long frames = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(h.run([&] { return frames++ == 30; }), 30);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Capped, not spinning: a lower bound only, which no load on the machine can break.
    EXPECT_GE(seconds, 29.0 / 60.0 - 0.02);
}

}  // namespace
