// The social side against the local server: two clients become buddies (request, card, accept),
// see each other online, a win of one reaches the other's leaderboard and dashboard, and once one
// has gone the other sees it offline.
//
// Decision: the clients' Inst statics are process-wide, so the second client runs in a second
// process (this program again, running only the helper test below) and talks through two pipes.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "core/GS.h"
#include "engine/scene/Widgets.h"
#include "lobby/DashboardUI.h"
#include "lobby_E2E.h"
#include "social/BuddiesUI.h"
#include "social/BuddyReqCell.h"
#include "social/LeaderboardUI.h"
#include "social/WinnerNotification.h"
#include "table/PlayUI.h"

namespace {

// Games that play themselves quickly: the server plays a turn that runs out, robots at once.
const std::map<std::string, std::string> kTimers{
    {"ROBOT_WAIT", "0.2"},    {"ROBOT_PLAY", "0.02"},   {"ROUND_TIMER", "0.3"}, {"BOOT_TO_DEAL", "0.1"},
    {"DEAL_TO_TURN", "0.1"},  {"HAND_RESOLVE", "0.02"}, {"TURN_TIME", "0.3"},   {"NRT", "0.5"},
    {"WINNER_NOTIFICATION_CHIPS", "1"}};

// The message on the winner card now on the dashboard, or "".
std::string winnerCard() {
    if (!DashboardUI::Inst) return "";
    for (const auto& child : DashboardUI::Inst->notificationParent->children())
        if (auto* c = child->getComponent<NotificationCell>(); c && !child->isDestroyed()) return c->msgTxt->text();
    return "";
}

const buddiesDetail* onlyRow() {
    return BuddiesUI::Inst && BuddiesUI::Inst->rows().size() == 1 ? &BuddiesUI::Inst->rows()[0] : nullptr;
}

TEST(SocialEndToEnd, TwoClientsBecomeBuddiesAndFollowEachOther) {
    if (auto missing = DevServer::unavailableReason(); !missing.empty()) GTEST_SKIP() << missing;
    DevServer server(kTimers);
    ASSERT_TRUE(server.started()) << server.log();

    HelperProcess other =
        startHelper("SocialE2EHelper.DISABLED_AsksPlaysAndLeaves", "BUDDIES_E2E", server.address());
    ASSERT_GT(other.pid, 0);

    {
        E2EClient a(server.address(), "e2e-social-a");
        ASSERT_TRUE(signInAsGuest(a)) << server.log() << clientLog(a);
        writeLine(other.out, "ID " + a.gs()._myDetail._id);
        const std::string asked = readLine(other.in, &a, 60);
        ASSERT_EQ(asked.rfind("ASKED ", 0), 0u) << asked << "\n" << server.log();
        const std::string name = asked.substr(6);

        // The request pops up as a card on the dashboard; accepting it makes them buddies.
        ASSERT_TRUE(a.pumpUntil([] { return DashboardUI::Inst->node()->findChild("BuddyReqCell0") != nullptr; }, 10));
        engine::Node* card = DashboardUI::Inst->node()->findChild("BuddyReqCell0");
        EXPECT_EQ(card->getComponent<BuddyReqCell>()->msgTxt->text(), name + " send you buddy request!");
        a.pump(0.4);
        ASSERT_TRUE(clickWhenReachable(a, "Dashboard/BuddyReqCell0/acceptBtn"));
        a.pump(0.5);

        // Online: the other is on the online tab.
        ASSERT_TRUE(clickWhenReachable(a, "Dashboard/buddiesBtn"));
        ASSERT_TRUE(a.pumpUntil([] { return onlyRow() != nullptr; }, 10)) << server.log();
        EXPECT_EQ(onlyRow()->userName, name);
        EXPECT_EQ(onlyRow()->isOnline, 1);
        ASSERT_TRUE(clickWhenReachable(a, "Dashboard/BuddiesUI/closeBtn"));
        ASSERT_TRUE(a.pumpUntil([] { return BuddiesUI::Inst == nullptr; }, 5));

        // The other plays until he wins; the win comes to this dashboard as a card.
        writeLine(other.out, "PLAY");
        ASSERT_TRUE(a.pumpUntil([&] { return winnerCard().rfind(name + " won ", 0) == 0; }, 150)) << server.log();

        // And into the win-to-loss leaderboard.
        ASSERT_TRUE(clickWhenReachable(a, "Dashboard/leaderboardBtn"));
        ASSERT_TRUE(a.pumpUntil([] { return LeaderboardUI::Inst && LeaderboardUI::Inst->entryCount() > 0; }, 10));
        ASSERT_TRUE(clickWhenReachable(a, "Dashboard/LeaderboardUI/winRatioBtn"));
        ASSERT_TRUE(a.pumpUntil([] { return LeaderboardUI::Inst->currentType == "leaderBoardWinRatio"; }, 10));
        engine::Node* first = LeaderboardUI::Inst->list()->itemFor(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->findDescendant("usernameTxt")->getComponent<engine::Label>()->text(), name);
        EXPECT_EQ(first->findDescendant("wonGameTxt")->getComponent<engine::Label>()->text().rfind("game won: ", 0), 0u);
        ASSERT_TRUE(clickWhenReachable(a, "Dashboard/LeaderboardUI/closeBtn"));
        ASSERT_TRUE(a.pumpUntil([] { return LeaderboardUI::Inst == nullptr; }, 5));

        // The other leaves: offline on the online tab, still a buddy on the all tab.
        writeLine(other.out, "LEAVE");
        EXPECT_EQ(readLine(other.in, &a, 30), "LEFT");
        const int status = waitHelper(other, &a);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other's status " << status;
        a.pump(0.5);
        ASSERT_TRUE(clickWhenReachable(a, "Dashboard/buddiesBtn"));
        ASSERT_TRUE(a.pumpUntil([] { return BuddiesUI::Inst != nullptr; }, 10));
        EXPECT_TRUE(BuddiesUI::Inst->rows().empty());
        ASSERT_TRUE(clickWhenReachable(a, "Dashboard/BuddiesUI/allfriendBtn"));
        ASSERT_TRUE(a.pumpUntil([] { return onlyRow() != nullptr; }, 10));
        EXPECT_EQ(onlyRow()->isOnline, 0);
    }
    waitHelper(other);  // when the test stopped early
}

// Runs only as the second client of the test above.
TEST(SocialE2EHelper, DISABLED_AsksPlaysAndLeaves) {
    const auto [in, out] = helperPipes("BUDDIES_E2E");
    if (in < 0) GTEST_SKIP() << "runs only as the second client of the social test";
    {
        E2EClient b(ServerAddress::imported("BUDDIES_E2E"), "e2e-social-b");
        ASSERT_TRUE(signInAsGuest(b));
        const std::string id = readLine(in, &b, 60);
        ASSERT_EQ(id.rfind("ID ", 0), 0u);
        // What the other player's profile sends for "add buddy".
        b.gs().SocketHandler_OnSocketEmit("addBuddy", Json{{"BuId", id.substr(3)}});
        b.pump(0.3);
        writeLine(out, "ASKED " + b.gs()._myDetail.username);
        ASSERT_EQ(readLine(in, &b, 60), "PLAY");
        ASSERT_TRUE(clickWhenReachable(b, "Dashboard/PlayNowBtn"));
        ASSERT_TRUE(clickWhenReachable(b, "Dashboard/PrivateUI/privateObj/4PlayerBtn"));
        // Games follow one another by themselves; this client only watches.
        EXPECT_EQ(readLine(in, &b, 170), "LEAVE");
    }
    writeLine(out, "LEFT");
}

}  // namespace
