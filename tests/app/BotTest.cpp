// The bot plays through the screens: every request it causes is the one the screens send for a
// touch, so the checks are on the requests the client emitted.
#include <gtest/gtest.h>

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

}  // namespace
