// Entering a table ("GT", "JT"), seating, leaving ("leaveTable", "leaveRoom") and clearing it.
#include <algorithm>

#include "core/AlertUI.h"
#include "core/GS.h"
#include "engine/scene/Widgets.h"
#include "table/CardCell.h"
#include "table/HandLayout.h"
#include "profile/IMGLoader.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "table/ScoreSheetUI.h"
#include "table/TableLog.h"

namespace {

// Removes the quotes at both ends and keeps those inside. For "abc" written with its quotes, the
// first other character is at 1 and the last at 3, so 3 - 1 + 1 = 3 characters are kept. Text made
// of quotes alone gives an empty string.
std::string stripQuotes(const std::string& text) {
    size_t first = text.find_first_not_of('"');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of('"') - first + 1);
}

bool isSeatEntry(const Json& entry) {
    return entry.is_object() && entry.contains("si");
}

// Returns a reference into data, so data must outlive its use. The fallback is static for the same
// reason: a local array would be gone on return. A missing key is read as empty silently, a value
// of the wrong type is logged.
const Json& arrayOrEmpty(const Json& data, const char* key) {
    static const Json empty = Json::array();
    if (!data.contains(key)) return empty;
    const Json& value = data[key];
    if (!value.is_array()) {
        tableLog(std::string("\"") + key + "\" is not an array; read as empty");
        return empty;
    }
    return value;
}

}  // namespace

// Rebuilds the whole screen from the server's snapshot, on first entry and when the same table
// arrives again. The order matters: clear the old table, store the new table info, find the local
// seat, choose the layout, add the seats, and then restore the state of play, which looks seats up
// by si.
void PlayUI::OnGameTable(const Json& data) {
    if (!data.is_object()) {
        tableLog("GT dropped: payload is not an object");
        return;
    }
    GS* gs = GS::Inst;
    if (gs->BgSfx) gs->BgSfx->setMute(true);
    cancelPendingThrow();
    // Runs before the layout pointers change below, because it switches the placeholders of the
    // old layout back on through _userRef.
    ClearPlayTable();

    gs->_tableInfo = TableInfo(data);
    // The last hand survives when the same table is sent again, and is dropped when the id
    // differs.
    if (gs->_tableInfo._id != scoredTable_) lastHand.reset();
    scoredTable_ = gs->_tableInfo._id;
    tableScore.enterTable(gs->_tableInfo._id);
    gs->CustomeEvents(varientName(gs->_tableInfo._varient), Json{{"bootvalue", gs->_tableInfo.boot_amount}});

    privateTableCode = GS::checkSTRINGParseAndGetValue(data, "privateTableCode", "");
    gs->isPrivate = GS::checkINTParseAndGetValue(data, "_ip", 0) == 1;

    if (gs->hideLoadingIndicator) gs->hideLoadingIndicator();
    GS::OpenScreenUI("PlayUI");

    const Json& seats = arrayOrEmpty(data, "pi");
    // The local seat index must be known before any seat is added, as every position on the screen
    // is worked out from it. It stays 0 when no entry carries the user's id.
    gs->_myDetail.si = 0;
    for (const Json& entry : seats) {
        if (!isSeatEntry(entry)) continue;
        if (stripQuotes(GS::checkSTRINGParseAndGetValue(entry, "_id", "")) == gs->_myDetail._id) {
            gs->_myDetail.si = GS::checkINTParseAndGetValue(entry, "si", 0);
        }
    }

    const bool four = gs->_tableInfo.maxSeat == 4;
    // AddTablePlayerDetail drops every seat while _userRef is null, and the throws need
    // deckCardsRef, so both are set before the seats are read.
    deckCardsRef = four ? &_4deckCardRef : &_5deckCardRef;
    _userRef = four ? &_4userRef : &_5userRef;
    _4PlayersParent->setActive(four);
    _5PlayersParent->setActive(gs->_tableInfo.maxSeat == 5);

    for (const Json& entry : seats) {
        if (isSeatEntry(entry)) AddTablePlayerDetail(entry);
    }

    const std::string state = GS::checkSTRINGParseAndGetValue(data, "tst", "");
    // Without a state there is no play to restore, and the table stays with its seats only.
    if (state.empty()) return;
    const int turnSeat = GS::checkINTParseAndGetValue(data, "tos", 0);
    const double turnSeconds = GS::checkDOUBLEParseAndGetValue(data, "userTurnTimer", 30);
    gs->DEALER_SI = GS::checkINTParseAndGetValue(data, "cd", 0);
    // For "winnerDeclare" the pot keeps the 0 that ClearPlayTable gave it.
    if (state != "winnerDeclare") UpdatePotValue(GS::checkDOUBLEParseAndGetValue(data, "pv", 0));

    if (state == "StartDealingCard") {
        DealingCard(seats, true);
    } else if (state == "RoundStarted") {
        const Json& onTable = arrayOrEmpty(data, "ath");
        // The place in "ath" is the seat index: entry 2 is the card of the seat with si 2. Entries
        // containing a 'U' and entries whose seat is empty are skipped. An entry that is not a
        // string is turned into text first.
        for (size_t i = 0; i < onTable.size(); ++i) {
            std::string name =
                stripQuotes(onTable[i].is_string() ? onTable[i].get<std::string>() : onTable[i].dump());
            if (name.find('U') != std::string::npos) continue;
            if (SPlayer* seat = seatBySi(static_cast<int>(i))) DirectShowDeckCard(seat, name);
        }
        DealingCard(seats, true);
        PlayerTurn(turnSeat, turnSeconds);
        const std::string video = GS::checkSTRINGParseAndGetValue(data, "video", "");
        if (!video.empty()) hooks.fetchTableVideo(video);
    } else if (state == "RoundTimerStarted") {
        StartRoundTIMER(GS::checkINTParseAndGetValue(data, "Timer", 0));
    } else if (state == "winnerDeclare") {
        if (GS::checkINTParseAndGetValue(data, "ap", 0) > 3)
            showStatus(gs->_localData.playing.Waitforthenextround);
    }
}

