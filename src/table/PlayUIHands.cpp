// The end of a hand on the table: a pickup ("setCards") or a closed hand ("handWon").
//
// Decision: each routine moves a private copy of the table's views and hands the table new empty
// lists at once, so the next hand may start while the old cards still fly. The copies are weak
// references: a view destroyed meanwhile (a new game) is simply skipped. A view still flying to
// its landing spot stops there and goes on from where it is, so the two flights never fight.
#include <vector>

#include "core/GS.h"
#include "engine/scene/Widgets.h"
#include "engine/time/Tween.h"
#include "table/CardCell.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "table/TableLog.h"

namespace {
constexpr double kPickupSeconds = 0.5;
constexpr double kPickupTurnSeconds = 0.4;
constexpr double kPickupSortWait = 0.5;
constexpr double kPickupRemoveWait = 0.6;
constexpr float kPickupOtherScale = 0.5f;
constexpr double kGatherSeconds = 1;
constexpr float kGatherScale = 0.5f;

struct TakenView {
    CardCell* view;
    engine::NodeRef node;
};

std::vector<TakenView> takeTableViews(PlayUI& ui) {
    std::vector<TakenView> taken;
    for (CardCell* view : ui._TableDeckCardlist) taken.push_back({view, engine::NodeRef(view->node())});
    ui.TableDeckCardList = CardList{};
    ui._TableDeckCardlist = {};
    return taken;
}

void destroyAll(const std::vector<TakenView>& taken) {
    for (const TakenView& t : taken)
        if (t.node.alive()) t.node->destroy();
}
}  // namespace

engine::Routine PlayUI::PlayerSetCards(Json data) {
    if (!data.is_object()) {
        tableLog("setCards dropped: payload is not an object");
        co_return;
    }
    SPlayer* seat = seatBySi(GS::checkINTParseAndGetValue(data, "si", 0));
    if (seat) {
        std::optional<CardList> cards =
            GS::Inst->deck.GetSortedJsonArr(data.contains("cards") ? data["cards"] : Json());
        if (cards) {
            seat->userInfo.player_cards = std::move(*cards);
        } else {
            tableLog("setCards: hand of seat " + std::to_string(seat->_player.si) +
                     " rejected; the count stays");
        }
        seat->userInfo.SetHighestCard();
        seat->UpdateCardCount();
    }
    const bool local = seat && seat->isLocalUser();
    RecordLastHand(LastHand::End::PickedUp, seat ? seat->_player.si : -1);
    std::vector<TakenView> taken = takeTableViews(*this);

    engine::Vec3 target = deckCardRef->worldPosition();
    if (local) {
        target = userCardRef[0]->worldPosition();
    } else if (seat) {
        target = seat->node()->worldPosition();
    }

    for (const TakenView& t : taken) {
        if (!t.node.alive()) continue;
        CardCell* view = t.view;
        engine::Node* n = view->node();
        engine::killTweens(n);
        if (local) {
            n->setParent(UserCardParent, engine::KeepWorldPosition::Yes);
            n->setName("card:" + view->_card->card_name);
            UserCards.push_back(view);
            view->isAbleToclick = true;
            view->isFaceUp = true;
            view->setInputEnabled(true);
            engine::tweens().scale(n, engine::Vec3::one(), kPickupSeconds);
        } else {
            engine::tweens().scale(n, engine::Vec3::uniform(kPickupOtherScale), kPickupSeconds);
        }
        engine::tweens().move(n, target, kPickupSeconds);
        engine::tweens().rotateLocal(n, engine::Vec3::zero(), kPickupTurnSeconds);
    }

    if (local) {
        co_await engine::waitRealtime(kPickupSortWait);
        PlayVoiceSFX(1);
        SortCardCellList(UserCards);
        RearrangeUserCards(false);
    } else {
        co_await engine::waitRealtime(kPickupRemoveWait);
        destroyAll(taken);
    }
}

engine::Routine PlayUI::PlayerHandWon(Json /*data*/) {
    RecordLastHand(LastHand::End::Closed, -1);
    std::vector<TakenView> taken = takeTableViews(*this);
    const engine::Vec3 deckAt = deckCardRef->worldPosition();
    for (const TakenView& t : taken) {
        if (!t.node.alive()) continue;
        engine::Node* n = t.view->node();
        engine::killTweens(n);
        engine::tweens().rotateLocal(n, engine::Vec3::zero(), kGatherSeconds);
        engine::tweens().move(n, deckAt, kGatherSeconds);
        engine::tweens()
            .scale(n, engine::Vec3::uniform(kGatherScale), kGatherSeconds)
            .setEase(engine::Ease::InExpo);
    }
    co_await engine::waitRealtime(kGatherSeconds);
    destroyAll(taken);
    deckCardRef->setLocalScale(engine::Vec3::one());
}
