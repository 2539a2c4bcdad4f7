#pragma once
// The engine's real-time layer: one call in one room of a Janus VideoRoom (the SFU), publishing
// the camera and microphone (or a moving test pattern and a tone where there are none) and
// receiving every other publisher of the room. Pictures arrive as Pixels sprites taken in on the
// main thread; voices go to the engine's audio output as one stream per remote user.
//
// Decisions:
// - Signalling is Janus's plain HTTP API (requests and a long poll), on two worker threads of
//   the call; media is GStreamer's webrtcbin (VP8 and Opus), one pipeline per direction and user.
// - Nothing of it reaches game code but through poll(): events are queued and handed over there,
//   in the order they happened, on the main thread.
// - A participant's mute state travels in its display name ("a1v0"), which the room announces to
//   everyone; so remote mutes need nothing beyond the stock plugin.
// - Failures (no server, the room refused, garbage answers, the server gone) become one Error
//   event; the call then stays silent until it is made again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/scene/Sprite.h"

namespace engine {

struct RtcSettings {
    std::string serverUrl;  // "http://127.0.0.1:PORT/janus"
    // Video profile: the picture that is sent, in pixels, and its rate.
    int width = 120;
    int height = 160;
    int fps = 15;
    // Test pattern and tone instead of the camera and microphone (also used where those are missing).
    bool testSources = false;
    double toneHz = 440;
    // What the player allowed (the phone's permissions): a refused camera or microphone is never
    // opened, and its stream stays muted whatever the mute buttons say.
    bool cameraAllowed = true;
    bool microphoneAllowed = true;
    // With the test sources: once a second a white picture and a 100 ms beep (the tone is silent
    // in between), their send times kept, so that a receiver can time the way through the server.
    bool markers = false;
    // Seconds a request may take before the server counts as gone.
    double requestTimeoutSeconds = 5;
};

class RtcCall {
  public:
    struct Event {
        enum class Kind { Joined, RemoteJoined, RemoteOffline, RemoteAudioMuted, RemoteVideoMuted, Left, Error };
        Kind kind;
        int uid = 0;
        bool flag = false;     // muted, for the mute events
        std::string text;      // the reason, for Error and RemoteOffline
        double elapsed = 0;    // seconds since join(), for RemoteJoined
    };

    RtcCall(AudioOutput* audio, RtcSettings settings);
    ~RtcCall();
    RtcCall(const RtcCall&) = delete;
    RtcCall& operator=(const RtcCall&) = delete;

    // Joins (making the room when needed) as user `uid`; events follow through poll().
    void join(const std::string& room, int uid);
    void leave();
    bool inRoom() const;

    void muteLocalAudio(bool mute);
    void muteLocalVideo(bool mute);
    void muteRemoteAudio(int uid, bool mute);
    void muteRemoteVideo(int uid, bool mute);
    // Off: nothing is sent or taken in from the camera, and remote pictures stop (a paused app).
    void enableVideo(bool on);

    // Main thread: events since the last call, after the newest frames were taken in.
    std::vector<Event> poll();

    // The own camera's picture, and a remote user's (nullptr for a user not received).
    SpriteRef localPicture() const;
    SpriteRef remotePicture(int uid) const;
    std::vector<int> remoteUsers() const;
    std::uint64_t remoteFrames(int uid) const;       // frames taken in so far
    std::uint64_t remoteFramesDropped(int uid) const;  // frames replaced before the main thread took them
    StreamId remoteAudioStream(int uid) const;       // 0 when none
    std::uint64_t localFramesSent() const;
    // Steady-clock seconds at which the marked picture and beep left the sources (with `markers`).
    struct Markers {
        std::vector<double> video, audio;
    };
    Markers markersSent() const;
    static std::string version();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
