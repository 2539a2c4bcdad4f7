// Recorded table events replayed with mutated payloads: none may crash the client, each bad one is
// used as far as it goes or dropped, and the table keeps handling the events after it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "PayloadMutations.h"
#include "TableWorld.h"
#include "engine/scene/Widgets.h"

namespace {

// The world is built with playerId, so that the client replays the events as the player they were
// recorded for.
struct Recording {
    std::string playerId;
    std::vector<Json> events;  // envelopes: "en", "status", "data"
};

// An opening recorded from the local server (tests/table/recorded/record.js).
Recording load(const std::string& file) {
    std::ifstream in(std::string(CARDGAME_SOURCE_DIR) + "/tests/table/recorded/" + file);
    Json doc = Json::parse(in);
    return {doc["playerId"].get<std::string>(), doc["events"].get<std::vector<Json>>()};
}

// Only the name and the payload are passed on; a recorded "status" is not used.
void replay(TableWorld& world, const std::vector<Json>& events) {
    for (const Json& e : events) {
        world.serverSends(e["en"].get<std::string>(), e["data"]);
    }
}

// What must hold after any replay, however bad the input was.
void expectSane(TableWorld& world) {
    // The assertions below leave only this helper when they fail, so callers that loop must ask
    // HasFatalFailure() themselves.
    PlayUI& ui = world.ui();
    const int maxSeat = world.gs()._tableInfo.maxSeat;
    // insert() reports false for an index already in the set, which exposes two views claiming one
    // seat.
    std::set<int> seen;
    for (SPlayer* seat : ui.playersData) {
        ASSERT_GE(seat->_player.si, 0);
        ASSERT_LT(seat->_player.si, maxSeat);
        ASSERT_TRUE(seen.insert(seat->_player.si).second) << "two seat views for seat " << seat->_player.si;
        // This index is held to 0 to 4 whatever the table's size, unlike si, which is held to
        // maxSeat.
        ASSERT_GE(seat->posSeatIndex, 0);
        ASSERT_LT(seat->posSeatIndex, 5);
    }
    ASSERT_LE(ui.UserCards.size(), 13u);
    for (CardCell* view : ui.UserCards) ASSERT_FALSE(view->_card->card_name.empty());
    // A mutated amount must not leave NaN or infinity behind, since either would spread through
    // later sums.
    ASSERT_TRUE(std::isfinite(ui._tableAmount));
}

// After any event, the table still takes a whole table, a deal and a turn.
void expectStillWorks(TableWorld& world, const std::string& me) {
    // The order matters: the table seats the players, the deal gives them cards, and only then
    // does a turn have a seat to go to.
    auto seats = world.seats(4);
    // Seat 0 takes the client's own id, so the 13 cards expected below are the hand dealt to that
    // seat.
    seats[0].id = me;
    world.serverSends("GT", TableWorld::table(4, seats));
    world.serverSends("SDC", TableWorld::deal(TableWorld::hands(4)));
    // The turn goes to seat 1, so the check covers another player's indicator, not the client's
    // own.
    world.serverSends("UTS", Json{{"nt", 1}, {"turnTime", 30}});
    world.frame();
    ASSERT_EQ(world.ui().playersData.size(), 4u);
    ASSERT_EQ(world.ui().UserCards.size(), 13u);
    ASSERT_TRUE(world.seat(1)->isTurn);
    ASSERT_TRUE(world.seat(1)->turnIndicator->node()->activeSelf());
}

TEST(BadInput, RecordedOpeningsReplayAsThePlayerSawThem) {
    for (const char* file : {"opening4.json", "opening5.json"}) {
        SCOPED_TRACE(file);
        Recording rec = load(file);
        TableWorld world(rec.playerId);
        replay(world, rec.events);
        const Json& last = rec.events.back();
        // The turn check below reads "nt" from the last event, so the recording has to end with a
        // "UTS".
        ASSERT_EQ(last["en"], "UTS");
        const int turnSeat = last["data"]["nt"].get<int>();
        const Json& gt = rec.events.front()["data"];
        EXPECT_EQ(world.ui().playersData.size(), gt["ms"].get<size_t>());
        EXPECT_TRUE(world.seat(turnSeat)->isTurn);
        // Seats and turn are checked right after the last event, but the hand only after two
        // seconds of frames.
        world.advance(2.0);
        size_t mine = 0;
        for (const Json& e : rec.events) {
            if (e["en"] != "SDC") continue;
            // The expected size comes from the recording: the hand whose "si" is the client's own
            // seat. If there are several deals, the last one counts.
            for (const Json& hand : e["data"]["s"])
                if (hand["si"] == world.gs()._myDetail.si) mine = hand["cards"].size();
        }
        // Without this lower bound the next check could pass as 0 == 0 when no recorded hand
        // matched the seat.
        EXPECT_GE(mine, 10u);
        EXPECT_EQ(world.ui().UserCards.size(), mine);
        for (CardCell* view : world.ui().UserCards) EXPECT_TRUE(view->isFaceUp);
        expectSane(world);
    }
}

TEST(BadInput, MutatedRecordedEventsNeverBreakTheTable) {
    size_t replayed = 0;
    for (const char* file : {"opening4.json", "opening5.json"}) {
        Recording rec = load(file);
        for (size_t i = 0; i < rec.events.size(); ++i) {
            const std::string name = rec.events[i]["en"].get<std::string>();
            // A skipped event is still replayed as recorded in each run; only its mutations are
            // left out.
            if (name == "UC" || (name == "JT" && i > 1)) continue;  // one join is enough
            // One client per recorded event keeps the run short (sanitizer builds are slow); every
            // variant replays the recording from its "GT", which clears the table.
            TableWorld world(rec.playerId);
            for (const mutations::Mutation& m : mutations::of(rec.events[i]["data"])) {
                SCOPED_TRACE(std::string(file) + " " + name + " " + m.description);
                // A fresh copy for each variant means that exactly one payload differs from the
                // recording, and the events after it run on whatever state it left.
                std::vector<Json> events = rec.events;
                events[i]["data"] = m.payload;
                replay(world, events);
                expectSane(world);
                expectStillWorks(world, rec.playerId);
                ++replayed;
                // A failed assertion in a helper does not end this test, so the loop stops here
                // and the trace names the file, event and mutation at fault.
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
    RecordProperty("replayed", static_cast<int>(replayed));
    // A floor on the count, since the loops would also pass if the recordings or the mutations
    // yielded next to nothing.
    EXPECT_GT(replayed, 200u);
}

TEST(BadInput, MutatedTableStatesAndLeavesNeverBreakTheTable) {
    // Used only to build seats for the payloads; the events go to the other world below.
    TableWorld helper;
    auto seats = helper.seats(4);
    auto hands = TableWorld::hands(4);
    // Each seat gets its own hand, so the mutations also reach the cards inside a table state.
    for (int si = 0; si < 4; ++si) seats[static_cast<size_t>(si)].cards = hands[static_cast<size_t>(si)];
    const std::pair<std::string, Json> events[] = {
        {"GT", TableWorld::table(4, seats,
                                 Json{{"tst", "RoundStarted"},
                                      {"tos", 1},
                                      {"userTurnTimer", 12.5},
                                      {"cd", 2},
                                      {"pv", 400},
                                      {"ath", {"U", "l-3", "U", "k-9"}},
                                      {"video", ""}})},
        {"GT", TableWorld::table(5, helper.seats(5, 2), Json{{"tst", "RoundTimerStarted"}, {"Timer", 4}})},
        {"GT", TableWorld::table(4, seats, Json{{"tst", "winnerDeclare"}, {"ap", 4}})},
        {"leaveTable", Json{{"uid", "p2"}, {"chips", 10}, {"si", 2}, {"isComputer", 1}}},
        {"leaveTable", Json{{"uid", TableWorld::kMe}, {"chips", 10}, {"si", 0}, {"isComputer", 0}}},
    };
    size_t replayed = 0;
    // One client takes all the variants in turn, so traces left by one bad event also meet the
    // next.
    TableWorld world;
    for (const auto& [name, payload] : events) {
        for (const mutations::Mutation& m : mutations::of(payload)) {
            SCOPED_TRACE(name + " " + m.description);
            // A good table comes first each time, so a mutated leave has four seated players to
            // act on.
            world.serverSends("GT", TableWorld::table(4, world.seats(4)));
            world.serverSends(name, m.payload);
            // Half a second of frames lets whatever the event started run on with the bad values
            // before the state is checked.
            world.advance(0.5);
            expectSane(world);
            ++replayed;
            if (::testing::Test::HasFatalFailure()) return;
        }
        SCOPED_TRACE(name + " then a normal game");
        // The full game is played once per event, after all its mutations, while expectSane() runs
        // after each of them.
        expectStillWorks(world, TableWorld::kMe);
    }
    RecordProperty("replayed", static_cast<int>(replayed));
    EXPECT_GT(replayed, 300u);
}

TEST(BadInput, SeatIndexesOutsideTheTableAreDroppedWithALogLine) {
    TableWorld world;
    auto seats = world.seats(4);
    // A table of 4 has seats 0 to 3, so 4 is one past the end and -1 one before the start. With
    // seat 0 claimed twice, only the first player is left, hence the single view expected below.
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
        // Cleared for each name, so that an earlier event's "dropped" line cannot satisfy the
        // check.
        world.clearLog();
        world.serverSends(name, Json::array({1, 2}));
        EXPECT_TRUE(world.logContains("dropped")) << name;
    }
    // "GT" is among the names, so this also shows that a bad table event leaves the seated players
    // in place.
    EXPECT_EQ(world.ui().playersData.size(), 4u);
}

TEST(BadInput, AHandWithTheNoCardMarkerIsRejectedWhole) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    auto hands = TableWorld::hands(4);
    // The marker is added to a hand of 13 good cards. None of them may be shown and the count
    // stays "0", while seat 1, dealt in the same event, still gets its 13.
    hands[0].push_back("U");
    world.serverSends("SDC", TableWorld::deal(hands));
    EXPECT_TRUE(world.ui().UserCards.empty());
    EXPECT_EQ(world.seat(0)->playerCardCountTxt->text(), "0");
    EXPECT_EQ(world.seat(1)->playerCardCountTxt->text(), "13");
    EXPECT_TRUE(world.logContains("no card named \"U\""));
}

}  // namespace
