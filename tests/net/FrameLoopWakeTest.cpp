// The frame loop handles an answer when it arrives between two frames, on a scripted clock.
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "support/ScriptedTimer.h"

namespace {

using FrameLoopWakeTest = NetFixture;

TEST_F(FrameLoopWakeTest, AnswerBetweenFramesIsHandledOnArrivalAndUpdatesKeepTheFrameCap) {
    ScriptedTimer timer;
    int updates = 0;
    world.engine().onUpdate.connect([&](double) { ++updates; });
    struct Handled {
        double at;
        int updatesBefore;
        std::uint64_t frame;
    };
    std::vector<Handled> handled;
    gs->registerHandler("throwCard", [&](const Json&) {
        handled.push_back({timer.t, updates, world.clock().frameCount()});
    });
    const Json answer = Json{{"data", {{"en", "throwCard"}, {"status", "success"}, {"data", {{"si", 1}}}}}};
    // Two answers inside the first frame of the loop, one in the second.
    for (double at : {0.004, 0.009, 0.020})
        timer.arrivals.push_back({at, [this, answer] { fake->pushRes(answer); }});
    const std::uint64_t framesBefore = world.clock().frameCount();
    long frames = 0;
    engine::FrameLoopOptions loop{.maxFps = 60, .stop = [&] { return frames++ == 2; }, .timer = &timer};
    engine::runFrameLoop(world.engine(), loop);

    ASSERT_EQ(handled.size(), 3u);
    const double frame = 1.0 / 60.0;
    const double arrivals[] = {0.004, 0.009, 0.020};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(handled[i].at, arrivals[i]);  // at once, long before the next frame at 16.7 / 33.3 ms
        const int framesRun = arrivals[i] < frame ? 1 : 2;
        EXPECT_EQ(handled[i].updatesBefore, framesRun);  // no update ran for the wake
        EXPECT_EQ(handled[i].frame, framesBefore + static_cast<std::uint64_t>(framesRun));  // nor a frame counted
    }
    EXPECT_EQ(updates, 2);
    EXPECT_DOUBLE_EQ(timer.t, 2 * frame);  // the loop slept on to each frame's deadline
}

}  // namespace
