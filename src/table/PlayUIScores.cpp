// The score sheet behind the "score" button and the last hand shown while the pile is pressed.
#include <algorithm>

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/scene/Widgets.h"
#include "model/CARD.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "table/ScoreSheetUI.h"
#include "table/TableArt.h"

namespace {
constexpr float kPeekCardGap = 100;
}

void LastHandPeek::onPointerDown(const engine::PointerEvent&) {
    if (table) table->ShowLastHand();
}

void LastHandPeek::onPointerUp(const engine::PointerEvent&) {
    if (table) table->HideLastHand();
}

void PlayUI::OpenScoreSheet() {
    if (ScoreSheetUI::Inst) return;
    ScoreSheetUI* sheet = scoreSheetPrefab.instantiate(node());
    sheet->Init(*this);
}

// Must run before the table lists are emptied, since it reads TableDeckCardList; PlayerSetCards
// and PlayerHandWon both call it ahead of takeTableViews. The names and seat indices are copied
// out, so the record outlives the views.
void PlayUI::RecordLastHand(LastHand::End end, int si) {
    if (TableDeckCardList.empty()) return;  // nothing left the table: the last hand stays
    LastHand hand;
    hand.end = end;
    hand.si = si;
    for (CARD* card : TableDeckCardList) {
        // A card knows the table position it was played from, so the seat is found by matching
        // posSeatIndex. It stays -1 when that player has already left.
        int playedBy = -1;
        for (SPlayer* seat : playersData)
            if (seat->posSeatIndex == card->_deckindex) playedBy = seat->_player.si;
        hand.plays.push_back({card->card_name, playedBy});
        // A closed hand arrives with si -1 and takes the seat whose card is marked high: a high
        // card played by seat 3 gives hand.si 3. A pickup keeps the si its caller passed.
        if (end == LastHand::End::Closed && si < 0 && card->isHigh) hand.si = playedBy;
    }
    lastHand = std::move(hand);
}

void PlayUI::ShowLastHand() {
    if (!lastHand || lastHandShown()) return;
    const loc::playing& texts = GS::Inst->_localData.playing;
    // Four plays need 100 * 4 + 60 = 460 units; three would need 360, so the minimum of 420
    // applies.
    const float width = std::max(420.0f, kPeekCardGap * static_cast<float>(lastHand->plays.size()) + 60);
    engine::Node* panel = ui::node(node(), "LastHandPanel", {0, 20, 0}, {width, 300});
    ui::image(panel, "PanelBG", "ui/panel", {}, {width, 300})->setRaycastTarget(false);
    ui::label(panel, "title", texts.LastHand, {0, 115, 0}, {width - 40, 40}, 28);
    // Centres the row around x 0: four plays start at -100 * 3 / 2 = -150 and go on to -50, 50 and
    // 150.
    float x = -kPeekCardGap * static_cast<float>(lastHand->plays.size() - 1) / 2;
    int index = 0;
    for (const LastHand::Play& play : lastHand->plays) {
        engine::Node* slot = ui::node(panel, "play" + std::to_string(index++), {x, 10, 0}, {kCardViewWidth, kCardViewHeight});
        engine::Image* face = ui::image(slot, "card", kArtCardBack, {}, {kCardViewWidth, kCardViewHeight});
        face->setRaycastTarget(false);
        face->node()->setName("card:" + play.card);
        // The slot starts with the card back, which stays if the deck does not know the name or
        // the card has no sprite.
        if (CARD* card = GS::Inst->deck.getCardFromDeck(play.card); card && card->card_sprite.sprite())
            face->setSprite(card->card_sprite.sprite());
        SPlayer* seat = seatBySi(play.si);
        ui::label(slot, "playerName", seat ? seat->_player.username : "", {0, -76, 0}, {kPeekCardGap - 4, 30}, style::kFontMinimum);
        x += kPeekCardGap;
    }
    // Names are looked up now, not when the hand was recorded, so a player who has left since
    // gives an empty label.
    SPlayer* taker = seatBySi(lastHand->si);
    const std::string& verb = lastHand->end == LastHand::End::PickedUp ? texts.PickedUp : texts.LeadsNext;
    ui::label(panel, "outcome", taker ? taker->_player.username + " " + verb : "", {0, -120, 0}, {width - 40, 36}, 22);
    lastHandPanel = panel;
}

// Does nothing harmful when no panel is open. OnThrowCard and forgetTable call it too, so a new
// throw closes the panel even while the pile is still pressed.
void PlayUI::HideLastHand() {
    if (lastHandPanel.alive()) lastHandPanel->destroy();
    lastHandPanel = {};
}

bool PlayUI::lastHandShown() const { return lastHandPanel.alive(); }
