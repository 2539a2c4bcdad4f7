// Live voice and video at the table: the controller on the whole client, against a real Janus
// VideoRoom started by the test, with other players as calls of the engine's real-time layer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TableWorld.h"
#include "engine/media/RtcCall.h"
#include "engine/scene/Image.h"
#include "media/AgoraController.h"
#include "media/VideoSurface.h"
#include "support/TestMedia.h"
#include "profile/IMGLoader.h"
#include "table/SPlayer.h"

namespace {

testmedia::JanusServer* janus = nullptr;

ClientWorld::Setup voiceSetup(const std::string& janusUrl, bool on = true) {
    ClientWorld::Setup s;
    s.config = ClientWorld::defaultConfig();
    s.config["JANUS_URL"] = janusUrl;
    s.build = ClientWorld::testBuild();
    s.build.isAgoraTesting = on;
    s.build.rtcTestSources = true;
    return s;
}

class VoiceChatTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { janus = new testmedia::JanusServer(); }
    static void TearDownTestSuite() {
        delete janus;
        janus = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(janus->url().empty()) << "Janus did not start (scripts/janus.sh)"; }

    // Another player at the table: a call of the engine's layer as user si + 1.
    struct Other {
        engine::RecordingAudio audio;
        std::unique_ptr<engine::RtcCall> call;
        Other(const std::string& room, int uid) {
            engine::RtcSettings s;
            s.serverUrl = janus->url();
            s.testSources = true;
            call = std::make_unique<engine::RtcCall>(&audio, s);
            call->join(room, uid);
        }
    };