void PlayUI::OnJoinTable(const Json& data) {
    if (!isSeatEntry(data)) {
        tableLog("JT dropped: not a seat entry with \"si\"");
        return;
    }
    // A join for a seat index that is already taken is ignored, so a repeated "JT" cannot seat a
    // player twice.
    if (seatBySi(GS::checkINTParseAndGetValue(data, "si", 0))) return;
    AddTablePlayerDetail(data);
}

// Turns the server's seat index into a position on this screen, counted from the local player's
// own seat. It depends on _myDetail.si and maxSeat, which OnGameTable sets before seating anyone.
int PlayUI::getSeatIndex(int si) const {
    return getSeatPosition(si, GS::Inst->_myDetail.si, GS::Inst->_tableInfo.maxSeat);
}

// Seats one player from a "GT" or "JT" entry. An entry that does not fit is logged and dropped
// before anything on the screen changes.
void PlayUI::AddTablePlayerDetail(const Json& entry) {
    if (!_userRef) {
        tableLog("seat dropped: no table layout yet");
        return;
    }
    PlayerDetail player(entry);
    const int maxSeat = GS::Inst->_tableInfo.maxSeat;
    const int position = getSeatIndex(player.si);
    // The seat index must be inside the table and its position inside the layout list: a table of
    // 4 takes si 0 to 3. The position is used as an index below, so it must be checked here.
    if (player.si < 0 || player.si >= maxSeat || position < 0 ||
        position >= static_cast<int>(_userRef->size())) {
        tableLog("seat dropped: seat index " + std::to_string(player.si) + " does not fit a table of " +
                 std::to_string(maxSeat));
        return;
    }
    // One seat per index keeps seatBySi unambiguous, since it returns the first match.
    if (seatBySi(player.si)) {
        tableLog("seat dropped: seat index " + std::to_string(player.si) + " is taken");
        return;
    }
    const bool active =
        entry.contains("s") && !stripQuotes(GS::checkSTRINGParseAndGetValue(entry, "s", "")).empty();

    engine::Node* placeholder = (*_userRef)[static_cast<size_t>(position)];
    // The placeholder gives way to the seat drawn in its spot; LeftUser or ClearPlayTable switches
    // it on again.
    placeholder->setActive(false);
    SPlayer* seat = playerPrefab.instantiate(_playerParent);
    seat->node()->setName("Seat" + std::to_string(position));
    seat->node()->setLocalPosition(placeholder->localPosition());
    seat->_player = player;
    seat->isActive = active;
    seat->posSeatIndex = position;
    tableScore.seatSeen(player._id, player.chips);
    seat->ShowPlayerChip();
    seat->UpdateCardCount();
    seat->ImageUpdate();
    playersData.push_back(seat);

    if (seat->isLocalUser()) {
        hooks.joinVoiceChannel();
        if (GS::Inst->isPrivate) inviteBtnObj->setActive(true);
    }
    // Seats are added one by one, so the text is set for the first three and no longer from the
    // fourth on.
    if (playersData.size() < 4) showStatus(GS::Inst->_localData.playing.Searchingforaplayer);
}

// Returns null when nobody sits at this index; callers use that to drop or ignore a message.
SPlayer* PlayUI::seatBySi(int si) const {
    for (SPlayer* seat : playersData)
        if (seat->_player.si == si) return seat;
    return nullptr;
}

SPlayer* PlayUI::localSeat() const {
    for (SPlayer* seat : playersData)
        if (seat->isLocalUser()) return seat;
    return nullptr;
}

