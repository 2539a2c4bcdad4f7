// The lobby against the local server: a guest signs in, chooses a stake and four seats and is
// seated with robots; one client creates a private table and another joins it by its code.
//
// Decision: the clients' Inst statics are process-wide, so the table's creator runs in a second
// process (this program again, running only the helper test below) and reports through a pipe.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "core/GS.h"
#include "engine/scene/Widgets.h"
#include "lobby/DashboardUI.h"
#include "lobby/PrivateUI.h"
#include "lobby_E2E.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"

namespace {

// Short timers; the start countdown is long so the seating can be looked at before a game runs.
const std::map<std::string, std::string> kTimers{
    {"ROBOT_WAIT", "0.5"}, {"ROUND_TIMER", "60"}, {"TURN_TIME", "5"}};

PrivateUI* chooser(E2EClient& c) {
    engine::Node* n = c.world().find("Dashboard/PrivateUI");
    return n ? n->getComponent<PrivateUI>() : nullptr;
}

bool seatedWith(size_t seats) {
    return PlayUI::Inst && PlayUI::Inst->isShown() && PlayUI::Inst->playersData.size() == seats;
}

TEST(LobbyEndToEnd, AGuestChoosesAStakeAndFourSeatsAndIsSeatedWithRobots) {
    if (auto missing = DevServer::unavailableReason(); !missing.empty()) GTEST_SKIP() << missing;
    DevServer server(kTimers);
    ASSERT_TRUE(server.started()) << server.log();
    E2EClient c(server.address(), "e2e-guest-public");
    ASSERT_TRUE(signInAsGuest(c)) << server.log() << clientLog(c);
    GS& gs = c.gs();
    EXPECT_TRUE(DashboardUI::Inst->isShown());
    EXPECT_EQ(DashboardUI::Inst->_userChip->text(), "10K");
    // The server's stake ladder replaced the built-in one.
    EXPECT_EQ(gs._BetValues, (std::vector<int32_t>{100, 250, 500, 1000, 2500, 5000}));

    ASSERT_TRUE(clickWhenReachable(c, "Dashboard/PlayNowBtn"));
    PrivateUI* ui = chooser(c);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->betSlider->maxValue(), 5);
    // The third stake sits at 40 % of the slider's width, 10 % left of its centre.
    ASSERT_TRUE(c.world().drag(ui->betSlider->node(), {-0.1f * ui->betSlider->node()->size().x, 0}));
    EXPECT_EQ(ui->betValueTxt->text(), "500");
    ASSERT_TRUE(clickWhenReachable(c, "Dashboard/PrivateUI/privateObj/4PlayerBtn"));

    ASSERT_TRUE(c.pumpUntil([] { return seatedWith(4); }, 20)) << server.log();
    EXPECT_EQ(gs.currentState, UIState::Play);
    EXPECT_FALSE(DashboardUI::Inst->isShown());
    EXPECT_FALSE(gs.isPrivate);
    EXPECT_EQ(gs._tableInfo.boot_amount, 500);
    EXPECT_EQ(gs._tableInfo.maxSeat, 4);
    int robots = 0;
    bool localAtBottom = false;
    for (SPlayer* seat : PlayUI::Inst->playersData) {
        robots += seat->_player.isRobo ? 1 : 0;
        if (seat->isLocalUser()) localAtBottom = seat->posSeatIndex == 0;
    }
    EXPECT_EQ(robots, 3);
    EXPECT_TRUE(localAtBottom);
    EXPECT_TRUE(server.logContains("public stake 500 seats 4")) << server.log();
}

TEST(LobbyEndToEnd, APrivateTableIsCreatedByOneClientAndJoinedByAnotherByItsCode) {
    if (auto missing = DevServer::unavailableReason(); !missing.empty()) GTEST_SKIP() << missing;
    DevServer server(kTimers);
    ASSERT_TRUE(server.started()) << server.log();

    HelperProcess creator =
        startHelper("LobbyE2EHelper.DISABLED_CreatesAPrivateTable", "LOBBY_E2E", server.address());
    ASSERT_GT(creator.pid, 0);

    const std::string codeLine = readLine(creator.in, nullptr, 60);
    ASSERT_EQ(codeLine.rfind("CODE ", 0), 0u) << "creator said: " << codeLine << "\n" << server.log();
    const std::string code = codeLine.substr(5);
    EXPECT_EQ(code.size(), 6u);

    {
        E2EClient c(server.address(), "e2e-guest-joiner");
        ASSERT_TRUE(signInAsGuest(c)) << server.log();
        ASSERT_TRUE(clickWhenReachable(c, "Dashboard/PrivateTableBtn"));
        ASSERT_TRUE(clickWhenReachable(c, "Dashboard/PrivateUI/privateMain/joinBtn"));
        ASSERT_TRUE(clickWhenReachable(c, "Dashboard/PrivateUI/joinObj/joinCodeField"));
        c.world().typeText(code);
        c.pump(0.05);
        ASSERT_TRUE(clickWhenReachable(c, "Dashboard/PrivateUI/joinObj/joinTableBtn"));

        ASSERT_TRUE(c.pumpUntil([] { return seatedWith(2); }, 20)) << server.log();
        EXPECT_TRUE(c.gs().isPrivate);
        EXPECT_EQ(PlayUI::Inst->privateTableCode, code);
        EXPECT_EQ(PlayUI::Inst->privateTableTxt->text(), "CODE \n" + code);
        int humans = 0;
        for (SPlayer* seat : PlayUI::Inst->playersData) humans += seat->_player.isRobo ? 0 : 1;
        EXPECT_EQ(humans, 2);

        // The creator saw the joiner sit down at the same table.
        EXPECT_EQ(readLine(creator.in, &c, 20), "JOINED");
        writeLine(creator.out, "done");
    }
    const int status = waitHelper(creator);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "creator status " << status;
}

// Runs only as the creator process of the test above.
TEST(LobbyE2EHelper, DISABLED_CreatesAPrivateTable) {
    const auto [in, out] = helperPipes("LOBBY_E2E");
    if (in < 0) GTEST_SKIP() << "runs only as the creator of the private-table test";
    E2EClient c(ServerAddress::imported("LOBBY_E2E"), "e2e-guest-creator");
    if (!signInAsGuest(c)) {
        writeLine(out, "FAILED sign-in");
        FAIL();
    }
    ASSERT_TRUE(clickWhenReachable(c, "Dashboard/PrivateTableBtn"));
    ASSERT_TRUE(clickWhenReachable(c, "Dashboard/PrivateUI/privateMain/createBtn"));
    ASSERT_TRUE(clickWhenReachable(c, "Dashboard/PrivateUI/privateObj/4PlayerBtn"));
    if (!c.pumpUntil([] { return seatedWith(1) && !PlayUI::Inst->privateTableCode.empty(); }, 20)) {
        writeLine(out, "FAILED no table");
        FAIL();
    }
    EXPECT_TRUE(c.gs().isPrivate);
    writeLine(out, "CODE " + PlayUI::Inst->privateTableCode);
    ASSERT_TRUE(c.pumpUntil([] { return seatedWith(2); }, 40));
    writeLine(out, "JOINED");
    EXPECT_EQ(readLine(in, &c, 40), "done");
}

}  // namespace
