#pragma once
// Live voice and video among the players of a table: one room per table (its `_id`), each player
// in it as user number `si` + 1, a video view on every seat's video area. Built on the engine's
// real-time layer (a Janus VideoRoom, whose address the configuration object gives).
//
// Decisions:
// - The service's engine is an engine::RtcCall made at the first seating at a table and dropped
//   when the local player leaves; its events are handled in update(), on the main thread.
// - When the server is missing or fails, the table plays on without media: one log line, and the
//   next seating tries again.
// - A remote user number that matches no seat, or a seat without a video area, is ignored.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
class RtcCall;
}
class SPlayer;
class VideoSurface;

class AgoraController : public engine::Behaviour {
  public:
    static AgoraController* Inst;

    std::vector<std::string> permissionList;
    std::string AppID;
    std::vector<engine::NodeRef> videoList;  // the remote users' views
    std::unique_ptr<engine::RtcCall> mRtcEngine;

    // Test sources in place of the camera and microphone (a build setting).
    bool testSources = false;

    AgoraController();
    ~AgoraController() override;

    void onJoinButtonClicked();
    void onLeaveButtonClicked();
    void MuteAudio(int si, bool mute);
    void MuteAudioLocal(bool mute);
    void MuteVideoStream(int si, bool mute);
    void MuteLocalVideoStream(bool mute);
    std::string getSdkVersion() const;
    // Asks the system for the permissions of permissionList that are missing (nothing calls it).
    void CheckPermission();
    // "2.9.1.45" is reported as "2.9.2" and "2.9.1.46" as "2.9.2.2".
    static std::string reportedVersion(const std::string& version);

    // Callbacks of the service.
    void JoinChannelSuccessHandler(unsigned uid);
    void onUserJoined(unsigned uid, int elapsed);
    void onUserOffline(unsigned uid, const std::string& reason);
    void onUserMutedAudio(unsigned uid, bool muted);
    void onUserMutedVideo(unsigned uid, bool muted);
    void OnLeaveChannel(const std::string& stats);

    // Application life, while the table is the current screen.
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

  protected:
    void update(double dt) override;
    void onDestroy() override;

  private:
    bool on() const;
    void loadEngine();
    void unloadEngine();
    void join(const std::string& channel);
    void leave();
    SPlayer* seatOfUser(unsigned uid) const;
    VideoSurface* attachView(SPlayer* seat, unsigned uid);
    bool reportedFailure_ = false;
};
