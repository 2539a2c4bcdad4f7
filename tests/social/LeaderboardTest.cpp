// The leaderboard: ranks, the two tabs and their rows, the player's own place, a long list, and
// entries with missing or impossible values.
#include <gtest/gtest.h>

#include "SocialWorld.h"
#include "core/PreLoader.h"
#include "social/LeaderboardCell.h"
#include "social/LeaderboardUI.h"
#include "profile/IMGLoader.h"

namespace {

// Joins a prefix and an index, so numbered("p", 3) gives "p3".
std::string numbered(const char* prefix, int i) {
    std::string s = prefix;
    s += std::to_string(i);
    return s;
}

// Derives each text from i, so an assertion can tell which entry a row shows: player(1) has the id
// "p1", the name "player1" and the picture reference "1".
Json player(int i, double chips = 0) {
    return Json{{"_id", numbered("p", i)}, {"userName", numbered("player", i)}, {"pp", std::to_string(i)}, {"chips", chips}};
}

// Adds the games record to a plain entry. With no games played the ratio is set to 0 instead of
// dividing by zero; 4 won of 10 gives 0.4.
Json ratioPlayer(int i, double played, double won) {
    Json j = player(i);
    j["partnersShipStatus"] = Json{{"gamePlayed", played}, {"gameWon", won}, {"winratio", played ? won / played : 0}};
    return j;
}

// Opens the screen the way a player does, by the dashboard button, then answers as the server. The
// hook holds a pointer to this object, so a Board has to stay where it was built.
struct Board {
    SocialWorld world;
    std::vector<std::string> analytics;
    explicit Board(const Json& list, const std::string& type = "leaderBoard") {
        // Set before the click, because opening the screen is what reports the event.
        world.gs().hooks.analytics = [this](const std::string& name, const Json&) { analytics.push_back(name); };
        // A constructor can't use GoogleTest's ASSERT macros, which return from the function. A
        // failure here is recorded and the test runs on, so a test that depends on the screen has
        // to assert that itself.
        EXPECT_TRUE(world.click("Dashboard/leaderboardBtn"));
        // An empty object differs from the null that lastPayload gives when nothing was sent, so
        // this also proves that the request went out.
        EXPECT_EQ(world.lastPayload("leaderBoard"), Json::object());
        // The type names the answer and need not match the request: with "leaderBoardWinRatio" the
        // screen opens directly on the ratio rows.
        world.serverSends(type, list);
        world.advance(0.6);
        // Drops the opening request, so a later check for no requests covers only what the test
        // itself did.
        world.clearRequests();
    }
    LeaderboardUI& ui() { return *LeaderboardUI::Inst; }
    // Looks the row up by entry index at each call. Rows are reused while scrolling, so a node
    // kept from before a scroll may show another entry afterwards.
    engine::Node* row(int i) { return ui().list()->itemFor(i); }
    std::string at(int i, const char* label) { return world.labelIn(row(i), label); }
};

TEST(Leaderboard, TopEarnersRankedWithHashesForTheFirstThree) {
    Json list = Json::array();
    // Chips fall from 5,000,000 to 1,000,000, so position and amount give the same rank.
    for (int i = 0; i < 5; ++i) list.push_back(player(i, 5'000'000 - i * 1'000'000));
    Board b(list);
    ASSERT_NE(LeaderboardUI::Inst, nullptr);
    // Comparing the whole vector also catches an event reported twice.
    EXPECT_EQ(b.analytics, std::vector<std::string>{"Leaderboard"});
    const char* ranks[] = {"#1", "#2", "#3", "4", "5"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.at(i, "rankTxt"), ranks[i]);
    EXPECT_EQ(b.at(0, "usernameTxt"), "player0");
    EXPECT_EQ(b.at(0, "userchipTxt"), "5M");
    EXPECT_EQ(b.row(1)->findDescendant("profileImg")->getComponent<IMGLoader>()->reference(), "1");
    EXPECT_FALSE(b.world.active("LeaderboardUI/error"));
    EXPECT_EQ(b.world.text("LeaderboardUI/LEADERBOARD"), "LEADERBOARD");
    // The button of the tab on show is switched off and the other stays on.
    EXPECT_FALSE(b.ui().optionsImgs[0]->interactable());
    EXPECT_TRUE(b.ui().optionsImgs[1]->interactable());
    // Not among them: no rank, the player's own name and chips.
    EXPECT_EQ(b.world.labelIn(b.ui().ownRank->node(), "rankTxt"), "-");
    EXPECT_EQ(b.world.labelIn(b.ui().ownRank->node(), "usernameTxt"), "asha");
}

TEST(Leaderboard, ThePlayersOwnRankIsShownUnderTheList) {
    // The entry with the id "me" is the signed-in player from SocialWorld. It is second in the
    // list, hence "#2" and its 800 chips.
    Board b(Json::array({player(0, 900), Json{{"_id", "me"}, {"userName", "asha"}, {"chips", 800}}, player(2, 700)}));
    EXPECT_EQ(b.world.labelIn(b.ui().ownRank->node(), "rankTxt"), "#2");
    EXPECT_EQ(b.world.labelIn(b.ui().ownRank->node(), "userchipTxt"), "800");
}

TEST(Leaderboard, AnEmptyListShowsTheErrorText) {
    Board b(Json::array());
    EXPECT_TRUE(b.world.active("LeaderboardUI/error"));
    EXPECT_EQ(b.world.text("LeaderboardUI/error"), "No records found");
    EXPECT_EQ(b.ui().list()->liveItems(), 0u);
}

TEST(Leaderboard, TabsSendTheirRequestButTheShownOneSendsNothing) {
    Board b(Json::array({player(0, 10)}));
    // Top earners is the tab already on show, so this click must not ask the server again.
    ASSERT_TRUE(b.world.click("LeaderboardUI/topEarnersBtn"));
    EXPECT_TRUE(b.world.requests().empty());
    ASSERT_TRUE(b.world.click("LeaderboardUI/winRatioBtn"));
    EXPECT_EQ(b.world.lastPayload("leaderBoardWinRatio"), Json::object());
    EXPECT_TRUE(PreLoader::Inst->isShown());
    // Kept to compare after the answer arrives: a second screen would have another address.
    LeaderboardUI* first = LeaderboardUI::Inst;
    b.world.serverSends("leaderBoardWinRatio", Json::array({ratioPlayer(1, 10, 4)}));
    EXPECT_EQ(LeaderboardUI::Inst, first) << "a tab switch reuses the screen";
    EXPECT_EQ(b.ui().currentType, "leaderBoardWinRatio");
    EXPECT_TRUE(b.ui().optionsImgs[0]->interactable());
    EXPECT_FALSE(b.ui().optionsImgs[1]->interactable());
    // Without this the request from the tab switch would still be counted below.
    b.world.clearRequests();
    ASSERT_TRUE(b.world.click("LeaderboardUI/winRatioBtn"));
    EXPECT_TRUE(b.world.requests().empty());
}

TEST(Leaderboard, RatioRowsShowGamesWonAndLost) {
    struct Case {
        double played, won;
        const char* wonText;
        const char* lostText;
    };
    // Lost games are played minus won, with neither number shown below zero. 10 and 4 give 6, and
    // 3 and 2.5 give 0.5. Winning 5 of 2 would give -3 and shows 0, while -3 won counts as 0, so
    // all 4 games are lost and not 7.
    for (const Case& c : {Case{10, 4, "4", "6"}, Case{3, 2.5, "2.5", "0.5"}, Case{2, 5, "5", "0"},
                          Case{4, -3, "0", "4"}}) {
        Board b(Json::array({ratioPlayer(1, c.played, c.won)}), "leaderBoardWinRatio");
        EXPECT_EQ(b.at(0, "wonGameTxt"), std::string("game won: <color=#E6A22F>") + c.wonText + "</color>");
        EXPECT_EQ(b.at(0, "lossGameTxt"), std::string("game lost: <color=#FF5858>") + c.lostText + "</color>");
        EXPECT_EQ(b.row(0)->findDescendant("userchipTxt"), nullptr) << "ratio rows have no chip text";
    }
}

TEST(Leaderboard, EntriesWithMissingValuesShowTheirDefaults) {
    // The first entry has no games record, the second has only a name, and the third has text
    // where the record should be an object. For that last one the won line is hidden.
    Board b(Json::array({player(1, 99), Json{{"userName", "nopic"}}, Json{{"partnersShipStatus", "bad"}}}),
            "leaderBoardWinRatio");
    EXPECT_EQ(b.at(1, "usernameTxt"), "nopic");
    EXPECT_FALSE(b.row(2)->findDescendant("wonGameTxt")->activeInHierarchy());
}

TEST(Leaderboard, ARecycledRowWithoutAPictureShowsTheBlankOne) {
    Json list = Json::array();
    // Entry 6 has no picture, so a row that comes to it from another entry would keep the old
    // picture unless it is reset.
    for (int i = 0; i < 12; ++i) list.push_back(i == 6 ? Json{{"userName", "nopic"}} : player(i, 100 - i));
    Board b(list);
    engine::Node* row = b.row(0);
    auto* image = row->findDescendant("profileImg")->getComponent<engine::Image>();
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_EQ(image->sprite()->name(), "avatars/avatar-0");
    b.ui().list()->scrollTo(6);
    b.world.frame();
    // The image pointer was taken from this row. If another node showed entry 6, the checks below
    // would look at the wrong picture, so the test stops here.
    ASSERT_EQ(b.row(6), row) << "the row that showed the first entry now shows the seventh";
    EXPECT_EQ(b.at(6, "usernameTxt"), "nopic");
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_EQ(image->sprite()->name(), "profile/default");
}

TEST(Leaderboard, TenThousandRowsAreBuiltAPageAtATime) {
    Json list = Json::array();
    for (int i = 0; i < 10'000; ++i) list.push_back(player(i, 10'000 - i));
    Board b(list);
    EXPECT_EQ(b.ui().entryCount(), 10'000u);
    // Counts the rows in use and then the children of the parent node, so rows left behind in the
    // scene would show up as well.
    EXPECT_LE(b.ui().list()->liveItems(), 8u);
    EXPECT_LE(b.ui().leaderboardParent->children().size(), 8u);
    // Jumps straight to the last entry; the frame after it lets the list rebind its rows before
    // they are read.
    b.ui().list()->scrollTo(9'999);
    b.world.frame();
    EXPECT_EQ(b.at(9'999, "rankTxt"), "10000");
    EXPECT_EQ(b.at(9'999, "usernameTxt"), "player9999");
}

TEST(Leaderboard, CloseDestroysItAfterItsFade) {
    Board b(Json::array());
    ASSERT_TRUE(b.world.click("LeaderboardUI/closeBtn"));
    // The screen outlives the click while it fades, so the instance is checked only after time has
    // passed.
    b.world.advance(0.6);
    EXPECT_EQ(LeaderboardUI::Inst, nullptr);
}

}  // namespace
