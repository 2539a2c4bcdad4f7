// The video player on real GStreamer decoding of clips made by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/audio/SoundSource.h"
#include "engine/io/Files.h"
#include "engine/media/VideoPlayer.h"
#include "support/TestMedia.h"
#include "support/TestWorld.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Decoding runs on GStreamer's own clock: poll until the condition holds, for at most `seconds`.
template <class F>
bool pollUntil(VideoPlayer* p, F done, double seconds = 10) {
    // The steady clock keeps the deadline right when the system time is changed. Each round polls
    // first and tests `done` after, so a condition that reads counters set by the player's signals
    // sees what that poll delivered. A false return means the time ran out, and callers wrap it in
    // ASSERT_TRUE to stop there.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        p->poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Every test gets its own world and a newly encoded clip, as gtest builds a fresh fixture each
// time. The node and its two components are plain pointers that the fixture never deletes.
class VideoPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = world.folders().persistentDataPath();
        fs::create_directories(dir);
        clip = dir / "clip.mp4";
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // `player` and `sound` without null checks.
        ASSERT_TRUE(testmedia::makeVideo(clip, 1.0)) << "gst-launch-1.0 with x264enc and avenc_aac is needed";
        node = world.root()->createChild("Video");
        player = node->addComponent<VideoPlayer>();
        sound = node->addComponent<SoundSource>();
        player->setAudioSource(sound);
    }
    TestWorld world;
    fs::path dir, clip;
    Node* node = nullptr;
    VideoPlayer* player = nullptr;
    SoundSource* sound = nullptr;
};

TEST_F(VideoPlayerTest, PreparesPlaysFramesAndSoundToTheEnd) {
    int ended = 0, prepared = 0;
    // The handlers write to locals by reference, so the counts can be read directly after each
    // poll.
    player->prepareCompleted.connect([&] { ++prepared; });
    player->loopPointReached.connect([&] { ++ended; });
    player->setUrl(clip.string());
    EXPECT_FALSE(player->isPrepared());
    player->prepare();
    // Waits for the end of Preparing, not for Prepared: a failure then ends the wait at once and
    // the next line prints its reason.
    ASSERT_TRUE(pollUntil(player, [&] { return player->state() != VideoPlayer::State::Preparing; }));
    ASSERT_EQ(player->state(), VideoPlayer::State::Prepared) << player->error();
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(player->width(), 160);
    EXPECT_EQ(player->height(), 120);
    EXPECT_NEAR(player->lengthSeconds(), 1.0, 0.1);
    EXPECT_TRUE(player->hasAudio());
    // Prepared shows the first frame but does not run on.
    EXPECT_EQ(player->picture()->size().x, 160);
    // The version stands for the shown picture: if it is the same after 100 ms and another poll,
    // no new frame was put up.
    std::uint64_t v0 = player->picture()->version();
    auto first = player->picture()->bytes();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    player->poll();
    EXPECT_EQ(player->picture()->version(), v0);

    player->play();
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(pollUntil(player, [&] { return ended > 0; }));
    EXPECT_EQ(player->state(), VideoPlayer::State::Ended);
    // A loose lower bound, since the exact number of frames shown depends on timing.
    EXPECT_GT(player->framesShown(), 5u);
    EXPECT_NE(player->picture()->bytes(), first);  // the ball moved
    // Four bytes a pixel without row padding: 160 * 120 * 4 = 76800.
    EXPECT_EQ(player->picture()->bytes().size(), 160u * 120u * 4u);
}

