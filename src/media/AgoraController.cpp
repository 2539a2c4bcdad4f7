/*
 * Runs the voice and video call of a table and ties its users to seats. Joining loads the call
 * engine, enters the channel named after the table's id and shows the player's own picture;
 * leaving undoes this in reverse. While an engine is loaded, update polls its events each frame
 * and hands them to the handlers, which show, hide or remove the pictures of the other seats. A
 * user's id in the call is the seat's si plus 1. Without an engine the table plays on, and the
 * call methods do nothing.
 */
#include "media/AgoraController.h"

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/media/RtcCall.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "media/VideoSurface.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "profile/IMGLoader.h"

AgoraController* AgoraController::Inst = nullptr;

namespace {
constexpr int kLogFilter = 0x80F;  // 2063: the service's log filter; our layer logs through the engine
void agoraLog(const std::string& line) {
    engine::log().info(line);
}
}  // namespace

AgoraController::AgoraController() {
    Inst = this;
    // The order matters: loadEngine reads entry 0 as the microphone and entry 1 as the camera.
    permissionList = {"android.permission.RECORD_AUDIO", "android.permission.CAMERA"};
}

AgoraController::~AgoraController() {
    if (Inst == this) Inst = nullptr;
}

void AgoraController::onDestroy() {
    unloadEngine();
    if (Inst == this) Inst = nullptr;
}

// The switch for the whole feature. The public entry points that join, leave, mute, pause or quit
// test it first.
bool AgoraController::on() const {
    return GS::Inst && GS::Inst->isAgoraTesting;
}

void AgoraController::loadEngine() {
    agoraLog("initializeEngine");
    // One engine at a time: a loaded one is kept, and unloadEngine must run before another can be
    // made.
    if (mRtcEngine) {
        agoraLog("Engine exists. Please unload it first!");
        return;
    }
    const std::string url = GS::Inst->_config ? GS::Inst->_config->JANUS_URL : "";
    if (url.empty()) {
        // Logged once rather than at each seating. The flag is cleared in join, which gets that
        // far only with an engine loaded.
        if (!reportedFailure_) agoraLog("voice and video: no server in the configuration; the table plays without");
        reportedFailure_ = true;
        return;
    }
    engine::RtcSettings s;
    s.serverUrl = url;
    s.testSources = testSources;
    // The phone's answers to the permission requests of the dashboard and the table.
    s.microphoneAllowed = engine::phone().hasPermission(permissionList.at(0));
    s.cameraAllowed = engine::phone().hasPermission(permissionList.at(1));
    // Distinct tones per seat make test sources tell apart who is heard.
    s.toneHz = 330 + 110 * ((PlayUI::Inst && PlayUI::Inst->localSeat()) ? PlayUI::Inst->localSeat()->_player.si : 0);
    mRtcEngine = std::make_unique<engine::RtcCall>(&engine::Engine::current()->audio(), s);
    agoraLog("log filter " + std::to_string(kLogFilter) + ", application " + AppID);
}

void AgoraController::unloadEngine() {
    agoraLog("calling unloadEngine");
    mRtcEngine.reset();
}

void AgoraController::onJoinButtonClicked() {
    if (!on()) return;
    videoList.clear();
    // Must come before join, which gives up without an engine. Outside the table screen nothing is
    // loaded.
    if (GS::Inst->currentState == UIState::Play) loadEngine();
    join(GS::Inst->_tableInfo._id);
    SPlayer* seat = PlayUI::Inst ? PlayUI::Inst->localSeat() : nullptr;
    if (!seat || !seat->videoSurface) {
        agoraLog("BBBB: failed to find Quad");
        return;
    }
    if (!mRtcEngine) return;
    seat->videoSurface->setActive(true);
    // Id 0 stands for the player's own picture, whatever id the channel was joined with.
    attachView(seat, 0);
}

void AgoraController::join(const std::string& channel) {
    // The added 1 keeps 0 free to mean that there is no local seat: si 0 joins as 1, si 3 as 4.
    const int uid = PlayUI::Inst && PlayUI::Inst->localSeat() ? PlayUI::Inst->localSeat()->_player.si + 1 : 0;
    agoraLog("calling join (channel = " + channel + ")");
    agoraLog(std::to_string(uid));
    if (!mRtcEngine) return;
    reportedFailure_ = false;
    mRtcEngine->enableVideo(true);
    mRtcEngine->join(channel, uid);
    agoraLog("initializeEngine done, data stream id = 0");
}

void AgoraController::onLeaveButtonClicked() {
    if (!on()) return;
    // The pictures go before the engine because each holds a plain pointer to the call. Some may
    // already be gone, since onUserOffline destroys a picture but leaves its reference in the
    // list, so each is tested first.
    for (auto& view : videoList)
        if (view.alive()) view->destroy();
    videoList.clear();
    leave();
    unloadEngine();
}

void AgoraController::leave() {
    agoraLog("calling leave");
    if (mRtcEngine) mRtcEngine->leave();
}

SPlayer* AgoraController::seatOfUser(unsigned uid) const {
    // Id 0 belongs to no seat and must be stopped here, before the subtraction. Otherwise the
    // mapping of join is reversed: id 3 is the seat with si 2.
    if (!PlayUI::Inst || uid == 0) return nullptr;
    return PlayUI::Inst->seatBySi(int(uid) - 1);
}

