// The lobby's plain rules: countdown text, stake slider range and preselection, request payloads.
#include <gtest/gtest.h>

#include "lobby/CollectTimer.h"
#include "lobby/LobbyRequests.h"
#include "lobby/StakeLadder.h"

// Calls the lobby's pure helpers directly, with no client world or screen behind them.
// Table-driven tests stream the input into the failure message, so a broken row names itself. The
// stake tests follow the order the helpers depend on: stakeSliderMax gives the highest index the
// chips cover, stakePreselection picks an index up to it, and stakeAt turns that index into a
// stake. The payload tests compare dumped JSON text, which pins key order as well as values.
TEST(CollectTimerFormat, MinutesBelowAnHourHoursAboveDaysDropped) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // The hours field appears from 3600 seconds on. Whole days are cut off first: 90000 is 86400 +
    // 3600, so only the hour is left.
    const Case cases[] = {
        {0, "00:00"},        {58, "00:58"},        {59, "00:59"},       {60, "01:00"},
        {3599, "59:59"},     {3600, "01:00:00"},   {3724, "01:02:04"},  {3725, "01:02:05"},
        {86399, "23:59:59"}, {86400 + 5, "00:05"}, {90000, "01:00:00"}, {36000, "10:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatCollectTimer(c.seconds), c.text) << c.seconds;
}

TEST(StakeLadderChoice, SliderRangeFollowsTheBalance) {
    const std::vector<int32_t> ladder{100, 500, 1000, 5000};
    struct Case {
        double chips;
        int max;
    };
    // A stake equal to the balance counts as covered: 500 gives index 1, 499.99 gives 0. Index 0
    // also stands for chips below the first stake, so it does not prove that the stake is
    // affordable.
    const Case cases[] = {
        {700, 1}, {50, 0}, {0, 0}, {100, 0}, {499.99, 0}, {500, 1}, {2000, 2}, {5000, 3}, {1e9, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(stakeSliderMax(ladder, c.chips), c.max) << c.chips;
    EXPECT_EQ(stakeSliderMax({}, 1000), 0);
}

TEST(StakeLadderChoice, PreselectionTakesTheLastBootClampedToWhatTheChipsCover) {
    const std::vector<int32_t> ladder{100, 500, 1000, 5000};
    struct Case {
        double chips;
        double boot;
        int32_t stake;
    };
    const Case cases[] = {
        {2000, 1000, 1000},  // the last table's stake is offered again
        {2000, 5000, 1000},  // above the balance: the highest stake the chips cover
        {2000, 0, 100},      // before any table: the first stake
        {2000, 10, 100},     // the start-up record's boot amount below the whole ladder
        {2000, 700, 1000},   // between two stakes: the next higher one
        {2000, 9999, 100},   // above the whole ladder: no stake matches, so the first
        {50, 1000, 100},     // nothing covered: only the first stake
        {1e6, 5000, 5000},
    };
    for (const auto& c : cases) {
        const int max = stakeSliderMax(ladder, c.chips);
        // With 2000 chips max is 2. A boot of 5000 sits at index 3 and is cut to 2, giving 1000; a
        // boot of 700 moves up to index 2, also 1000.
        EXPECT_EQ(stakeAt(ladder, stakePreselection(ladder, c.boot, max)), c.stake)
            << "chips " << c.chips << " boot " << c.boot;
    }
}

TEST(StakeLadderChoice, IndexOutsideTheLadderHasNoStake) {
    EXPECT_EQ(stakeAt({}, 0), 0);
    // Two stakes have indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(stakeAt({5, 10}, 2), 0);
    EXPECT_EQ(stakeAt({5, 10}, -1), 0);
    EXPECT_EQ(stakePreselection({}, 10, 0), 0);
}

TEST(LobbyRequestPayloads, KeysOrderAndTypes) {
    const Json table = tableChoicePayload(1000, 4, "normal");
    EXPECT_EQ(table.dump(), R"({"bv":1000,"ms":4,"_ip":1,"gameType":"normal"})");
    EXPECT_TRUE(table["bv"].is_number_integer());
    EXPECT_TRUE(table["ms"].is_number_integer());
    EXPECT_TRUE(table["_ip"].is_number_integer());

    // Stakes above 32 bits stay whole.
    EXPECT_EQ(tableChoicePayload(5'000'000'000LL, 5, "normal")["bv"].get<int64_t>(), 5'000'000'000LL);

    EXPECT_EQ(wagerChoicePayload(2500, "normal").dump(), R"({"bv":2500,"gameType":"normal"})");
    EXPECT_EQ(joinPrivateTablePayload("").dump(), R"({"code":""})");
    // The code goes out as given: neither the leading nor the inner space is trimmed.
    EXPECT_EQ(joinPrivateTablePayload(" 12 ab").dump(), R"({"code":" 12 ab"})");
    EXPECT_EQ(userProfilePayload("u1").dump(), R"({"userId":"u1"})");
    EXPECT_EQ(collectBonusPayload(250).dump(), R"({"bonus":250})");
    EXPECT_TRUE(collectBonusPayload(250)["bonus"].is_number_integer());
}

TEST(LobbyRequestPayloads, TableListReadsEveryElementAsA64BitInteger) {
    auto list = readTableList(Json::parse(R"([100, "500", 10000000000])"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, (std::vector<int64_t>{100, 500, 10'000'000'000LL}));
    // An empty array is a valid list of no stakes, distinct from the empty optional that marks
    // unreadable input.
    EXPECT_EQ(readTableList(Json::array())->size(), 0u);
    EXPECT_FALSE(readTableList(Json::parse(R"([100, 2.5])")).has_value());
    EXPECT_FALSE(readTableList(Json::parse(R"([100, "x"])")).has_value());
    EXPECT_FALSE(readTableList(Json::parse(R"({"a":1})")).has_value());
}

TEST(LobbyRequestPayloads, ShareSubjectAndTextAreJoinedWithoutSeparators) {
    // The blank before the link belongs to the message's own end; the join adds none.
    const ShareContent share = dashboardShareContent("Cards", "1.0.3", "Play with me! ", "http://x/app");
    EXPECT_EQ(share.subject, "Cards1.0.3");
    EXPECT_EQ(share.text, "Play with me! http://x/app");
}
