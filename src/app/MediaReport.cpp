/*
 * Turns the state of a running call into printed lines by polling the call, the seats and the
 * recording audio, and carries out the one timed mute. frame() does all the work and must be
 * called steadily. It returns early while no room is joined, so the totals behind the last line
 * outlive a break in the call.
 */
#include "app/MediaReport.h"

#include <cstdio>
#include <vector>

#include "app/Client.h"
#include "app/EventPrinter.h"
#include "engine/audio/Audio.h"
#include "engine/media/RtcCall.h"
#include "media/AgoraController.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"

MediaReport::MediaReport(Client& client, EventPrinter& printer, double muteAfter)
    : client_(client), printer_(printer), muteAfter_(muteAfter) {}

void MediaReport::frame(double now) {
    AgoraController* agora = AgoraController::Inst;
    engine::RtcCall* call = agora ? agora->mRtcEngine.get() : nullptr;
    if (!call || !call->inRoom()) {
        // Leaving the room restarts the countdown to the mute, which then counts from the latest
        // join.
        inCallSince_ = -1;
        return;
    }
    if (inCallSince_ < 0) inCallSince_ = now;
    if (muteAfter_ > 0 && !muted_ && now - inCallSince_ >= muteAfter_) {
        agora->MuteLocalVideoStream(true);
        agora->MuteAudioLocal(true);
        muted_ = true;
        printer_.note("media muted");
    }
    if (now < nextLine_) return;
    nextLine_ = now + 1.0;
    auto* audio = dynamic_cast<engine::RecordingAudio*>(&client_.engine().audio());
    std::map<int, std::uint64_t> seen;
    for (int uid : call->remoteUsers()) {
        const std::uint64_t frames = call->remoteFrames(uid);
        // A new user counts from zero: totals of 14, then 30, print frames=14, then frames=16.
        const std::uint64_t before = frames_.count(uid) ? frames_[uid] : 0;
        seen[uid] = frames;
        const engine::StreamId stream = call->remoteAudioStream(uid);
        const float peak = audio && stream ? audio->stream(stream).peak : 0.f;
        // A uid is the seat index plus one, so uid 2 is seat 1.
        const SPlayer* seat = PlayUI::Inst ? PlayUI::Inst->seatBySi(uid - 1) : nullptr;
        char line[160];
        std::snprintf(line, sizeof line, "media uid=%d frames=%llu peak=%.2f video=%s sound=%s", uid,
                      static_cast<unsigned long long>(frames - before), double(peak),
                      seat && seat->_isVideoMute ? "off" : "on", seat && seat->_isAudioMute ? "off" : "on");
        printer_.note(line);
    }
    for (const auto& [uid, n] : frames_)
        if (!seen.count(uid)) printer_.note("media offline uid=" + std::to_string(uid));
    frames_ = std::move(seen);
    if (audio) audio->resetStreamPeaks();
}
