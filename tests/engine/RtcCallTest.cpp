// The real-time layer against a real Janus VideoRoom started by the test, with test sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/io/Log.h"
#include "engine/media/MediaDevices.h"
#include "engine/media/RtcCall.h"
#include "support/TestMedia.h"

using namespace engine;
using Kind = RtcCall::Event::Kind;

namespace {

// One user of a room: a call, the audio it plays into and the events it has given so far. The
// audio is declared before the call, so it is destroyed after the call that was given its address.
struct Peer {
    RecordingAudio audio;
    std::unique_ptr<RtcCall> call;
    std::vector<RtcCall::Event> events;
    Peer(const std::string& url, double hz, bool testSources = true) {
        RtcSettings s;
        s.serverUrl = url;
        s.testSources = testSources;
        s.toneHz = hz;
        call = std::make_unique<RtcCall>(&audio, s);
    }
    void pump() {
        for (auto& e : call->poll()) events.push_back(e);
    }
    // A negative uid or flag matches anything; flag 1 asks for true and 0 for false.
    // count(Kind::RemoteVideoMuted, 2, 1) is thus how often user 2 was reported with its picture
    // off.
    int count(Kind k, int uid = -1, int flag = -1) const {
        int n = 0;
        for (auto& e : events) n += e.kind == k && (uid < 0 || e.uid == uid) && (flag < 0 || e.flag == bool(flag));
        return n;
    }
};

// Takes the events of every listed peer, then asks done(), and tries again after 10 ms until the
// time is up. A peer left out of the list is not pumped, so its events stay uncounted; the result
// is false on a timeout.
template <class F>
bool waitFor(std::vector<Peer*> peers, F done, double seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (Peer* p : peers) p->pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// One server is started for the whole suite and shared. The tests keep apart by joining rooms with
// different names, so a new test needs a table name of its own.
class RtcCallTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { janus = new testmedia::JanusServer(); }
    static void TearDownTestSuite() {
        delete janus;
        janus = nullptr;
    }
    // A failed assertion in SetUp keeps the test body from running, so no test calls a server that
    // did not start.
    void SetUp() override { ASSERT_FALSE(janus->url().empty()) << "Janus did not start (scripts/janus.sh)"; }
    static testmedia::JanusServer* janus;
};
testmedia::JanusServer* RtcCallTest::janus = nullptr;

TEST_F(RtcCallTest, ThreeUsersSeeAndHearEachOtherMuteAndLeave) {
    Peer a(janus->url(), 300), b(janus->url(), 500), c(janus->url(), 700);
    a.call->join("table-1", 1);
    b.call->join("table-1", 2);
    c.call->join("table-1", 3);
    std::vector<Peer*> all{&a, &b, &c};
    auto sees = [](Peer& p, int uid, std::uint64_t n) { return p.call->remoteFrames(uid) >= n; };
    // All six directions must deliver at least five frames before anything is checked; the message
    // after the condition is built only on a timeout.
    ASSERT_TRUE(waitFor(all, [&] {
        return sees(a, 2, 5) && sees(a, 3, 5) && sees(b, 1, 5) && sees(b, 3, 5) && sees(c, 1, 5) && sees(c, 2, 5);
    })) << a.call->remoteFrames(2) << " " << a.call->remoteFrames(3) << " " << b.call->remoteFrames(1) << " sent " << a.call->localFramesSent() << " heard " << a.audio.stream(a.call->remoteAudioStream(2)).frames << " local " << a.call->localPicture()->size().x;
    EXPECT_EQ(a.count(Kind::Joined, 1), 1);
    EXPECT_EQ(a.count(Kind::RemoteJoined, 2), 1);
    EXPECT_EQ(a.count(Kind::RemoteJoined, 3), 1);
    EXPECT_EQ(a.count(Kind::Error), 0);
    // The pictures are the 120 x 160 profile, and the moving pattern changes between frames.
    SpriteRef seen = a.call->remotePicture(2);
    EXPECT_EQ(seen->size().x, 120);
    EXPECT_EQ(seen->size().y, 160);
    auto before = seen->bytes();
    std::uint64_t at = a.call->remoteFrames(2);
    // The same sprite is looked at again after at least four more frames: new frames have to show
    // in the picture already handed out, without a second call to remotePicture.
    ASSERT_TRUE(waitFor(all, [&] { return a.call->remoteFrames(2) > at + 3; }));
    EXPECT_NE(seen->bytes(), before);
    EXPECT_GT(a.call->localFramesSent(), 0u);
    EXPECT_EQ(a.call->localPicture()->size().x, 120);
    // Each hears the others: a level above silence on each remote user's stream.
    for (Peer* p : all)
        for (int uid : p->call->remoteUsers()) {
            SCOPED_TRACE(uid);
            EXPECT_GT(p->audio.stream(p->call->remoteAudioStream(uid)).peak, 0.05f);
        }

    // b's picture off: the others are told and its frames stop.
    b.call->muteLocalVideo(true);
    ASSERT_TRUE(waitFor(all, [&] { return a.count(Kind::RemoteVideoMuted, 2, 1) && c.count(Kind::RemoteVideoMuted, 2, 1); }));
    // Frames already under way when the mute was reported may still arrive; the count is taken
    // after they have had time to.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a.pump();
    const std::uint64_t frozen = a.call->remoteFrames(2), fromC = a.call->remoteFrames(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    a.pump();
    EXPECT_EQ(a.call->remoteFrames(2), frozen);
    // c is the control: if its frames had stopped as well, b's standing still would prove nothing.
    EXPECT_GT(a.call->remoteFrames(3), fromC);  // c still streams

    // b's sound off: silence where b was heard.
    b.call->muteLocalAudio(true);
    ASSERT_TRUE(waitFor(all, [&] { return a.count(Kind::RemoteAudioMuted, 2, 1) > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The peak is kept until it is reset, so without this the tone b sent before the mute would
    // still be read below.
    a.audio.resetStreamPeaks();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_LT(a.audio.stream(a.call->remoteAudioStream(2)).peak, 0.01f);
    EXPECT_GT(a.audio.stream(a.call->remoteAudioStream(3)).peak, 0.05f);
    // A remote user muted on the receiving side only: a no longer hears c, b still does.
    a.call->muteRemoteAudio(3, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    a.audio.resetStreamPeaks();
    b.audio.resetStreamPeaks();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Muting on the receiving side must give exact zero, where the sender's mute above is allowed
    // anything under 0.01.
    EXPECT_EQ(a.audio.stream(a.call->remoteAudioStream(3)).peak, 0.f);
    EXPECT_GT(b.audio.stream(b.call->remoteAudioStream(3)).peak, 0.05f);

    // c leaves: the others see it go offline.
    c.call->leave();
    ASSERT_TRUE(waitFor(all, [&] { return a.count(Kind::RemoteOffline, 3) && b.count(Kind::RemoteOffline, 3); }));
    EXPECT_EQ(a.call->remotePicture(3), nullptr);
    EXPECT_EQ(c.count(Kind::Left), 1);
}

TEST_F(RtcCallTest, APublisherThatSendsNoPictureIsJoinedButShowsNoFrames) {
    Peer a(janus->url(), 300), b(janus->url(), 500);
    b.call->muteLocalVideo(true);  // before joining: not one frame leaves
    a.call->join("table-2", 1);
    b.call->join("table-2", 2);
    // Waits for b's sound, as no frame will come to wait for. Once it is heard the two are known
    // to be connected, and zero frames is then an answer and not just a slow start.
    ASSERT_TRUE(waitFor({&a, &b}, [&] {
        return a.call->remoteAudioStream(2) && a.audio.stream(a.call->remoteAudioStream(2)).peak > 0.05f;
    }));
    EXPECT_EQ(a.count(Kind::RemoteJoined, 2), 1);
    EXPECT_EQ(a.count(Kind::RemoteVideoMuted, 2, 1), 1);
    EXPECT_EQ(a.call->remoteFrames(2), 0u);
}

TEST_F(RtcCallTest, AServerThatIsMissingGoneOrRefusingGivesOneError) {
    // A server of this test's own, because it is stopped below and the shared one has to stay up
    // for the other tests.
    testmedia::JanusServer own;
    ASSERT_FALSE(own.url().empty());
    struct Case {
        std::string what;
        std::string url;
    } cases[] = {{"nothing listens", "http://127.0.0.1:9/janus"},
                 {"no Janus there", own.url().substr(0, own.url().rfind('/')) + "/elsewhere"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Peer p(c.url, 300);
        p.call->join("table-3", 1);
        ASSERT_TRUE(waitFor({&p}, [&] { return p.count(Kind::Error) > 0; }, 10));
        // Time for a second error to turn up, since one failure has to be reported once.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        p.pump();
        EXPECT_EQ(p.count(Kind::Error), 1);
        EXPECT_FALSE(p.call->inRoom());
    }
    // The server goes away mid-call.
    Peer a(own.url(), 300), b(own.url(), 500);
    a.call->join("table-4", 1);
    b.call->join("table-4", 2);
    ASSERT_TRUE(waitFor({&a, &b}, [&] { return a.call->remoteFrames(2) > 2; }));
    own.stop();
    ASSERT_TRUE(waitFor({&a, &b}, [&] { return a.count(Kind::Error) > 0 && b.count(Kind::Error) > 0; }, 60));
    EXPECT_FALSE(a.call->inRoom());
    // Two users with one number: the second is refused.
    Peer x(janus->url(), 300), y(janus->url(), 500);
    x.call->join("table-5", 4);
    // x has to be in the room before y asks, or either of the two could be the one refused.
    ASSERT_TRUE(waitFor({&x}, [&] { return x.count(Kind::Joined) > 0; }));
    y.call->join("table-5", 4);
    ASSERT_TRUE(waitFor({&y}, [&] { return y.count(Kind::Error) > 0; }));
    EXPECT_NE(y.events.back().text.find("refused"), std::string::npos) << y.events.back().text;
    // A server that makes no rooms for us.
    testmedia::JanusServer locked("not-yours");
    ASSERT_FALSE(locked.url().empty());
    Peer z(locked.url(), 300);
    z.call->join("table-6", 1);
    ASSERT_TRUE(waitFor({&z}, [&] { return z.count(Kind::Error) > 0; }));
    EXPECT_NE(z.events.back().text.find("room was refused"), std::string::npos) << z.events.back().text;
    EXPECT_EQ(z.count(Kind::Joined), 0);
}

// A machine without camera and microphone still sends: the test pattern and the tone stand in.
TEST_F(RtcCallTest, WithoutCameraOrMicrophoneTheTestSourcesAreSent) {
    // On a machine with a camera the log line looked for at the end would not come, so the test is
    // skipped there.
    for (const MediaDevice& d : probeMediaDevices())
        if (d.kind == MediaDevice::Kind::Camera) GTEST_SKIP() << "this machine has a camera: " << d.name;
    std::mutex mutex;
    std::vector<std::string> lines;
    Log::Sink before = log().setSink([&](LogLevel, std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    Peer real(janus->url(), 300, false), watcher(janus->url(), 500);
    real.call->join("table-7", 1);
    watcher.call->join("table-7", 2);
    // Kept in a variable so that the old sink is back before ASSERT_TRUE can leave the test.
    const bool seen = waitFor({&real, &watcher}, [&] { return watcher.call->remoteFrames(1) > 5; });
    log().setSink(before);
    ASSERT_TRUE(seen);
    std::lock_guard lock(mutex);
    // The whole line is compared, so a change to the wording of the message has to be made here
    // too.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "voice and video: no camera; a test pattern is sent"), lines.end());
}

}  // namespace
