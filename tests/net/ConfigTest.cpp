// The configuration object: the Config record, the socket address, the stake ladder, dev mode.
#include <gtest/gtest.h>

#include "NetFixture.h"

namespace {

TEST(ConfigRecord, SocketAddressFollowsProtoExactly) {
    struct Case {
        const char* config;
        const char* url;
    } cases[] = {
        {R"({"host":"h","port":"80","proto":"http"})", "ws://h:80/socket.io/?EIO=4&transport=websocket"},
        {R"({"host":"h","port":"443","proto":"https"})", "wss://h:443/socket.io/?EIO=4&transport=websocket"},
        {R"({"host":"h","port":"1","proto":"HTTP"})", "wss://h:1/socket.io/?EIO=4&transport=websocket"},
        {R"({"host":"h","port":"1","proto":"ftp"})", "wss://h:1/socket.io/?EIO=4&transport=websocket"},
        {R"({"host":"h","port":"7"})", "ws://h:7/socket.io/?EIO=4&transport=websocket"},
        {R"({"host":"h","proto":"http"})", "ws://h:/socket.io/?EIO=4&transport=websocket"},
        {R"({"host":"h","port":7456})", "ws://h:7456/socket.io/?EIO=4&transport=websocket"},
        {R"({})", "ws://:/socket.io/?EIO=4&transport=websocket"},
    };
    for (const auto& c : cases) EXPECT_EQ(Config(Json::parse(c.config)).socketUrl(), c.url) << c.config;
}

TEST(ConfigRecord, FieldsAndDefaults) {
    Config empty(Json::object());
    EXPECT_EQ(empty.referralBonus, 1);
    EXPECT_EQ(empty.NRT, 0);
    EXPECT_EQ(empty.TimerBonusTime, 0);
    EXPECT_EQ(empty.proto, "http");
    EXPECT_FALSE(empty.FRONTEND_LOG);
    EXPECT_FALSE(empty.IS_DEV_MODE);
    EXPECT_TRUE(empty.prize.empty());

    // Quoted and bare numbers are mixed on purpose, since the fields must read both alike.
    Config c(Json::parse(R"({"NRT":"8","TimerBonusTime":3600,"AV":1.5,"IV":"2","MORE_GAME_URL":"http://x",
        "DAILY_BONUS":[100,"200","x",9007199254740993],"TIMER_BONUS":["5"],"referralBonus":0,
        "IS_DEV_MODE":"true","FRONTEND_LOG":1})"));
    EXPECT_EQ(c.NRT, 8);
    EXPECT_EQ(c.TimerBonusTime, 3600);
    EXPECT_DOUBLE_EQ(c.AV, 1.5);
    EXPECT_DOUBLE_EQ(c.IV, 2);
    // DAILY_BONUS fills prize. An entry that is no number turns into 0 and keeps its place, so the
    // amounts after it stay at their index. The last value is 2^53 + 1, which a double cannot
    // hold, so it also proves the amounts stay integers.
    EXPECT_EQ(c.prize, (std::vector<int64_t>{100, 200, 0, 9007199254740993LL}));
    EXPECT_EQ(c.TIMER_BONUS, (std::vector<int64_t>{5}));
    // A 0 that is present is kept; only a missing key gives the default of 1.
    EXPECT_EQ(c.referralBonus, 0);
    EXPECT_FALSE(c.IS_DEV_MODE);  // a quoted "true" is not a boolean
    EXPECT_TRUE(c.FRONTEND_LOG);
    // Only the integer 1 turns the flag on: 0 and 2 leave it off, while the quoted "1" counts as
    // 1.
    for (const char* v : {"0", "2", "\"1\""}) {
        bool expect = std::string(v) == "\"1\"";  // the integer reader unquotes
        EXPECT_EQ(Config(Json::parse(std::string(R"({"FRONTEND_LOG":)") + v + "}")).FRONTEND_LOG, expect)
            << v;
    }
}

// unusableServer gives an empty string for a usable server and a non-empty one otherwise. A
// missing host or port passes, but one that is present must be valid.
TEST(ConfigRecord, OnlyAHostNameOrAddressAndAPortNumberAreUsable) {
    const char* usable[] = {
        R"({"host":"game.example.com","port":"3000"})", R"({"host":"127.0.0.1","port":7456})",
        R"({"host":"::1","port":"1"})", R"({"host":"h"})", R"({})",
    };
    for (const char* text : usable) EXPECT_EQ(unusableServer(Json::parse(text)), "") << text;
    // An empty host fails although a missing one passes. Ports must be whole numbers in the TCP
    // range, so 0, 70000 and 8.5 fail, and a top level that is no object fails too.
    const char* unusable[] = {
        R"({"host":{"a":1},"port":"80"})", R"({"host":12,"port":"80"})", R"({"host":"","port":"80"})",
        R"({"host":"file:///etc/passwd"})", R"x({"host":"javascript:alert(1)"})x", R"({"host":"a b"})",
        R"({"host":"h/x","port":"80"})", R"({"host":"h","port":{"p":80}})", R"({"host":"h","port":"80x"})",
        R"({"host":"h","port":0})", R"({"host":"h","port":70000})", R"({"host":"h","port":8.5})",
        R"([1])",
    };
    for (const char* text : unusable) EXPECT_NE(unusableServer(Json::parse(text)), "") << text;
}

// Unlike the bonus lists, bad entries are dropped here and not turned into 0. Of
// [5,"x",2.5,7,3000000000] only 5 and 7 remain, as 3000000000 is above the int32 limit of
// 2147483647.
TEST(ConfigRecord, PrivateWagerSkipsElementsThatAreNotIntegers) {
    EXPECT_FALSE(parsePrivateWager(Json::object()));
    EXPECT_EQ(parsePrivateWager(Json::parse(R"({"PRIVATE_WAGER":[5,10,"25"]})")),
              (std::vector<int32_t>{5, 10, 25}));
    EXPECT_EQ(parsePrivateWager(Json::parse(R"({"PRIVATE_WAGER":[5,"x",2.5,7,3000000000]})")),
              (std::vector<int32_t>{5, 7}));
    // A value that is no array gives no list at all, just like a missing key.
    EXPECT_FALSE(parsePrivateWager(Json::parse(R"({"PRIVATE_WAGER":"5"})")));
}

using DataSplitTest = NetFixture;

TEST_F(DataSplitTest, AppliesTheConfigurationToTheLinkAndTheGlobalState) {
    std::vector<bool> reporter;
    gs->showReporter = [&](bool v) { reporter.push_back(v); };
    handler->DataSplit(Json::parse(R"({"host":"10.0.0.1","port":"9","proto":"http","FRONTEND_LOG":1,
                                       "PRIVATE_WAGER":[1,2],"IS_DEV_MODE":false})"));
    ASSERT_TRUE(gs->_config);
    EXPECT_EQ(gs->_config->host, "10.0.0.1");
    // The configured address takes the first place in the list, and the socket is given that same
    // address.
    EXPECT_EQ(handler->_serverUrls[0], "ws://10.0.0.1:9/socket.io/?EIO=4&transport=websocket");
    EXPECT_EQ(fake->url(), handler->_serverUrls[0]);
    EXPECT_EQ(gs->_BetValues, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(reporter, std::vector<bool>{true});
    EXPECT_FALSE(handler->isEncrypt);  // the fixture starts in clear; false dev mode never turns it on

    // This replaces gs, handler and fake with fresh objects, so neither the [1,2] ladder nor the
    // showReporter hook above carries over.
    build(true);
    handler->DataSplit(Json::parse(R"({"host":"h","IS_DEV_MODE":false})"));
    EXPECT_TRUE(handler->isEncrypt);
    EXPECT_EQ(gs->_BetValues, (std::vector<int32_t>{5, 10, 25, 50, 150, 300, 500, 1000}));
    // Dev mode switches encryption off on a link that was built with it on.
    handler->DataSplit(Json::parse(R"({"host":"h","IS_DEV_MODE":true})"));
    EXPECT_FALSE(handler->isEncrypt);
}

}  // namespace