// Takes the whole envelope, not just its data, because the message to show lies beside "data". If
// the uid is another player's, the screen stays and LeaveUser deals with that seat; if it is the
// user's own, the table is cleared and the dashboard opens.
void PlayUI::OnLeaveTable(const Json& envelope) {
    const Json& data = envelope["data"];
    if (!data.is_object()) {
        tableLog("leaveTable dropped: payload is not an object");
        return;
    }
    GS* gs = GS::Inst;
    if (GS::checkSTRINGParseAndGetValue(data, "uid", "") != gs->_myDetail._id) {
        LeaveUser(data);
        return;
    }
    gs->ApplyMusicSetting();
    ClearPlayTable();
    forgetTable();
    gs->_myDetail.chips = GS::checkDOUBLEParseAndGetValue(data, "chips", 0);
    if (AlertUI::Inst) AlertUI::Inst->CloseAlert();
    const std::string message =
        envelope.contains("message") ? GS::checkSTRINGParseAndGetValue(envelope, "message", "") : "Nil";
    // The length test also keeps the fallback "Nil" and other texts of up to 10 characters from
    // being shown.
    if (message.size() > 10) gs->ShowToastMsg(message, 4);
    GS::OpenScreenUI("Dashboard");
    hooks.leaveVoiceChannel();
}

void PlayUI::OnLeaveRoom() {
    GS::Inst->ApplyMusicSetting();
    ClearPlayTable();
    forgetTable();
    if (AlertUI::Inst) AlertUI::Inst->CloseAlert();
    GS::OpenScreenUI("Dashboard");
}

// Another player left. With "isComputer" 0 or missing, the seat is removed; otherwise the computer
// takes it over.
void PlayUI::LeaveUser(const Json& data) {
    setBackClickable(true);
    const int si = GS::checkINTParseAndGetValue(data, "si", 0);
    if (GS::checkINTParseAndGetValue(data, "isComputer", 0) == 0) {
        LeftUser(si);
        return;
    }
    SPlayer* seat = seatBySi(si);
    if (!seat) return;
    // Only the name, picture and chips change. The seat keeps its si, position and hand, so later
    // throws for that index still find it.
    seat->_player.username = "Computer";
    seat->_player.profilePicUrl = "computer";
    seat->_player.chips = 0;
    seat->videoSurface->setActive(false);
    seat->profilePic->node()->setActive(true);
    seat->ShowPlayerChip();
    seat->ImageUpdate();
}

void PlayUI::LeftUser(int si) {
    SPlayer* seat = seatBySi(si);
    if (!seat) return;
    if (_userRef && seat->posSeatIndex >= 0 && seat->posSeatIndex < static_cast<int>(_userRef->size())) {
        (*_userRef)[static_cast<size_t>(seat->posSeatIndex)]->setActive(true);
    }
    // The erase below compares the pointer's value without reading through it, so it can follow
    // the destroy. Without it, playersData would keep a pointer to a seat that is gone.
    seat->node()->destroy();
    std::erase(playersData, seat);
}

void PlayUI::ResetPlayers(bool flag) {
    for (SPlayer* seat : playersData) seat->Clear_ResetPlayer(flag);
}

// The lists hold plain pointers, so they are emptied together with the views; otherwise the next
// clearing would destroy the same nodes again.
void PlayUI::ClearTableCards(std::vector<CardCell*>& list) {
    for (CardCell* view : list) view->node()->destroy();
    list.clear();
}

// Removes the cards in hand and on the table and resets the seats. Views of a closed hand still
// flying to the deck have already been taken out of the table list, and PlayerHandWon destroys
// those itself.
void PlayUI::CleanPlay(bool resetHands) {
    for (CardCell* view : UserCards) view->node()->destroy();
    TableDeckCardList = CardList{};
    ClearTableCards(_TableDeckCardlist);
    UserCards = {};
    _tableAmount = 0;
    ResetPlayers(resetHands);
}

// Drops what belongs to the table as a whole: scores, last hand and open sheet. It is kept apart
// from ClearPlayTable because OnGameTable also clears the screen when the same table arrives
// again, and the scores and last hand must outlast that. Both ways of leaving call the two
// together.
void PlayUI::forgetTable() {
    tableScore.clear();
    lastHand.reset();
    scoredTable_.clear();
    HideLastHand();
    if (ScoreSheetUI::Inst) ScoreSheetUI::Inst->node()->destroy();
}

void PlayUI::ClearPlayTable() {
    if (_userRef) {
        for (engine::Node* placeholder : *_userRef) placeholder->setActive(true);
    }
    for (SPlayer* seat : playersData) seat->node()->destroy();
    // Must be emptied before CleanPlay, whose ResetPlayers would otherwise call into the seats
    // just destroyed.
    playersData = {};
    UpdatePotValue(0);
    CleanPlay(true);
}

void PlayUI::OpenProfile(const Json& data) {
    if (GS::Inst->currentState != UIState::Play) return;
    const bool isLocal = GS::checkSTRINGParseAndGetValue(data, "_id", "") == GS::Inst->_myDetail._id;
    hooks.openProfile(node(), data, isLocal);
}

void PlayUI::OpenInviteFriends(const Json& data) {
    if (hooks.isInviteScreenOpen()) return;
    hooks.openInviteFriends(node(), data);
}

void PlayUI::AddBuddyRequestArrive(const Json& data, int kind) {
    engine::Node* parent = GS::Inst->currentState == UIState::Dashboard ? hooks.dashboardNode() : node();
    // The dashboard may have no node to offer, in which case the request is shown on the table's
    // own.
    if (!parent) parent = node();
    hooks.addBuddyRequest(parent, data, kind);
}
