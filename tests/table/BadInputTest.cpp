// Recorded table events replayed with mutated payloads: none may crash the client, and the event
// after each one must still be handled.
#include <gtest/gtest.h>

#include "PayloadMutations.h"
#include "TableWorld.h"
#include "engine/scene/Widgets.h"

namespace {

struct Recorded {
    std::string name;
    Json payload;
};

std::vector<Recorded> recordedGame() {
    TableWorld helper;
    auto seats = helper.seats(4);
    auto hands = TableWorld::hands(4);
    for (int si = 0; si < 4; ++si) seats[static_cast<size_t>(si)].cards = hands[static_cast<size_t>(si)];
    return {
        {"GT", TableWorld::table(4, seats,
                                 Json{{"tst", "RoundStarted"}, {"tos", 1}, {"userTurnTimer", 12.5}, {"cd", 2}, {"pv", 400},
                                      {"ath", {"U", "l-3", "U", "k-9"}}, {"Timer", 0}, {"video", ""}, {"ap", 0}})},
        {"GT", TableWorld::table(5, helper.seats(5, 2),
                                 Json{{"tst", "RoundTimerStarted"}, {"Timer", 4}, {"privateTableCode", "Z1"}, {"_ip", 1}})},
        {"JT", TableWorld::seatEntry(helper.seats(4)[3])},
        {"RTS", Json{{"rts", 5}, {"qid", "q1"}, {"playVideo", ""}}},
        {"CBV", Json{{"qid", "q1"}, {"cd", 1}, {"bv", 100}, {"s", {0, 1, 2, 3}}}},
        {"SDC", TableWorld::deal(hands)},
        {"UTS", Json{{"nt", 0}, {"turnTime", 30}}},
        {"leaveTable", Json{{"uid", "p2"}, {"chips", 10}, {"si", 2}, {"isComputer", 1}}},
        {"leaveTable", Json{{"uid", "me"}, {"chips", 10}, {"si", 0}, {"isComputer", 0}}},
    };
}

// After any event, the table must still take a whole table and a deal.
void expectStillWorks(TableWorld& world) {
    auto hands = TableWorld::hands(4);
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    world.serverSends("SDC", TableWorld::deal(hands));
    world.serverSends("UTS", Json{{"nt", 1}, {"turnTime", 30}});
    world.advance(2.0);
    ASSERT_EQ(world.ui().playersData.size(), 4u);
    ASSERT_EQ(world.ui().UserCards.size(), 13u);
    ASSERT_TRUE(world.seat(1)->isTurn);
    ASSERT_TRUE(world.seat(1)->turnIndicator->node()->activeSelf());
}

TEST(BadInput, MutatedRecordedEventsNeverBreakTheTable) {
    size_t replayed = 0;
    for (const Recorded& event : recordedGame()) {
        std::vector<mutations::Mutation> variants = mutations::of(event.payload);
        // One world per batch keeps the run short; every variant starts from a seated table.
        TableWorld world;
        for (const mutations::Mutation& m : variants) {
            SCOPED_TRACE(event.name + " " + m.description);
            world.serverSends("GT", TableWorld::table(4, world.seats(4)));
            world.serverSends("SDC", TableWorld::deal(TableWorld::hands(4)));
            world.serverSends(event.name, m.payload);
            world.advance(0.5);
            // Whatever the variant did, the seats that exist are sane.
            for (SPlayer* seat : world.ui().playersData) {
                ASSERT_GE(seat->posSeatIndex, 0);
                ASSERT_LT(seat->posSeatIndex, 5);
                ASSERT_LE(world.ui().UserCards.size(), 13u);
            }
            ++replayed;
        }
        SCOPED_TRACE(event.name + " then a normal game");
        expectStillWorks(world);
    }
    EXPECT_GT(replayed, 300u);
}

TEST(BadInput, SeatIndexesOutsideTheTableAreDroppedWithALogLine) {
    TableWorld world;
    auto seats = world.seats(4);
    seats[1].si = 4;
    seats[2].si = -1;
    seats[3].si = 0;  // taken by "me"
    world.serverSends("GT", TableWorld::table(4, seats));
    EXPECT_EQ(world.ui().playersData.size(), 1u);
    EXPECT_TRUE(world.logContains("does not fit a table of 4"));
    EXPECT_TRUE(world.logContains("is taken"));
}

TEST(BadInput, PayloadsThatAreNotObjectsAreDropped) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    for (const char* name : {"GT", "JT", "CBV", "SDC", "UTS", "RTS", "leaveTable"}) {
        world.clearLog();
        world.serverSends(name, Json::array({1, 2}));
        EXPECT_TRUE(world.logContains("dropped")) << name;
    }
    EXPECT_EQ(world.ui().playersData.size(), 4u);
}

TEST(BadInput, AHandWithTheNoCardMarkerIsRejectedWhole) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    auto hands = TableWorld::hands(4);
    hands[0].push_back("U");
    world.serverSends("SDC", TableWorld::deal(hands));
    EXPECT_TRUE(world.ui().UserCards.empty());
    EXPECT_EQ(world.seat(0)->playerCardCountTxt->text(), "0");
    EXPECT_EQ(world.seat(1)->playerCardCountTxt->text(), "13");
    EXPECT_TRUE(world.logContains("no card named \"U\""));
}

}  // namespace
