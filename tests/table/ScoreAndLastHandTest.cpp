// The score sheet behind the table's "score" button and the last hand under the pile.
#include <gtest/gtest.h>

#include "PlayTable.h"
#include "engine/scene/Widgets.h"
#include "core/GS.h"
#include "table/ScoreSheetUI.h"

namespace {

// A path with no label yields a marker string that holds the path, so a failed comparison names
// the missing node instead of crashing on a null pointer.
std::string labelText(TableWorld& world, const std::string& path) {
    auto* label = world.findComponent<engine::Label>(path);
    return label ? label->text() : "<missing " + path + ">";
}

// A five-seat game in which seats 1 and 2 hold one card each, so two plays put them out.
void dealFive(TableWorld& world) {
    // The messages go in the order the server uses: the seats first, then a boot of 200 from each
    // of the five, then the cards. The waits let time pass so that the hands are in place before a
    // test throws a card.
    world.serverSends("GT", TableWorld::table(5, world.seats(5)));
    world.serverSends("CBV", Json{{"bv", 200}, {"s", Json::array({0, 1, 2, 3, 4})}});
    world.advance(1);
    world.serverSends("SDC", TableWorld::deal({{"k-9", "l-3", "c-7"}, {"c-2"}, {"c-12"}, {"c-13", "k-2"}, {"f-4", "f-5"}}));
    world.advance(3);
}

TEST(ScoreSheet, FiveSeatsWithTwoOutShowPlacesCardsAndChipsOverTheGames) {
    TableWorld world;
    dealFive(world);
    // Seat 2 throws its single card before seat 1 does. It is therefore first out, and the rows
    // must show "Out: 1" for seat 2 and "Out: 2" for seat 1 although they stand in seat order.
    serverThrow(world, 2, "c-12");
    serverThrow(world, 1, "c-2");
    ASSERT_TRUE(world.click("scoreBtn"));
    ASSERT_NE(ScoreSheetUI::Inst, nullptr);
    world.advance(0.4);
    EXPECT_EQ(labelText(world, "ScoreSheetUI/Panel/title"), "SCORES");
    // Five boots of 200 make the pot of 1000.
    EXPECT_EQ(labelText(world, "ScoreSheetUI/Panel/potText"), "Tokens: " + GS::FormatNumber(1000));
    // Rows in seat order from the local player round; seats 1 and 2 sit at positions 1 and 2.
    struct Row {
        int position;
        std::string name, cards, out;
    };
    for (const Row& row : std::vector<Row>{{0, "Me", "Cards: 3", ""},
                                           {1, "Player1", "Cards: 0", "Out: 2"},
                                           {2, "Player2", "Cards: 0", "Out: 1"},
                                           {3, "Player3", "Cards: 2", ""},
                                           {4, "Player4", "Cards: 2", ""}}) {
        const std::string at = "ScoreSheetUI/Panel/container/Row" + std::to_string(row.position) + "/";
        EXPECT_EQ(labelText(world, at + "playerName"), row.name);
        EXPECT_EQ(labelText(world, at + "cards"), row.cards);
        EXPECT_EQ(labelText(world, at + "out"), row.out);
        EXPECT_NE(world.find(at + "picture"), nullptr);
    }
    // The back key closes it, with its closing animation.
    world.backKey();
    // The instance goes away only once the closing animation has run, so time passes before both
    // the pointer and the node are checked.
    world.advance(0.5);
    EXPECT_EQ(ScoreSheetUI::Inst, nullptr);
    EXPECT_EQ(world.find("ScoreSheetUI"), nullptr);

    // The game ends: the winners' balances come with the result, the others paid their boot.
    Json pi = Json::array();
    // Each entry carries a balance, but the rows below show that only the winners' are used. Seats
    // 0 and 3 stay at 1000 - 200 = 800 and read "-200" even though 1000 is sent for them. Seat 1
    // wins its boot back and reads "0", and seat 2 goes from 1000 to 1400 and reads "+400".
    for (int si = 0; si < 5; ++si)
        pi.push_back(Json{{"si", si}, {"name", "x"}, {"won", 0}, {"chips", si == 2 ? 1400 : 1000}});
    world.serverSends("userWinner", Json{{"winners", Json::array({2, 1})}, {"pi", pi}});
    ASSERT_TRUE(world.click("WinUI/Panel/continueBtn"));
    world.advance(0.5);
    ASSERT_TRUE(world.click("scoreBtn"));
    world.advance(0.4);
    EXPECT_EQ(labelText(world, "ScoreSheetUI/Panel/container/Row0/chipsText"), "-200");
    EXPECT_EQ(labelText(world, "ScoreSheetUI/Panel/container/Row1/chipsText"), "0");
    EXPECT_EQ(labelText(world, "ScoreSheetUI/Panel/container/Row3/chipsText"), "-200");
    EXPECT_EQ(labelText(world, "ScoreSheetUI/Panel/container/Row2/chipsText"), "+400");
    // Its own button closes it too.
    ASSERT_TRUE(world.click("ScoreSheetUI/Panel/closeBtn"));
    world.advance(0.5);
    EXPECT_EQ(ScoreSheetUI::Inst, nullptr);
}

TEST(ScoreSheet, ThreeSeatsOrFewerOnlyToast) {
    TableWorld world;
    // One of four players is dropped while the table still has room for four, so the refusal has
    // to depend on the players seated and not on the table's size.
    std::vector<SeatSetup> seats = world.seats(4);
    seats.pop_back();
    world.serverSends("GT", TableWorld::table(4, seats));
    ASSERT_TRUE(world.click("scoreBtn"));
    EXPECT_EQ(ScoreSheetUI::Inst, nullptr);
    ASSERT_FALSE(world.phone().toasts.empty());
    EXPECT_EQ(world.phone().toasts.back().text, "Not enough data to show!");
}

// Each test starts from a dealt four-seat table with the local player at seat 0. Press and release
// are separate steps, so a test can let time pass or play a card while the finger is down.
class LastHandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dealTable(world, {"k-9", "l-3", "c-7", "f-9", "k-4"},
                  {{"c-2", "c-3", "l-10"}, {"c-12", "f-2"}, {"c-13", "k-2"}});
    }
    void press() { world.pointerDown(world.screenPointOf(world.find("PlayUI/Pile"))); }
    // A frame runs after the finger lifts, so the checks that follow see the table after it has
    // handled the release.
    void release() {
        world.pointerUp(world.screenPointOf(world.find("PlayUI/Pile")));
        world.frame();
    }
    // Both the table's own flag and the panel's node must agree. A flag left set without a panel
    // counts as not shown.
    bool shown() { return world.ui().lastHandShown() && world.find("LastHandPanel") != nullptr; }
    TableWorld world;
};

