// The boot collection ("CBV"), the pot and the deal ("SDC").
#include "core/GS.h"
#include "engine/scene/Widgets.h"
#include "engine/time/Tween.h"
#include "table/CardCell.h"
#include "table/HandLayout.h"
#include "table/PlayUI.h"
#include "table/PlayUILayout.h"
#include "table/SPlayer.h"
#include "table/TableLog.h"
#include "table/collectChip.h"

namespace {
constexpr double kBootFlightSeconds = 3;
constexpr int kDealPasses = 13;
constexpr double kDealStagger = 0.03;
constexpr double kDealFlightSeconds = 0.3;
constexpr double kArrangeAfterLastCard = 0.3;
constexpr double kFlipToEdgeSeconds = 0.1;
constexpr double kFlipBackSeconds = 0.025;
constexpr double kRearrangeSeconds = 0.4;

// A JSON integer that fits a seat index; quoted numbers and fractions are not seat indexes.
std::optional<int> seatIndexOf(const Json& element) {
    if (!element.is_number_integer()) return std::nullopt;
    // Read as 64 bits so the range is tested before narrowing; 4294967297 would otherwise become
    // seat 1.
    int64_t value = element.get<int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}
}  // namespace

// Stores the dealer seat and the boot amount before calling CollectBootAmount, which reads both
// from GS rather than taking them as arguments.
void PlayUI::OnCollectBootValue(const Json& data) {
    if (!data.is_object()) {
        tableLog("CBV dropped: payload is not an object");
        return;
    }
    GS* gs = GS::Inst;
    gs->qId = GS::checkSTRINGParseAndGetValue(data, "qid", "");
    gs->DEALER_SI = GS::checkINTParseAndGetValue(data, "cd", 0);
    gs->_tableInfo.boot_amount = GS::checkDOUBLEParseAndGetValue(data, "bv", 0);
    // A static empty array gives the reference below something lasting to bind to when "s" is
    // unusable, so the rest runs with no seats and the payload's array is not copied.
    static const Json none = Json::array();
    const Json& seats = data.contains("s") && data["s"].is_array() ? data["s"] : none;
    if (!data.contains("s") || !data["s"].is_array()) tableLog("CBV: \"s\" is not an array; nobody pays");
    CollectBootAmount(seats);
}

void PlayUI::CollectBootAmount(const Json& seats) {
    GS* gs = GS::Inst;
    gs->PlaySFX(1);
    const double boot = gs->_tableInfo.boot_amount;
    for (const Json& element : seats) {
        std::optional<int> si = seatIndexOf(element);
        SPlayer* seat = si ? seatBySi(*si) : nullptr;
        // Elements that are not seat indexes, and indexes with no seat at the table, are passed
        // over while the others still pay.
        if (!seat) continue;
        seat->isActive = true;
        const bool dealer = *si == gs->DEALER_SI;
        // The seat reset shrinks the mark; it comes back at every game's boot collection.
        seat->dealerTag->node()->setActive(dealer);
        if (dealer) seat->dealerTag->node()->setLocalScale(engine::Vec3::one());
        seat->_userBG->setAlpha(1);
        // A seat showing 0 chips stays at 0 instead of dropping below it; with 500 chips and a
        // boot of 50 it shows 450. The flying chip is sent in both cases.
        if (seat->_player.chips != 0) seat->_player.chips -= boot;
        seat->ShowPlayerChip();
        CollectChip(seat, boot, kBootFlightSeconds);
    }
}

void PlayUI::CollectChip(SPlayer* seat, double amount, double seconds) {
    // Beside the seat's chips on the side facing the middle, clear of its name and count badge,
    // and beneath every seat on its way.
    collectChip* chip = _collectPrefeb.instantiate(TempCardParent);
    const engine::Vec3 at = seat->node()->worldPosition();
    // A seat at x = 3 gets side -1, so its chip starts to its left; a seat at x = 0 or less gets
    // +1 and starts to its right.
    const float side = at.x > 0 ? -1.0f : 1.0f;
    chip->node()->setWorldPosition({at.x + side * kBootChipBesideX, at.y + kBootChipBesideY, at.z});
    chip->InitChipsAndAnimation(tableAmountTxt->node()->worldPosition(), amount, seconds);
}

// Adds to the running total instead of replacing it: 50 and then 150 shows 200. An amount of 0
// hides the centre chip but leaves the total as it was.
void PlayUI::UpdatePotValue(double amount) {
    centerChip->setActive(amount != 0);
    _tableAmount += amount;
    tableAmountTxt->setText(GS::FormatNumber(_tableAmount));
}

void PlayUI::OnStartDealingCard(const Json& data) {
    if (!data.is_object() || !data.contains("s") || !data["s"].is_array()) {
        tableLog("SDC dropped: no array of hands in \"s\"");
        return;
    }
    // DealingCard appends to UserCards without emptying it, so clearing has to come before the
    // deal. The payload is checked earlier still, so an unusable one does not disturb the current
    // table.
    CleanPlay(false);
    tableScore.newGame();
    lastHand.reset();
    HideLastHand();
    DealingCard(data["s"], false);
}

