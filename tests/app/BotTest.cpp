// The bot plays through the screens: every request it causes is the one the screens send for a
// touch, so the checks are on the requests the client emitted.
#include <gtest/gtest.h>

#include "PlayTable.h"
#include "app/Bot.h"
#include "core/GS.h"
#include "support/ClientWorld.h"

namespace {

struct BotWorld : ClientWorld {
    explicit BotWorld(BotOptions o) : bot(client(), o) {}
    Bot bot;

    // Runs frames until the request shows up or the time is used up.
    bool waitForRequest(const std::string& en, double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            if (!requestsNamed(en).empty()) return true;
            advance(0.1);
        }
        return !requestsNamed(en).empty();
    }
};

TEST(Bot, SignsInAsGuestThenAsksForItsStakeAndSeats) {
    BotOptions o;
    o.stake = 25;
    o.seats = 5;
    BotWorld w(o);
    ASSERT_TRUE(w.waitForRequest("GAME_LOGIN", 3)) << "no guest sign-in";
    EXPECT_EQ(w.lastPayload("GAME_LOGIN")["ult"], "guest");
    w.serverSends("GAME_LOGIN", Json{{"_id", "u-1"}, {"userName", "Guest"}, {"chips", 5000}}, Json{{"token", "t"}});
    ASSERT_TRUE(w.waitForRequest("selectTableAndJoin", 5)) << "no table request";
    const Json p = w.lastPayload("selectTableAndJoin");
    EXPECT_EQ(p["bv"], 25);
    EXPECT_EQ(p["ms"], 5);
    EXPECT_EQ(w.requestsNamed("selectTableAndJoin").size(), 1u);
    EXPECT_EQ(w.bot.outcome(), Bot::Outcome::Playing);
}

TEST(Bot, JoinsAPrivateTableByTypingItsCode) {
    BotOptions o;
    o.privateTable = "483921";
    BotWorld w(o);
    ASSERT_TRUE(w.waitForRequest("GAME_LOGIN", 3));
    w.serverSends("GAME_LOGIN", Json{{"_id", "u-1"}, {"chips", 5000}}, Json{{"token", "t"}});
    ASSERT_TRUE(w.waitForRequest("joinPrivateTable", 5));
    EXPECT_EQ(w.lastPayload("joinPrivateTable")["code"], "483921");
    EXPECT_TRUE(w.requestsNamed("selectTableAndJoin").empty());
}

TEST(Bot, AStakeTheChooserDoesNotOfferFailsWithAReason) {
    BotOptions o;
    o.stake = 1000;
    BotWorld w(o);
    ASSERT_TRUE(w.waitForRequest("GAME_LOGIN", 3));
    w.serverSends("GAME_LOGIN", Json{{"_id", "u-1"}, {"chips", 30}}, Json{{"token", "t"}});
    for (int i = 0; i < 50 && w.bot.outcome() == Bot::Outcome::Playing; ++i) w.advance(0.1);
    EXPECT_EQ(w.bot.outcome(), Bot::Outcome::Failed);
    EXPECT_NE(w.bot.failure().find("1000"), std::string::npos) << w.bot.failure();
    EXPECT_TRUE(w.requestsNamed("selectTableAndJoin").empty());
}

// Our turn comes right after our own pickup: the taken cards fly onto the hand for half a second,
// then the whole hand is laid out again. Whatever the hand, the moment of the turn in that flight
// and the card the bot picks (a seed each), one throw of a card of the hand goes out in time.
TEST(Bot, ATurnWhileOurPickupStillFliesIsAnsweredOnceWithinAQuarterSecond) {
    const std::vector<std::string> all{"k-9", "l-3", "c-7", "f-9", "k-4", "l-12", "c-10",
                                       "f-2", "k-13", "l-5", "c-9", "f-6", "k-6"};
    const std::vector<std::string> taken{"c-2", "c-3", "l-10", "c-12", "f-12", "k-2"};
    for (size_t held : {5u, 13u})
        for (double turnAfter : {0.0, 0.3, 0.45, 0.55})
            for (uint32_t seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE(std::to_string(held) + " cards, turn " + std::to_string(turnAfter) +
                             " s after the pickup, seed " + std::to_string(seed));
                const std::vector<std::string> mine(all.begin(), all.begin() + static_cast<long>(held));
                TableWorld world;
                BotOptions o;
                o.seed = seed;
                Bot bot(world.client(), o);
                dealTable(world, mine, {{"c-2", "c-3"}, {"l-10", "c-12"}, {"f-12", "k-2"}});
                for (int si = 1; si <= 3; ++si)
                    for (int i = 0; i < 2; ++i) serverThrow(world, si, taken[static_cast<size_t>((si - 1) * 2 + i)]);
                std::vector<std::string> hand = mine;
                hand.insert(hand.end(), taken.begin(), taken.end());
                world.serverSends("setCards", Json{{"si", 0}, {"cards", hand}});
                world.advance(turnAfter);
                const size_t before = world.requestsNamed("throwCard").size();
                turnOf(world, 0);
                world.advance(0.25);
                ASSERT_EQ(world.requestsNamed("throwCard").size(), before + 1);
                const std::string card = world.lastPayload("throwCard")["card"];
                EXPECT_NE(std::find(hand.begin(), hand.end(), card), hand.end()) << card;
                world.advance(1);
                EXPECT_EQ(world.requestsNamed("throwCard").size(), before + 1) << "a second throw";
            }
}

// A still hand: the double tap's second touch comes a tenth of a second after the first; a
// swiping bot throws on the frame after its look.
TEST(Bot, ASwipingBotAnswersOnTheFrameAfterItsLookADoubleTapATenthLater) {
    for (bool swipe : {false, true}) {
        SCOPED_TRACE(swipe ? "swipe" : "double tap");
        TableWorld world;
        BotOptions o;
        o.swipe = swipe;
        Bot bot(world.client(), o);
        dealTable(world, {"k-9", "l-3", "c-7", "f-9", "k-4"});
        turnOf(world, 0);
        world.advance(2.0 / 60);
        EXPECT_EQ(world.requestsNamed("throwCard").size(), swipe ? 1u : 0u);
        world.advance(0.15);
        EXPECT_EQ(world.requestsNamed("throwCard").size(), 1u);
    }
}

}  // namespace
