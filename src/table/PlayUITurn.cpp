// Turns ("UTS") and the start countdown ("RTS").
#include "core/AlertUI.h"
#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "table/TableLog.h"

// Passes the turn on to the seat numbered by "nt". A payload that is not an object is dropped
// before any state changes.
void PlayUI::OnUserTurnStart(const Json& data) {
    if (!data.is_object()) {
        tableLog("UTS dropped: payload is not an object");
        return;
    }
    PlayerTurn(GS::checkINTParseAndGetValue(data, "nt", 0),
               GS::checkDOUBLEParseAndGetValue(data, "turnTime", 30));
}

void PlayUI::OnRoundTimerStart(const Json& data) {
    if (!data.is_object()) {
        tableLog("RTS dropped: payload is not an object");
        return;
    }
    GS::Inst->qId = GS::checkSTRINGParseAndGetValue(data, "qid", "");
    StartRoundTIMER(GS::checkINTParseAndGetValue(data, "rts", 0));
    const std::string video = GS::checkSTRINGParseAndGetValue(data, "playVideo", "");
    if (!video.empty()) hooks.fetchTableVideo(video);
}

bool PlayUI::backClickable() const {
    return backBtn->interactable();
}

void PlayUI::setBackClickable(bool on) {
    backBtn->setInteractable(on);
}

// Clears isTurn on every seat before looking up the new one, so at most one seat holds the turn
// and an unknown si leaves no seat holding it.
void PlayUI::PlayerTurn(int si, double seconds) {
    setBackClickable(true);
    hideStatus();
    isDistribution = false;
    for (SPlayer* seat : playersData) seat->isTurn = false;
    SPlayer* seat = seatBySi(si);
    if (!seat) return;
    // SPlayer::TurnTimer loops only while this flag holds, so it must be set before the timer is
    // announced.
    seat->isTurn = true;
    OnTimerStart(seat->_player._id, seconds);
    if (seat->isLocalUser()) {
        isMyTurn = true;
        UpdateUserCards();
        GS::Inst->PlaySFX(1);
        if (GS::Inst->isVibrate) engine::Engine::current()->phone().vibrate();
    } else {
        isMyTurn = false;
    }
}

void PlayUI::StartRoundTIMER(int seconds) {
    waitingLbl->node()->parent()->setActive(true);
    if (_roundTimerRoutine) stopRoutine(_roundTimerRoutine);
    setBackClickable(true);
    // The countdown can finish inside startRoutine, and roundTimer has then already zeroed the
    // field. Storing the id unchecked would put a finished routine back.
    const engine::RoutineId id = startRoutine(roundTimer(seconds));
    // A countdown with nothing to count ends at once and leaves nothing to stop.
    _roundTimerRoutine = engine::Engine::current()->scheduler().isRunning(id) ? id : 0;
}

// Ticks once a second in real time: 3 shows 3, 2, 1 and then the collecting text. That ending
// leaves the back button off until a later call such as PlayerTurn turns it on.
engine::Routine PlayUI::roundTimer(int seconds) {
    setBackClickable(false);
    if (AlertUI::Inst) AlertUI::Inst->CloseAlert();
    const loc::playing& texts = GS::Inst->_localData.playing;
    for (int i = seconds;; --i) {
        waitingLbl->node()->parent()->setActive(true);
        // Checked on every tick, so seats leaving in mid-countdown end it and free the back
        // button.
        if (playersData.size() <= 3) {
            waitingLbl->setText(texts.Searchingforaplayer);
            setBackClickable(true);
            break;
        }
        if (i <= 0) {
            waitingLbl->setText(texts.Collectingbootamount);
            break;
        }
        std::string text = texts.GamestartinginXseconD;
        // Replaces every X and searches on after the inserted digits: with 12 left, X becomes 12
        // and the position moves on by 2.
        for (size_t at = text.find('X'); at != std::string::npos; at = text.find('X', at)) {
            std::string number = std::to_string(i);
            text.replace(at, 1, number);
            at += number.size();
        }
        waitingLbl->setText(text);
        co_await engine::waitRealtime(1.0);
    }
    _roundTimerRoutine = 0;
}
