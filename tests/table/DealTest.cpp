// Boot collection, the pot and the deal.
#include <gtest/gtest.h>

#include <algorithm>

#include "TableWorld.h"
#include "engine/scene/Widgets.h"
#include "table/CardFaceArt.h"
#include "table/HandLayout.h"
#include "table/PlayUILayout.h"

namespace {

// Server messages are fed into a TableWorld and the table is then read back: "GT" seats the
// players, "CBV" collects the boots into the pot and "SDC" deals the hands. A table must be seated
// before the other two mean anything, so the tests start with "GT", often through the seat helper.
// Time moves only when a test calls advance or frame, or through the helpers that send messages,
// which is why checks stand at exact seconds between steps. The fixture gives each test its own
// world; the seat reset test at the end builds one itself.
class Deal : public ::testing::Test {
  protected:
    void seat(int maxSeat, int mine = 0) {
        world.serverSends("GT", TableWorld::table(maxSeat, world.seats(maxSeat, mine)));
    }
    TableWorld world;
};

// Chips leave the seats as soon as "CBV" is handled (1000 - 50 = 950), while the pot total waits
// for the labels to arrive: still 0 after 2.9 s, 4 x 50 = 200 after 3.0 s.
TEST_F(Deal, BootCollectionFliesEveryPayingSeatsBootIntoThePot) {
    auto seats = world.seats(4);
    seats[3].chips = 0;  // a robot that took over: pays nothing visible
    world.serverSends("GT", TableWorld::table(4, seats));
    // Counted beforehand because sitting down may already have played this sound; only the one
    // extra play matters.
    int bootSounds = world.soundPlays(1);
    world.serverSends("CBV", Json{{"qid", "g1"}, {"cd", 2}, {"bv", 50}, {"s", {0, 1, 2, 3}}});
    PlayUI& ui = world.ui();
    EXPECT_EQ(world.gs().qId, "g1");
    EXPECT_EQ(world.gs().DEALER_SI, 2);
    EXPECT_EQ(world.gs()._tableInfo.boot_amount, 50);
    EXPECT_EQ(world.soundPlays(1), bootSounds + 1);
    EXPECT_EQ(world.seat(0)->_player.chips, 950);
    EXPECT_EQ(world.seat(0)->playerChipTxt->text(), "950");
    EXPECT_EQ(world.seat(3)->_player.chips, 0);
    for (int si = 0; si < 4; ++si) {
        EXPECT_TRUE(world.seat(si)->isActive);
        EXPECT_EQ(world.seat(si)->dealerTag->node()->activeSelf(), si == 2) << si;
    }
    EXPECT_EQ(world.findAll("collectChip").size(), 4u);
    EXPECT_EQ(world.findComponent<engine::Label>("chips")->text(), "50");
    world.advance(2.9);
    EXPECT_EQ(ui._tableAmount, 0);
    EXPECT_FALSE(ui.centerChip->activeSelf());
    world.advance(0.2);
    EXPECT_EQ(ui._tableAmount, 200);  // four labels, the zero-chip seat's included
    EXPECT_EQ(ui.tableAmountTxt->text(), "200");
    EXPECT_TRUE(ui.centerChip->activeSelf());
    // The pot is credited first; the flying labels are only expected to be gone one frame later.
    world.frame();
    EXPECT_TRUE(world.findAll("collectChip").empty());
}

// Strings, the float 2.0, a negative index and one past a four-seat table are all passed over: no
// label flies and seat 0 keeps its 1000 chips. Seat 0 is also named as dealer, yet it must not end
// up both active and marked.
TEST_F(Deal, BootSeatIndexesMustBeIntegers) {
    seat(4);
    world.serverSends("CBV", Json{{"qid", "g1"}, {"cd", 0}, {"bv", 50}, {"s", {"0", "1", 2.0, -1, 7}}});
    EXPECT_TRUE(world.findAll("collectChip").empty());
    EXPECT_EQ(world.seat(0)->_player.chips, 1000);
    EXPECT_FALSE(world.seat(0)->isActive && world.seat(0)->dealerTag->node()->activeSelf());
}

// Hiding works through the scale here, so a boot has to bring the mark back to full size as well
// as activate it. Three games in a row, dealt by seats 0, 1 and 2, catch a mark left at zero by an
// earlier deal.
TEST_F(Deal, DealerMarkShowsFromBootToDealInEveryGame) {
    seat(4);
    for (int game = 0; game < 3; ++game) {
        SCOPED_TRACE(game);
        int dealer = game % 4;
        world.serverSends("CBV", Json{{"qid", "g"}, {"cd", dealer}, {"bv", 10}, {"s", {0, 1, 2, 3}}});
        engine::Node* mark = world.seat(dealer)->dealerTag->node();
        EXPECT_TRUE(mark->activeSelf());
        EXPECT_EQ(mark->localScale(), engine::Vec3::one());
        world.advance(3.1);
        EXPECT_EQ(mark->localScale(), engine::Vec3::one());  // stays through the collection
        world.serverSends("SDC", TableWorld::deal(TableWorld::hands(4)));
        EXPECT_EQ(mark->localScale(), engine::Vec3::zero());  // the deal's seat reset shrinks it
        // Runs past the 1.86 s at which the hand is arranged, so the next game's boot does not
        // meet a deal still under way.
        world.advance(2);
    }
}

// UpdatePotValue adds its argument to the total. Zero therefore leaves 300 in both the total and
// the label, and only the chip stack reacts.
TEST_F(Deal, AddingZeroHidesTheChipStack) {
    seat(4);
    PlayUI& ui = world.ui();
    ui.UpdatePotValue(300);
    EXPECT_TRUE(ui.centerChip->activeSelf());
    ui.UpdatePotValue(0);
    EXPECT_FALSE(ui.centerChip->activeSelf());
    EXPECT_EQ(ui._tableAmount, 300);
    EXPECT_EQ(ui.tableAmountTxt->text(), "300");
}

// Cards leave the deck 0.03 s apart and fly for 0.3 s. The local player's last card is number 48,
// so it starts at 1.44 s and lands at 1.74 s; the very last card, number 51, starts at 1.53 s and
// lands at 1.83 s, just before the hand is arranged at 1.86 s.
TEST_F(Deal, AnimatedDealOfFourHandsArrangesAt186Seconds) {
    seat(4);
    auto hands = TableWorld::hands(4);
    world.serverSends("CBV", Json{{"qid", "g"}, {"cd", 0}, {"bv", 10}, {"s", {0, 1, 2, 3}}});
    world.advance(3.1);
    PlayUI& ui = world.ui();
    EXPECT_EQ(ui._tableAmount, 40);
    world.audio().plays.clear();
    // Pushed and then run for a single frame, so that the seconds counted below start from the
    // frame in which the deal begins.
    world.push("SDC", TableWorld::deal(hands));
    world.frame();  // the deal starts in this frame
    EXPECT_TRUE(ui.isDistribution);
    EXPECT_EQ(ui._tableAmount, 0);
    EXPECT_EQ(ui.tableAmountTxt->text(), "40");  // the label keeps the last total
    EXPECT_EQ(world.status(), "Dealing the cards");
    EXPECT_EQ(ui.deckCardRef->localScale(), engine::Vec3::zero());  // hidden again once the loop ran
    ASSERT_EQ(ui.UserCards.size(), 13u);
    EXPECT_EQ(world.handNames(), hands[0]);  // sorted by suit, then value
    EXPECT_EQ(ui.TempCardParent->childCount(), 39u);
    int dealClips = 0;
    for (const auto& play : world.audio().plays) dealClips += play.clip.name == "sfx/cardDeal" ? 1 : 0;
    // All 52 plays are recorded after one frame, so the whole deal is scheduled in one go and not
    // card by card as time passes.
    EXPECT_EQ(dealClips, 52);
    for (int si = 0; si < 4; ++si) EXPECT_EQ(world.seat(si)->playerCardCountTxt->text(), "13");

    // Seating order: seat 0 gets cards 0, 4, 8...; its first card starts at once, the last at 48 x 0.03.
    CardCell* first = ui.UserCards[0];
    CardCell* last = ui.UserCards[12];
    const engine::Vec3 anchor = ui.userCardRef[0]->worldPosition();
    world.advance(0.3);
    EXPECT_NEAR(first->node()->worldPosition().y, anchor.y, 0.01);
    EXPECT_NEAR(last->node()->worldPosition().y, ui.deckCardRef->worldPosition().y, 0.01);
    world.advance(1.44);  // 1.74 s: the last card has landed, the hand is not turned yet
    EXPECT_NEAR(last->node()->worldPosition().y, anchor.y, 0.01);
    EXPECT_FALSE(first->isFaceUp);
    // Cards 49, 50 and 51 are still in the air, due at 1.77, 1.80 and 1.83 s.
    EXPECT_EQ(ui.TempCardParent->childCount(), 3u);  // the last opponents' cards land at 1.83 s
    world.advance(0.1);
    EXPECT_EQ(ui.TempCardParent->childCount(), 0u);  // and are gone once they land
    world.advance(0.76);                             // 2.6 s: turned and laid out
    EXPECT_TRUE(first->isFaceUp);
    // Two rows: 6 at anchor 1, 7 at anchor 0, centred; 45 apart, widened to show each index strip.
    const float spacing = std::max(45.0f, kHandStripWidth);
    for (size_t i = 0; i < 13; ++i) {
        engine::Vec3 p = ui.UserCards[i]->node()->localPosition();
        bool upper = i < 6;
        // Offsets are counted from the middle of each row: the six upper cards run from -2.5 to
        // 2.5 spacings, the seven lower ones from -3 to 3, which puts card 9 at x = 0.
        float x = spacing * (upper ? static_cast<float>(i) - 2.5f : static_cast<float>(i - 6) - 3.0f);
        EXPECT_NEAR(p.x, x, 0.01) << i;
        EXPECT_NEAR(p.y, upper ? kHandAnchor1.y : kHandAnchor0.y, 0.01) << i;
        EXPECT_EQ(ui.UserCards[i]->_card->card_Index, static_cast<int>(i));
        EXPECT_EQ(ui.UserCards[i]->node()->siblingIndex(), i + 2);  // after the two anchors
        EXPECT_EQ(ui.UserCards[i]->node()->localScale(), engine::Vec3::one());
    }
}

// Stops just over a frame short of 1.86 s, where the call must still be pending, then steps onto
// the moment itself.
TEST_F(Deal, ArrangementStartsExactlyAt186Seconds) {
    seat(4);
    world.push("SDC", TableWorld::deal(TableWorld::hands(4)));
    world.frame();
    const double dealtAt = world.clock().realTime();
    PlayUI& ui = world.ui();
    EXPECT_TRUE(ui.isInvoking("ArrangeCard"));
    world.advance(1.86 - world.frameSeconds() - 0.001);
    EXPECT_TRUE(ui.isInvoking("ArrangeCard"));
    EXPECT_FALSE(ui.UserCards[0]->isFaceUp);
    // The remainder is taken from the clock, not from the sum of the earlier steps, so that the
    // frame lands on 1.86 s to within 1e-9.
    world.advance(1.86 - (world.clock().realTime() - dealtAt));
    EXPECT_FALSE(ui.isInvoking("ArrangeCard"));
    EXPECT_NEAR(world.clock().realTime() - dealtAt, 1.86, 1e-9);
    EXPECT_TRUE(engine::tweens().isTweening(ui.UserCards[0]->node()));  // the flip has begun...
    world.frame();
    EXPECT_LT(ui.UserCards[0]->node()->localScale().x, 1.0f);
    world.advance(0.1 + 0.025 + world.frameSeconds());
    EXPECT_TRUE(ui.UserCards[0]->isFaceUp);  // ...and turned the card face up
}

// The passes build on each other above 13 cards: each adds one view to the hand left by the pass
// before, so the order of the loop matters.
TEST_F(Deal, HandLayoutsOnScreenForOneTo21Cards) {
    seat(4);
    PlayUI& ui = world.ui();
    std::vector<std::string> names = allCardNames();
    for (int n = 1; n <= 21; ++n) {
        SCOPED_TRACE(n);
        if (n <= 13) {
            // Dealt hands; the deal lays them out.
            auto hands = TableWorld::hands(4);
            hands[0].resize(static_cast<size_t>(n));
            world.serverSends("SDC", TableWorld::deal(hands));
            world.advance(2.5);
        } else {
            // Longer hands only come from picking up the pile: lay out views added to the hand.
            CardCell* view = ui.CardPrefeb.instantiate(ui.UserCardParent);
            // Takes every fourth name from the second on: index 1 for 14 cards, 5 for 15, up to 29
            // for 21.
            view->_card = world.gs().getCardFromDeck(
                names[static_cast<size_t>(1 + 4 * (n - 14))]);  // not in the hand yet
            ui.UserCards.push_back(view);
            ui.RearrangeUserCards(false);
            world.advance(0.41);
        }
        ASSERT_EQ(ui.UserCards.size(), static_cast<size_t>(n));
        // The game's spacing, widened to the index strip (every one of these hands fits the width).
        const float spacing =
            std::max(n <= 10 ? 65.0f : n <= 12 ? 55.0f : n <= 14 ? 45.0f : n <= 16 ? 40.0f : n <= 20 ? 35.0f : 30.0f,
                     kHandStripWidth);
        // Up to seven cards stay in one row at the lower anchor. Beyond that the division rounds
        // down, so an odd hand has its extra card below: 13 splits into 6 and 7, 21 into 10 and
        // 11.
        const size_t upper = n <= 7 ? 0 : static_cast<size_t>(n / 2);
        for (size_t i = 0; i < ui.UserCards.size(); ++i) {
            engine::Vec3 p = ui.UserCards[i]->node()->localPosition();
            size_t inRow = i < upper ? i : i - upper;
            size_t rowSize = i < upper ? upper : static_cast<size_t>(n) - upper;
            EXPECT_NEAR(p.x, spacing * (static_cast<float>(inRow) - (static_cast<float>(rowSize) - 1) / 2),
                        0.01);
            EXPECT_NEAR(p.y, i < upper ? kHandAnchor1.y : kHandAnchor0.y, 0.01);
            EXPECT_EQ(ui.UserCards[i]->cardinitY, p.y);
            EXPECT_EQ(ui.UserCards[i]->_card->card_Index, static_cast<int>(i));
        }
    }
}

// The cap concerns the views, not the data: the seat keeps all 26 cards and its counter says so.
// The 13 views under TempCardParent belong to seat 1 alone, since seats 2 and 3 are resized in
// with empty hands.
TEST_F(Deal, AtMost13ViewsPerSeatWhateverTheHand) {
    seat(4);
    std::vector<std::vector<std::string>> hands = TableWorld::hands(2, 26);
    hands.resize(4);
    world.serverSends("SDC", TableWorld::deal(hands));
    PlayUI& ui = world.ui();
    EXPECT_EQ(ui.UserCards.size(), 13u);
    EXPECT_EQ(world.seat(0)->userInfo.player_cards.size(), 26u);
    EXPECT_EQ(world.seat(0)->playerCardCountTxt->text(), "26");
    EXPECT_EQ(ui.TempCardParent->childCount(), 13u);
    EXPECT_EQ(world.seat(2)->playerCardCountTxt->text(), "0");
}

// Joining while cards are being dealt takes the hands from the seats of the "GT" message. The
// views are in their final places before any time passes; only the turn to face up still needs a
// moment.
TEST_F(Deal, QuickDealPlaysNoSoundAndMakesNoViewsForOthers) {
    auto seats = world.seats(4);
    auto hands = TableWorld::hands(4);
    for (int si = 0; si < 4; ++si) seats[static_cast<size_t>(si)].cards = hands[static_cast<size_t>(si)];
    world.audio().plays.clear();
    world.serverSends("GT", TableWorld::table(4, seats, Json{{"tst", "StartDealingCard"}, {"pv", 400}}));
    PlayUI& ui = world.ui();
    EXPECT_EQ(ui.UserCards.size(), 13u);
    EXPECT_EQ(ui.TempCardParent->childCount(), 0u);
    for (const auto& play : world.audio().plays) EXPECT_NE(play.clip.name, "sfx/cardDeal");
    EXPECT_EQ(ui.UserCards[12]->node()->localPosition().x, handLayout(13)[12].x);  // laid out at once
    EXPECT_EQ(ui._tableAmount, 400);
    world.advance(0.2);
    EXPECT_TRUE(ui.UserCards[0]->isFaceUp);
}

// The disabled fourth card is the witness: handling the call again would mark the hand afresh and
// enable it, and a new flip would show in the first card's scale.
TEST_F(Deal, SeeingAFaceUpHandAgainDoesNothing) {
    seat(4);
    world.serverSends("SDC", TableWorld::deal(TableWorld::hands(4)));
    world.advance(2.5);
    PlayUI& ui = world.ui();
    ui.UserCards[3]->card_Btn->setInteractable(false);  // a marking that a re-mark would undo
    ui.UserSeeCard();
    world.frame();
    EXPECT_EQ(ui.UserCards[0]->node()->localScale(), engine::Vec3::one());
    EXPECT_FALSE(ui.UserCards[3]->card_Btn->interactable());
}

// One bad name costs seat 1 its whole hand, so its counter reads 0 and not 12, while the other
// seats are dealt as usual.
TEST_F(Deal, UnknownCardRejectsThatHandOnly) {
    seat(4);
    auto hands = TableWorld::hands(4);
    hands[1][4] = "k-99";
    world.serverSends("SDC", TableWorld::deal(hands));
    EXPECT_TRUE(world.logContains("k-99"));
    EXPECT_EQ(world.seat(1)->playerCardCountTxt->text(), "0");
    EXPECT_EQ(world.seat(2)->playerCardCountTxt->text(), "13");
    EXPECT_EQ(world.ui().UserCards.size(), 13u);
}

}  // namespace

namespace {

TEST(SeatReset, EmptiesEveryHandAndShrinksTheDealerMark) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    world.serverSends("CBV", Json{{"qid", "g"}, {"cd", 0}, {"bv", 10}, {"s", {0, 1, 2, 3}}});
    world.serverSends("SDC", TableWorld::deal(TableWorld::hands(4)));
    // Gives seat 0 the turn, so that the reset has a running turn to clear along with the cards
    // and the mark.
    world.serverSends("UTS", Json{{"nt", 0}, {"turnTime", 30}});
    world.ui().ResetPlayers(true);
    for (SPlayer* seat : world.ui().playersData) {
        EXPECT_EQ(seat->playerCardCountTxt->text(), "0");
        EXPECT_TRUE(seat->userInfo.player_cards.empty());
        EXPECT_TRUE(seat->userInfo.highestCard.empty());
        EXPECT_FALSE(seat->isActive);
        EXPECT_FALSE(seat->isTurn);
        EXPECT_EQ(seat->dealerTag->node()->localScale(), engine::Vec3::zero());
    }
    world.seat(2)->showChipsAnim();
    EXPECT_EQ(world.seat(2)->chipsBlast->emittedTotal(), 15u);
}

}  // namespace
