// The headless command line: what scripts pass must parse, what is malformed must be refused
// with a message naming the flag.
#include <gtest/gtest.h>

#include "app/HeadlessFlags.h"

namespace {

// Each flag in the call gets a value that differs from the default, where the next test shows the
// default, so a flag that parses but never reaches its field fails here.
TEST(HeadlessFlags, EveryFlagReachesItsField) {
    // All flags go through one call, so a flag that swallowed its neighbour would also fail. The
    // last argument names its value with an equals sign; it is expected whole and unchanged in
    // overrides.
    auto r = parseHeadlessFlags({"--config-url", "http://127.0.0.1:7601/config", "--settings", "s.json", "--data-dir",
                                 "/tmp/b1", "--bot", "--swipe", "--games", "3", "--seats", "5", "--stake", "250", "--private",
                                 "483921", "--log-level", "debug", "--timeout", "90", "--stats", "out.json",
                                 "--media", "--mute-media-after", "12.5", "--fps", "30", "--max-idle", "0",
                                 "--isEncrypt=false"});
    // The assertion must come before the dereference below: a refused command line leaves flags
    // empty, and the error text is printed instead.
    ASSERT_TRUE(r.flags) << r.error;
    const HeadlessFlags& f = *r.flags;
    EXPECT_EQ(f.configUrl, "http://127.0.0.1:7601/config");
    EXPECT_EQ(f.settingsFile, "s.json");
    EXPECT_EQ(f.dataDir, "/tmp/b1");
    EXPECT_TRUE(f.bot);
    EXPECT_TRUE(f.swipe);
    EXPECT_EQ(f.games, 3);
    EXPECT_EQ(f.seats, 5);
    EXPECT_EQ(f.stake, 250);
    EXPECT_EQ(f.privateTable, "483921");
    EXPECT_EQ(f.logLevel, "debug");
    EXPECT_DOUBLE_EQ(f.timeoutSeconds, 90);
    EXPECT_EQ(f.statsFile, "out.json");
    EXPECT_TRUE(f.media);
    EXPECT_DOUBLE_EQ(f.muteMediaAfter, 12.5);
    EXPECT_DOUBLE_EQ(f.fps, 30);
    // Zero is a valid idle limit, unlike a frame rate of zero; only a negative idle limit is
    // refused further down.
    EXPECT_DOUBLE_EQ(f.maxIdleSeconds, 0);
    EXPECT_EQ(f.overrides, std::vector<std::string>{"--isEncrypt=false"});
}

TEST(HeadlessFlags, DefaultsAndDirectMode) {
    // The address itself contains equals signs and an ampersand, and must arrive uncut.
    auto r = parseHeadlessFlags({"--direct", "ws://127.0.0.1:7601/socket.io/?EIO=4&transport=websocket"});
    ASSERT_TRUE(r.flags) << r.error;
    EXPECT_EQ(r.flags->directUrl, "ws://127.0.0.1:7601/socket.io/?EIO=4&transport=websocket");
    EXPECT_FALSE(r.flags->bot);
    EXPECT_EQ(r.flags->games, 1);
    EXPECT_EQ(r.flags->seats, 4);
    EXPECT_EQ(r.flags->stake, 0);
    EXPECT_EQ(r.flags->privateTable, "");
    EXPECT_EQ(r.flags->logLevel, "info");
    EXPECT_FALSE(r.flags->media);
    EXPECT_DOUBLE_EQ(r.flags->fps, 60);
    EXPECT_DOUBLE_EQ(r.flags->maxIdleSeconds, 0.25);
}

TEST(HeadlessFlags, ABotRunsAtTheBotFrameRateUnlessOneIsGiven) {
    // The order of the flags must not matter: "--fps 45 --bot" still gives 45, so the bot's rate
    // may replace the default but not a rate given earlier. "--bot --fps 60" shows that an
    // explicit rate counts even when it equals the ordinary default.
    const struct {
        std::vector<std::string> args;
        double fps;
    } cases[] = {
        {{"--bot"}, kBotFps},
        {{"--bot", "--fps", "60"}, 60},
        {{"--fps", "45", "--bot"}, 45},
        {{}, 60},
    };
    for (const auto& c : cases) {
        auto r = parseHeadlessFlags(c.args);
        ASSERT_TRUE(r.flags) << r.error;
        EXPECT_DOUBLE_EQ(r.flags->fps, c.fps) << ::testing::PrintToString(c.args);
    }
}

TEST(HeadlessFlags, MalformedValuesAreRefusedByName) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    // The cases cover values out of range (6 seats, 0 games), trailing characters ("4x"), a
    // missing value and an unknown flag. In "--config-url --bot" the second flag must not be taken
    // as the address. The last case has two well-formed flags that exclude each other, and the
    // message has to name --direct.
    const std::vector<Case> cases{
        {{"--seats", "6"}, "--seats"},
        {{"--seats", "4x"}, "--seats"},
        {{"--games", "0"}, "--games"},
        {{"--games", "-2"}, "--games"},
        {{"--stake", "ten"}, "--stake"},
        {{"--private", "join"}, "--private"},
        {{"--private", "12 34"}, "--private"},
        {{"--log-level", "trace"}, "--log-level"},
        {{"--mute-media-after", "0"}, "--mute-media-after"},
        {{"--mute-media-after", "soon"}, "--mute-media-after"},
        {{"--data-dir"}, "--data-dir"},
        {{"--config-url", "--bot"}, "--config-url"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"--fps", "0"}, "--fps"},
        {{"--max-idle", "-1"}, "--max-idle"},
        {{"--config-url", "http://a/config", "--direct", "ws://b"}, "--direct"},
    };
    for (const auto& c : cases) {
        auto r = parseHeadlessFlags(c.args);
        // Expectations rather than assertions, so one failing case does not hide the rest of the
        // table.
        EXPECT_FALSE(r.flags) << c.args[0];
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}

// The private table field takes digits or this one word; "join" is among the refused values above.
TEST(HeadlessFlags, PrivateCreateIsAKeyword) {
    auto r = parseHeadlessFlags({"--private", "create"});
    ASSERT_TRUE(r.flags);
    EXPECT_EQ(r.flags->privateTable, "create");
}

}  // namespace
