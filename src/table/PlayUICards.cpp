// Cards on the table: placing them, the leading card and the playable marking of the hand.
#include "core/GS.h"
#include "engine/scene/Widgets.h"
#include "model/CardColor.h"
#include "table/CardCell.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "table/TableLog.h"

// Resolves the name to the deck's own card and picks a spot before anything is instantiated, so
// each early return leaves the table unchanged. The local seat takes spot 0.
void PlayUI::DirectShowDeckCard(SPlayer* seat, const std::string& name) {
    CARD* card = GS::Inst->deck.getCardFromDeck(name);
    if (!card) {
        tableLog("table card \"" + name + "\" is not a card of the deck; not shown");
        return;
    }
    if (!deckCardsRef) return;
    // A negative posSeatIndex turns into a huge size_t here, so the range check below rejects it
    // too.
    const size_t position = seat->isLocalUser() ? 0 : static_cast<size_t>(seat->posSeatIndex);
    if (position >= deckCardsRef->size()) return;
    engine::Node* spot = (*deckCardsRef)[position];
    CardCell* view = CardPrefeb.instantiate(DeckcardParent);
    view->isAbleToclick = false;
    view->setInputEnabled(false);
    view->node()->setName("table:" + name);
    view->node()->setWorldPosition(spot->worldPosition());
    view->node()->setLocalEulerAngles(spot->localEulerAngles());
    view->_card = card;
    view->ShowFace();
    AddCardIn4Card(seat, view);
}

// Needs view->_card to be set already. The card and its view are appended together, which keeps
// TableDeckCardList and _TableDeckCardlist in the same order.
void PlayUI::AddCardIn4Card(SPlayer* seat, CardCell* view) {
    view->_card->_deckindex = seat->posSeatIndex;
    updateHighCardList(view->_card);
    _TableDeckCardlist.push_back(view);
}

// Compares the new card with the one marked isHigh. Within one type the higher value leads: 12 on
// 9 takes over, while 9 on 12 or an equal value does not. Across types only CardType::k beats a
// leader of another type. On an empty table the card leads.
void PlayUI::updateHighCardList(CARD* card) {
    bool leads = true;
    CARD* high = nullptr;
    for (CARD* onTable : TableDeckCardList)
        if (onTable->isHigh) high = onTable;
    if (!TableDeckCardList.empty() && high) {
        if (card->card_type == high->card_type) {
            leads = card->card_value > high->card_value;
        } else {
            leads = card->card_type == CardType::k && high->card_type != CardType::k;
        }
    }
    if (leads) {
        // Clearing the old marks first leaves one leader at most.
        for (CARD* onTable : TableDeckCardList) onTable->isHigh = false;
        card->isHigh = true;
    } else {
        card->isHigh = false;
    }
    // Appended last, so the front entry stays the first card played, whose type UpdateUserCards
    // reads as the one to follow.
    TableDeckCardList.push_back(card);
}

// Table cards stay untinted, so every face reads in its own inks; the leading one is framed in
// gold instead (TableMarks draws the rim).
void PlayUI::SetHighCardShadow() {
    for (CardCell* view : _TableDeckCardlist) view->setTint(GS::Inst->card_colors.Normal);
}

// A card is blocked only on the player's turn, and only when the hand holds the led type and this
// card is of another. Without the led type, or on an empty table, the whole hand is playable. Off
// turn, nothing is tinted or marked playable.
void PlayUI::UpdateUserCards() {
    const CardColor& colors = GS::Inst->card_colors;
    bool mustFollow = false;
    CardType led = CardType::f;
    if (!TableDeckCardList.empty()) {
        led = TableDeckCardList.front()->card_type;
        for (CardCell* view : UserCards)
            if (view->_card->card_type == led) mustFollow = true;
    }
    for (CardCell* view : UserCards) {
        view->card_Btn->setInteractable(true);
        view->setTint(colors.Normal);
        if (isMyTurn && mustFollow && view->_card->card_type != led) {
            view->card_Btn->setInteractable(false);
            view->setTint(colors.NormalDisable);
        }
        view->markPlayable(isMyTurn && view->card_Btn->interactable());
    }
}