VideoSurface* AgoraController::attachView(SPlayer* seat, unsigned uid) {
    const std::string name = uid == 0 ? "0" : std::to_string(uid);
    // The node is named after the user id, so someone who drops out and returns replaces the old
    // picture instead of stacking a second one on it.
    if (engine::Node* old = seat->videoSurface->findChild(name)) old->destroy();
    engine::Node* n = seat->videoSurface->createChild(name);
    n->setSize(seat->videoSurface->size());
    n->addComponent<engine::Image>()->setRaycastTarget(false);
    auto* view = n->addComponent<VideoSurface>();
    // Borrowed, not owned: the pointer is good only until unloadEngine releases the call.
    view->call = mRtcEngine.get();
    view->SetForUser(uid);
    view->dragging = false;
    view->SetEnable(true);
    view->SetGameFps(VideoSurface::kFramesPerSecond);
    return view;
}

void AgoraController::JoinChannelSuccessHandler(unsigned uid) {
    agoraLog("JoinChannelSuccessHandler: uid = " + std::to_string(uid));
}

void AgoraController::onUserJoined(unsigned uid, int elapsed) {
    agoraLog("onUserJoined: uid = " + std::to_string(uid) + " elapsed = " + std::to_string(elapsed));
    SPlayer* seat = seatOfUser(uid);
    // A user may be reported who has no seat here, or whose seat has no video area; no picture is
    // made then.
    if (!seat || !seat->videoSurface) return;
    seat->videoSurface->setActive(true);
    videoList.push_back(engine::NodeRef(attachView(seat, uid)->node()));
}

void AgoraController::onUserOffline(unsigned uid, const std::string& reason) {
    agoraLog("onUserOffline: uid = " + std::to_string(uid) + " reason = " + reason);
    const std::string name = std::to_string(uid);
    for (auto& view : videoList)
        if (view.alive() && view->name() == name) view->destroy();
}

void AgoraController::onUserMutedAudio(unsigned uid, bool muted) {
    // Only records the state on the seat; nothing is shown or silenced here.
    if (SPlayer* seat = seatOfUser(uid)) seat->_isAudioMute = muted;
}

void AgoraController::onUserMutedVideo(unsigned uid, bool muted) {
    SPlayer* seat = seatOfUser(uid);
    if (!seat) return;
    seat->_isVideoMute = muted;
    // For the player's own seat only the flag changes. For the others the video area and the
    // profile picture swap places: muted shows the profile picture, unmuted the video.
    if (seat->isLocalUser()) return;
    if (seat->videoSurface) seat->videoSurface->setActive(!muted);
    if (seat->profilePic) seat->profilePic->node()->setActive(muted);
    // While the picture is hidden, the video area opens the seat's profile (and so its mute buttons).
    if (seat->videoSurface && !seat->videoSurface->getComponent<engine::Button>())
        seat->videoSurface->addComponent<engine::Button>()->onClick = [seat] { seat->OnProfileViewClick(); };
}

void AgoraController::OnLeaveChannel(const std::string& stats) {
    agoraLog("OnLeaveChannel >>> " + stats);
}

void AgoraController::MuteAudio(int si, bool mute) {
    if (!on() || !mRtcEngine) return;
    // Mute calls take a seat's si, so the same 1 is added as in join to reach the user id.
    mRtcEngine->muteRemoteAudio(si + 1, mute);
}

void AgoraController::MuteAudioLocal(bool mute) {
    if (!on() || !mRtcEngine) return;
    mRtcEngine->muteLocalAudio(mute);
}

void AgoraController::MuteVideoStream(int si, bool mute) {
    if (!on() || !mRtcEngine) return;
    mRtcEngine->muteRemoteVideo(si + 1, mute);
}

void AgoraController::MuteLocalVideoStream(bool mute) {
    if (!on() || !mRtcEngine) return;
    mRtcEngine->muteLocalVideo(mute);
}

std::string AgoraController::reportedVersion(const std::string& version) {
    if (version == "2.9.1.45") return "2.9.2";
    if (version == "2.9.1.46") return "2.9.2.2";
    return version;
}

std::string AgoraController::getSdkVersion() const {
    return reportedVersion(engine::RtcCall::version());
}

// Asks only for what has not been granted yet. The answers are read once, when loadEngine builds
// the call, so a later grant counts from the next load.
void AgoraController::CheckPermission() {
    for (const std::string& p : permissionList)
        if (!engine::phone().hasPermission(p)) engine::phone().requestPermission(p);
}

void AgoraController::OnApplicationPause(bool paused) {
    if (!on() || !mRtcEngine || !GS::Inst || GS::Inst->currentState != UIState::Play) return;
    // Pausing the app stops only the video and resuming starts it again; the channel is not left.
    mRtcEngine->enableVideo(!paused);
}

void AgoraController::OnApplicationQuit() {
    if (!on() || !GS::Inst || GS::Inst->currentState != UIState::Play) return;
    unloadEngine();
}

void AgoraController::update(double) {
    if (!mRtcEngine) return;
    using Kind = engine::RtcCall::Event::Kind;
    for (const auto& e : mRtcEngine->poll()) {
        switch (e.kind) {
            case Kind::Joined: JoinChannelSuccessHandler(unsigned(e.uid)); break;
            // The handler takes whole thousandths: an elapsed value of 0.25 arrives as 250.
            case Kind::RemoteJoined: onUserJoined(unsigned(e.uid), int(e.elapsed * 1000)); break;
            case Kind::RemoteOffline: onUserOffline(unsigned(e.uid), e.text); break;
            case Kind::RemoteAudioMuted: onUserMutedAudio(unsigned(e.uid), e.flag); break;
            case Kind::RemoteVideoMuted: onUserMutedVideo(unsigned(e.uid), e.flag); break;
            case Kind::Left: OnLeaveChannel("{}"); break;
            case Kind::Error:
                // One line (the layer's own); the next seating makes a new attempt.
                reportedFailure_ = true;
                break;
        }
        if (!mRtcEngine) return;  // a callback unloaded it
    }
}