    // Frames of real time, polling the others' calls too.
    template <class F>
    bool runUntil(TableWorld& world, std::vector<Other*> others, F done, double seconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            world.frame();
            for (Other* o : others) o->call->poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    static engine::Node* viewOf(SPlayer* seat, int uid) { return seat->videoSurface->findChild(std::to_string(uid)); }
    static std::uint64_t drawn(engine::Node* view) { return view ? view->getComponent<VideoSurface>()->framesDrawn() : 0; }
};

TEST_F(VoiceChatTest, WithTheSwitchOffNothingHappens) {
    TableWorld world(voiceSetup(janus->url(), false));
    world.serverSends("GT", TableWorld::table(4, world.seats(4, 2)));
    AgoraController* agora = AgoraController::Inst;
    ASSERT_NE(agora, nullptr);
    ASSERT_NE(world.seat(2), nullptr);
    EXPECT_EQ(agora->mRtcEngine, nullptr);
    agora->MuteAudio(1, true);
    agora->MuteLocalVideoStream(true);
    agora->OnApplicationPause(true);
    EXPECT_EQ(world.seat(2)->videoSurface->childCount(), 0u);
    world.serverSends("leaveTable", Json{{"uid", TableWorld::kMe}, {"chips", 10}, {"si", 2}});
    EXPECT_EQ(agora->mRtcEngine, nullptr);
    EXPECT_FALSE(world.logContains("calling join"));
}

TEST_F(VoiceChatTest, SeatsShowTheOthersStreamsMutesAndLeaving) {
    TableWorld world(voiceSetup(janus->url()));
    world.serverSends("GT", TableWorld::table(4, world.seats(4, 2)));
    AgoraController* agora = AgoraController::Inst;
    ASSERT_NE(agora->mRtcEngine, nullptr);
    EXPECT_TRUE(world.logContains("calling join (channel = table-1)"));
    EXPECT_EQ(agora->permissionList,
              (std::vector<std::string>{"android.permission.RECORD_AUDIO", "android.permission.CAMERA"}));
    SPlayer* mine = world.seat(2);
    SPlayer* first = world.seat(0);
    EXPECT_TRUE(mine->videoSurface->activeSelf());
    ASSERT_NE(viewOf(mine, 0), nullptr);  // the own camera, not in videoList

    Other zero("table-1", 1), stranger("table-1", 9);  // seat index 0, and a number of no seat
    // The local player joined as user 3: the others receive him.
    ASSERT_TRUE(runUntil(world, {&zero, &stranger}, [&] {
        return drawn(viewOf(first, 1)) > 3 && drawn(viewOf(mine, 0)) > 3 && zero.call->remoteFrames(3) > 0;
    }));
    EXPECT_TRUE(first->videoSurface->activeSelf());
    EXPECT_EQ(agora->videoList.size(), 1u);
    EXPECT_EQ(viewOf(first, 1)->getComponent<engine::Image>()->sprite()->size().x, 120);
    for (int si : {1, 3}) EXPECT_EQ(world.seat(si)->videoSurface->childCount(), 0u);

    // Seat 0 turns its picture off: its area hides and its picture shows; then back.
    zero.call->muteLocalVideo(true);
    ASSERT_TRUE(runUntil(world, {&zero, &stranger}, [&] { return first->_isVideoMute; }));
    EXPECT_FALSE(first->videoSurface->activeSelf());
    EXPECT_TRUE(first->profilePic->node()->activeSelf());
    zero.call->muteLocalVideo(false);
    ASSERT_TRUE(runUntil(world, {&zero, &stranger}, [&] { return !first->_isVideoMute; }));
    EXPECT_TRUE(first->videoSurface->activeSelf());
    EXPECT_FALSE(first->profilePic->node()->activeSelf());
    zero.call->muteLocalAudio(true);
    ASSERT_TRUE(runUntil(world, {&zero, &stranger}, [&] { return first->_isAudioMute; }));

    // The local player mutes seat 0's picture on his side: its frames stop reaching the view.
    agora->MuteVideoStream(0, true);
    world.advance(0.3);
    std::uint64_t still = drawn(viewOf(first, 1));
    ASSERT_FALSE(runUntil(world, {&zero}, [&] { return drawn(viewOf(first, 1)) > still + 1; }, 1.0));
    agora->MuteVideoStream(0, false);
    ASSERT_TRUE(runUntil(world, {&zero}, [&] { return drawn(viewOf(first, 1)) > still + 3; }));

    // Seat 0 goes: its view is destroyed, the area stays until the seat leaves.
    zero.call->leave();
    ASSERT_TRUE(runUntil(world, {&zero, &stranger}, [&] { return viewOf(first, 1) == nullptr; }));
    EXPECT_TRUE(world.logContains("onUserOffline: uid = 1"));

    // The local player leaves: remote views go and the engine is unloaded; the next table loads anew.
    world.serverSends("leaveTable", Json{{"uid", TableWorld::kMe}, {"chips", 10}, {"si", 2}});
    EXPECT_EQ(agora->mRtcEngine, nullptr);
    EXPECT_TRUE(agora->videoList.empty());
    world.serverSends("GT", TableWorld::table(4, world.seats(4, 1)));
    EXPECT_NE(agora->mRtcEngine, nullptr);
    EXPECT_EQ(AgoraController::reportedVersion("2.9.1.45"), "2.9.2");
    EXPECT_EQ(AgoraController::reportedVersion("2.9.1.46"), "2.9.2.2");
    EXPECT_FALSE(agora->getSdkVersion().empty());
}

// The phone refused one permission: that device is never opened and the others get no picture
// (the seat shows as muted) or no sound from it; the other stream still flows.
TEST_F(VoiceChatTest, ARefusedCameraOrMicrophoneSendsNothingOfIt) {
    struct Case {
        const char* refused;
        bool pictures, sound;
    } cases[] = {{"android.permission.CAMERA", false, true}, {"android.permission.RECORD_AUDIO", true, false}};
    int table = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        TableWorld world(voiceSetup(janus->url()));
        world.phone().granted.erase(c.refused);
        const std::string room = "table-" + std::to_string(++table);
        world.serverSends("GT", TableWorld::table(4, world.seats(4, 2), Json{{"_id", room}}));
        ASSERT_NE(AgoraController::Inst->mRtcEngine, nullptr);
        Other other(room, 1);
        ASSERT_TRUE(runUntil(world, {&other}, [&] {
            return other.call->remoteAudioStream(3) != 0 && drawn(viewOf(world.seat(0), 1)) > 3;
        })) << "stream " << other.call->remoteAudioStream(3) << " frames of 3: " << other.call->remoteFrames(3)
            << " drawn of 1: " << drawn(viewOf(world.seat(0), 1));
        // Time for pictures and sound that should come, and for the mute to be announced.
        runUntil(world, {&other}, [] { return false; }, 1.5);
        other.audio.resetStreamPeaks();
        runUntil(world, {&other}, [] { return false; }, 0.7);
        EXPECT_EQ(other.call->remoteFrames(3) > 0, c.pictures);
        EXPECT_EQ(other.audio.stream(other.call->remoteAudioStream(3)).peak > 0.05f, c.sound);
        // The mute buttons cannot turn a refused device on.
        AgoraController::Inst->MuteLocalVideoStream(false);
        AgoraController::Inst->MuteAudioLocal(false);
        const std::uint64_t frames = other.call->remoteFrames(3);
        runUntil(world, {&other}, [] { return false; }, 0.5);
        other.audio.resetStreamPeaks();
        runUntil(world, {&other}, [] { return false; }, 0.7);
        EXPECT_EQ(other.call->remoteFrames(3) > frames, c.pictures);
        EXPECT_EQ(other.audio.stream(other.call->remoteAudioStream(3)).peak > 0.05f, c.sound);
    }
}

TEST_F(VoiceChatTest, WithoutAServerTheTablePlaysOnAndTheNextTableTriesAgain) {
    TableWorld world(voiceSetup("http://127.0.0.1:9/janus"));
    world.serverSends("GT", TableWorld::table(4, world.seats(4, 0)));
    ASSERT_TRUE(runUntil(world, {}, [&] { return world.logContains("voice and video: the server did not answer"); }, 10));
    world.serverSends("SDC", TableWorld::deal(TableWorld::hands(4)));
    world.advance(3);
    EXPECT_EQ(world.handNames().size(), 13u);
    world.clearLog();
    world.serverSends("leaveTable", Json{{"uid", TableWorld::kMe}, {"chips", 10}, {"si", 0}});
    world.serverSends("GT", TableWorld::table(4, world.seats(4, 0)));
    EXPECT_TRUE(world.logContains("calling join (channel = table-1)"));
    ASSERT_TRUE(runUntil(world, {}, [&] { return world.logContains("voice and video: the server did not answer"); }, 10));
}

}  // namespace