TEST_F(VideoPlayerTest, SoundGoesToTheEngineAudioAndFollowsItsSource) {
    player->setUrl(clip.string());
    player->play();  // prepares first
    ASSERT_TRUE(pollUntil(player, [&] { return player->positionSeconds() > 0.3; })) << player->error();
    // The audio stream is the only one this world opened.
    auto heard = world.audio().stream(1);
    EXPECT_GT(heard.frames, 4410u);
    EXPECT_GT(heard.peak, 0.1f);
    // Mute comes before the reset, so the loud peak recorded so far is wiped once the source is
    // already silent. The frame count must still grow by more than 4410, which shows that the
    // stream keeps running and the zero peak is real silence, not missing data.
    sound->setMute(true);
    world.audio().resetStreamPeaks();
    std::uint64_t framesBefore = world.audio().stream(1).frames;
    ASSERT_TRUE(pollUntil(player, [&] { return world.audio().stream(1).frames > framesBefore + 4410; }));
    EXPECT_EQ(world.audio().stream(1).peak, 0.f);
    player->stop();
    EXPECT_EQ(player->state(), VideoPlayer::State::Idle);
    EXPECT_FALSE(world.audio().stream(1).open);
}

TEST_F(VideoPlayerTest, PauseHoldsThePicture) {
    player->setUrl(clip.string());
    player->play();
    // Some frames must have been shown first, so that the pause falls into running playback.
    ASSERT_TRUE(pollUntil(player, [&] { return player->framesShown() > 3; })) << player->error();
    player->pause();
    EXPECT_EQ(player->state(), VideoPlayer::State::Paused);
    // Takes in what was decoded before the pause, so that the count read next is a settled one.
    player->poll();
    std::uint64_t shown = player->framesShown();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    player->poll();
    EXPECT_LE(player->framesShown(), shown + 1);  // at most one frame already in flight
    // Playing on from a pause must still reach the end of the clip.
    player->play();
    ASSERT_TRUE(pollUntil(player, [&] { return player->state() == VideoPlayer::State::Ended; }));
}

TEST_F(VideoPlayerTest, WhatIsNotAPlayableVideoFailsWithAReason) {
    // The unnamed streams are closed at the end of their statements, so the files are complete
    // before the player opens them. The second one only creates a file of zero bytes.
    std::ofstream(dir / "page.mp4") << "<html><body>not found</body></html>";
    std::ofstream(dir / "empty.mp4");
    ASSERT_TRUE(testmedia::makeTone(dir / "tone.wav"));
    {
        std::string bytes = readFile(clip).value_or("");
        std::ofstream(dir / "cut.mp4", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // An empty `reason` asks only for some error text, whatever its wording.
    struct Case {
        std::string url;
        std::string reason;  // part of the error text
    } cases[] = {
        {(dir / "page.mp4").string(), "not a video"},
        {(dir / "empty.mp4").string(), ""},
        {(dir / "cut.mp4").string(), ""},
        {(dir / "missing.mp4").string(), ""},
        {(dir / "tone.wav").string(), "not a video"},
        {"", "no video source"},
    };
    // One player goes through all the cases, so setUrl must also bring it out of the Failed state
    // the previous case left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        int errors = 0;
        // `errors` lives for one round only. The handler is disconnected at the end of it, or the
        // next case's error would write to a variable that is gone.
        auto conn = player->errorReceived.connect([&](const std::string&) { ++errors; });
        player->setUrl(c.url);
        // Shorter than the 10 seconds of pollUntil, so the player gives up before the test does.
        player->setPrepareTimeout(3);
        player->play();
        // Ended also stops the wait: a file that plays after all is then reported at once by the
        // state check instead of by a timeout.
        ASSERT_TRUE(pollUntil(player, [&] {
            return player->state() == VideoPlayer::State::Failed || player->state() == VideoPlayer::State::Ended;
        }));
        EXPECT_EQ(player->state(), VideoPlayer::State::Failed);
        EXPECT_FALSE(player->error().empty());
        if (!c.reason.empty()) {
            EXPECT_NE(player->error().find(c.reason), std::string::npos) << player->error();
        }
        EXPECT_EQ(errors, 1);
        player->play();  // a failed player stays failed
        EXPECT_EQ(player->state(), VideoPlayer::State::Failed);
        player->errorReceived.disconnect(conn);
    }
}

}  // namespace
