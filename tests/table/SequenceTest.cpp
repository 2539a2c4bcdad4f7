// A game's opening as the server sends it: GT -> RTS -> CBV -> SDC -> UTS, at 4 and 5 seats,
// checked at each step for what the player sees.
#include <gtest/gtest.h>

#include "TableWorld.h"
#include "engine/scene/Widgets.h"

namespace {

void playOpening(int maxSeat, int mine) {
    SCOPED_TRACE(std::to_string(maxSeat) + " seats, own seat " + std::to_string(mine));
    TableWorld world;
    PlayUI& ui = world.ui();
    const int dealer = (mine + 1) % maxSeat;

    // GT: seated, rotated, waiting for the countdown.
    world.serverSends("GT",
                      TableWorld::table(maxSeat, world.seats(maxSeat, mine), Json{{"tblBootedAmount", 200}}));
    EXPECT_TRUE(ui.isShown());
    ASSERT_EQ(ui.playersData.size(), static_cast<size_t>(maxSeat));
    EXPECT_EQ(world.seatAt(0)->_player._id, TableWorld::kMe);
    EXPECT_EQ(world.seatAt(0)->playerNameTxt->text(), "Me");
    EXPECT_EQ(world.seatAt(1)->_player.si, (mine + 1) % maxSeat);
    EXPECT_EQ(ui.tableAmountTxt->text(), "");

    // RTS: the countdown, back button locked.
    world.serverSends("RTS", Json{{"rts", 3}, {"qid", "q1"}, {"playVideo", ""}});
    EXPECT_EQ(world.status(), "Game starting in 3 seconds");
    EXPECT_FALSE(ui.backClickable());
    world.advance(3.0);
    EXPECT_EQ(world.status(), "Collecting boot amount");

    // CBV: every seat pays 200; the chips fly 3 seconds into the pot.
    Json paying = Json::array();
    for (int si = 0; si < maxSeat; ++si) paying.push_back(si);
    world.serverSends("CBV", Json{{"qid", "q1"}, {"cd", dealer}, {"bv", 200}, {"s", paying}});
    EXPECT_EQ(world.seat(dealer)->dealerTag->node()->activeSelf(), true);
    EXPECT_EQ(world.seatAt(0)->playerChipTxt->text(), "800");
    EXPECT_EQ(world.findAll("collectChip").size(), static_cast<size_t>(maxSeat));
    world.advance(3.05);
    EXPECT_EQ(ui.tableAmountTxt->text(), GS::FormatNumber(200.0 * maxSeat));
    EXPECT_TRUE(ui.centerChip->activeSelf());

    // SDC: 52 cards dealt round the table; the hand is arranged at the end.
    auto hands = TableWorld::hands(maxSeat, 52 / maxSeat);
    world.serverSends("SDC", TableWorld::deal(hands));
    EXPECT_EQ(world.status(), "Dealing the cards");
    EXPECT_TRUE(ui.isDistribution);
    EXPECT_EQ(world.seat(dealer)->dealerTag->node()->localScale(), engine::Vec3::zero());
    const size_t mineCount = hands[static_cast<size_t>(mine)].size();
    const size_t shown = std::min<size_t>(mineCount, 13);
    EXPECT_EQ(ui.UserCards.size(), shown);
    world.advance(shown * maxSeat * 0.03 + 0.3 + 0.2 + 0.4);
    for (CardCell* view : ui.UserCards) EXPECT_TRUE(view->isFaceUp);
    EXPECT_EQ(world.handNames(), std::vector<std::string>(hands[static_cast<size_t>(mine)].begin(),
                                                          hands[static_cast<size_t>(mine)].begin() + shown));
    EXPECT_EQ(world.seatAt(0)->playerCardCountTxt->text(), std::to_string(mineCount));
    EXPECT_EQ(ui.TempCardParent->childCount(), 0u);

    // UTS: the local player's turn.
    world.serverSends("UTS", Json{{"nt", mine}, {"turnTime", 20}});
    EXPECT_FALSE(world.statusShown());
    EXPECT_FALSE(ui.isDistribution);
    EXPECT_TRUE(ui.isMyTurn);
    EXPECT_TRUE(ui.backClickable());
    EXPECT_TRUE(world.seatAt(0)->turnIndicator->node()->activeSelf());
    for (int p = 1; p < maxSeat; ++p) EXPECT_FALSE(world.seatAt(p)->turnIndicator->node()->activeSelf());
    world.advance(20.1);
    EXPECT_FALSE(world.seatAt(0)->turnIndicator->node()->activeSelf());
}

TEST(Opening, FourSeatTable) {
    playOpening(4, 0);
    playOpening(4, 3);
}

TEST(Opening, FiveSeatTable) {
    playOpening(5, 0);
    playOpening(5, 3);
}

}  // namespace