// Works in two stages: first each usable entry's cards are stored on its seat, then views are
// dealt from the seats' stored hands. With `quick` the local hand appears in place at once, with
// no flights, clips or timer; otherwise cards fly out one by one and ArrangeCard follows on a
// timer.
void PlayUI::DealingCard(const Json& entries, bool quick) {
    GS* gs = GS::Inst;
    isDistribution = true;
    deckCardRef->setLocalScale(engine::Vec3::one());

    for (const Json& entry : entries) {
        // Set inside the loop, so an empty list of hands shows no dealing status.
        showStatus(gs->_localData.playing.Dealingthecards);
        if (!entry.is_object()) {
            tableLog("hand entry skipped: not an object");
            continue;
        }
        SPlayer* seat = seatBySi(GS::checkINTParseAndGetValue(entry, "si", 0));
        if (!seat) continue;
        // The sorted list is checked before it is moved into the seat, so a rejected hand does not
        // overwrite anything there.
        std::optional<CardList> cards =
            gs->deck.GetSortedJsonArr(entry.contains("cards") ? entry["cards"] : Json());
        if (!cards) {
            tableLog("hand of seat " + std::to_string(seat->_player.si) + " rejected");
            continue;
        }
        seat->userInfo.player_cards = std::move(*cards);
        seat->userInfo.SetHighestCard();
        seat->UpdateCardCount();
        seat->_userBG->setAlpha(1);
    }

    double delay = 0;
    int dealtToHand = 0;
    const engine::Vec3 deckAt = deckCardRef->worldPosition();
    const engine::Vec3 handAt = userCardRef[0]->worldPosition();
    // One card per seat in each pass, as at a real table. A seat whose hand is shorter than the
    // pass number sits that pass out, so hands of unequal length are fine.
    for (int r = 0; r < kDealPasses; ++r) {
        for (SPlayer* seat : playersData) {
            const CardList& cards = seat->userInfo.player_cards;
            if (cards.size() <= static_cast<size_t>(r)) continue;
            const bool local = seat->isLocalUser();
            if (quick && !local) continue;  // nothing to see: the count is already shown
            CardCell* view = CardPrefeb.instantiate(local ? UserCardParent : TempCardParent);
            view->_card = cards[static_cast<size_t>(r)];
            // Only the local player's cards take input; the other seats' views are there for the
            // flight alone and are not kept in UserCards.
            view->setInputEnabled(local);
            if (local) {
                view->node()->setName("card:" + view->_card->card_name);
                view->ShowFace();
                // Counts from 1 during the deal; RearrangeUserCards later renumbers the hand from
                // 0.
                view->_card->card_Index = ++dealtToHand;
                UserCards.push_back(view);
                if (quick) {
                    view->node()->setWorldPosition(handAt);
                } else {
                    view->node()->setWorldPosition(deckAt);
                    engine::tweens()
                        .move(view->node(), handAt, kDealFlightSeconds)
                        .setDelay(delay)
                        .setEase(engine::Ease::OutExpo);
                }
            } else {
                view->node()->setWorldPosition(deckAt);
                view->OppCardDistribute(seat->node()->worldPosition(), delay);
            }
            if (!quick) {
                view->playClip(0);
                // `delay` is shared by all seats, so each card starts 0.03 s after the one before.
                // Four hands of 13 make 52 steps, or 1.56 s.
                delay += kDealStagger;
            }
        }
    }
    deckCardRef->setLocalScale(engine::Vec3::zero());

    if (quick) {
        UserSeeCard();
        RearrangeUserCards(true);
    } else {
        // By now `delay` is one step past the last card's start. For 52 cards the last starts at
        // 1.53 s and a local one lands at 1.83 s, so arranging at 1.86 s does not cut into its
        // flight.
        invoke("ArrangeCard", delay + kArrangeAfterLastCard, [this] { ArrangeCard(); });
    }
}

// The flip goes first because it records each card's present height in cardinitY, which
// RearrangeUserCards then replaces with the final one. The other way round, the height from before
// the move would remain.
void PlayUI::ArrangeCard() {
    UserSeeCard();
    RearrangeUserCards(false);
}

void PlayUI::UserSeeCard() {
    // The first card stands for the whole hand: if it is face up, neither the flip nor the
    // playable marking runs again.
    if (!UserCards.empty() && UserCards.front()->isFaceUp) return;
    for (CardCell* view : UserCards) {
        view->cardinitY = view->node()->localPosition().y;
        // The card narrows to zero width, and the face is set only when that ends, so the change
        // happens while nothing of it can be seen. ShowCardWithImage then widens it again.
        engine::tweens().scale(view->node(), {0, 1, 1}, kFlipToEdgeSeconds).onComplete([this, view] {
            ShowCardWithImage(view);
        });
    }
    UpdateUserCards();
}

void PlayUI::ShowCardWithImage(CardCell* view) {
    view->isFaceUp = true;
    view->ShowFace();
    engine::tweens().scale(view->node(), engine::Vec3::one(), kFlipBackSeconds);
}

// Takes x from the slot handLayout gives each card and y from the anchor that slot names, so
// UserCards order decides who gets which slot. Index and cardinitY are set at once, even while the
// 0.4 s move is still running.
void PlayUI::RearrangeUserCards(bool quick) {
    if (UserCards.empty()) return;
    const std::vector<HandSlot> slots = handLayout(UserCards.size());
    for (size_t i = 0; i < UserCards.size(); ++i) {
        CardCell* view = UserCards[i];
        const float y = userCardRef[static_cast<size_t>(slots[i].anchor)]->localPosition().y;
        const engine::Vec3 target{slots[i].x, y, 0};
        view->cardinitY = y;
        view->_card->card_Index = static_cast<int32_t>(i);
        // Moving each card to the end in turn leaves the sibling order matching UserCards order,
        // whatever it was before.
        view->node()->setAsLastSibling();
        if (quick) {
            view->node()->setLocalPosition(target);
        } else {
            engine::tweens().moveLocal(view->node(), target, kRearrangeSeconds);
        }
    }
}