// One card lies on the table, but no message has ended the hand, so a press has nothing to show.
TEST_F(LastHandTest, NothingBeforeAHandHasEnded) {
    serverThrow(world, 1, "c-2");
    press();
    EXPECT_FALSE(shown());
    release();
}

TEST_F(LastHandTest, AClosedHandShowsItsCardsTheirPlayersAndWhoLeadsNext) {
    serverThrow(world, 1, "c-2");
    serverThrow(world, 2, "c-12");
    serverThrow(world, 3, "c-13");
    // The message is empty, so the name of the next leader has to come from what the table already
    // knows of the hand.
    world.serverSends("handWon", Json::object());
    world.advance(1.1);
    press();
    ASSERT_TRUE(shown());
    EXPECT_NE(world.find("LastHandPanel/play0/card:c-2"), nullptr);
    // The plays are numbered in the order they were made, so play0 belongs to seat 1, which led,
    // and play2 to seat 3.
    EXPECT_EQ(labelText(world, "LastHandPanel/play0/playerName"), "Player1");
    EXPECT_EQ(labelText(world, "LastHandPanel/play2/playerName"), "Player3");
    EXPECT_EQ(labelText(world, "LastHandPanel/outcome"), "Player3 leads next");
    // Shown while the finger stays, gone on release.
    world.advance(2);
    EXPECT_TRUE(shown());
    release();
    EXPECT_FALSE(shown());
}

TEST_F(LastHandTest, APickupShowsWhoTookTheCardsUntilTheNextPlay) {
    serverThrow(world, 1, "c-2");
    serverThrow(world, 2, "f-2");  // off suit: the hand stops, the leading player picks it up
    // The message carries the seat's whole new hand: the c-3 and l-10 it still held, plus the c-2
    // and f-2 from the table.
    world.serverSends("setCards", Json{{"si", 1}, {"cards", {"c-2", "c-3", "l-10", "f-2"}}});
    world.advance(1);
    press();
    ASSERT_TRUE(shown());
    EXPECT_NE(world.find("LastHandPanel/play1/card:f-2"), nullptr);
    EXPECT_EQ(labelText(world, "LastHandPanel/outcome"), "Player1 picked up the cards");
    // The finger is still down here. The new play alone must take the panel away, and the release
    // afterwards only ends the press.
    serverThrow(world, 1, "c-3");
    world.frame();
    EXPECT_FALSE(shown());
    release();
}

}  // namespace
