// Invitations at a private table, the request cards of an invitation and of a request to play,
// and watching a table without a seat.
#include <gtest/gtest.h>

#include "TableWorld.h"
#include "core/AlertUI.h"
#include "engine/scene/Widgets.h"
#include "social/BuddyReqCell.h"
#include "social/ChatUI.h"
#include "social/InviteUI.h"
#include "social/WatchingModeUI.h"

namespace {

// Unlike the helper in the buddies tests, the name is given apart from the id, as the search and
// the invitation work on names.
Json buddy(const std::string& id, const std::string& name, int online) {
    return Json{{"_id", id}, {"userName", name}, {"pp", "4"}, {"isOnline", online}};
}

// A private table with two of its four seats taken. The id "tbl-7" and the "_ip" flag set here
// return in the requests that the tests check.
struct InviteWorld : TableWorld {
    InviteWorld() {
        serverSends("GT", TableWorld::table(4, seats(2), Json{{"_id", "tbl-7"}, {"privateTableCode", "123456"}, {"_ip", 1}}));
    }
    // A pointer, because null is a valid state here: the screen exists only between the server's
    // answer and its closing.
    InviteUI* invite() { return InviteUI::Inst; }
    engine::Node* panelButton(const std::string& name) { return invite()->panelRect->findChild(name); }
    // A search hides rows and keeps them in inviteList, so what is visible has to be read from the
    // active nodes.
    std::vector<std::string> shownNames() {
        std::vector<std::string> out;
        for (InviteCell* c : invite()->inviteList)
            if (c->node()->activeSelf()) out.push_back(c->userName);
        return out;
    }
    // The filter runs on the button; setting the text is not enough.
    void search(const std::string& text) {
        invite()->inviteFriendField->setText(text);
        EXPECT_TRUE(click(panelButton("searchBtn")));
    }
    // Lists invitations before requests to play, whatever order they arrived in, so index 0 is the
    // invitation when both are up. Buddy requests, which are BuddyReqCell0, are left out.
    std::vector<BuddyReqCell*> cards() const {
        std::vector<BuddyReqCell*> out;
        for (engine::Node* n : findAll("BuddyReqCell1"))
            if (!n->isDestroyed()) out.push_back(n->getComponent<BuddyReqCell>());
        for (engine::Node* n : findAll("BuddyReqCell2"))
            if (!n->isDestroyed()) out.push_back(n->getComponent<BuddyReqCell>());
        return out;
    }
};

TEST(Invite, TheButtonAsksForBuddiesAndTheAnswerOpensOneScreen) {
    InviteWorld world;
    ASSERT_TRUE(world.click("inviteBtn"));
    EXPECT_EQ(world.lastPayload("buddyListForWatch"), Json::object());
    const Json buddies = Json::array({buddy("b1", "Asha", 1), buddy("b2", "<color=#ff0000>Raj", 0)});
    world.serverSends("buddyListForWatch", buddies);
    // The press only asks; it is the answer that creates the screen.
    ASSERT_NE(world.invite(), nullptr);
    world.serverSends("buddyListForWatch", buddies);  // ignored while the screen is open
    EXPECT_EQ(world.findAll("InviteUI").size(), 1u);
    world.advance(0.3);

    auto& rows = world.invite()->inviteList;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(world.invite()->noBuddyObj->activeSelf());
    // Green marks a buddy who is online and red one who is not; both can be invited.
    EXPECT_EQ(rows[0]->statusFlag->tint(), (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(rows[1]->statusFlag->tint(), (engine::Color{1, 0, 0, 1}));
    // The tag stays visible in the plain text, so a buddy's name cannot colour the row.
    EXPECT_EQ(rows[1]->usernameTxt->plainText(), "<color=#ff0000>Raj");
    EXPECT_EQ(rows[0]->profileImg->reference(), "4");
    EXPECT_FALSE(rows[0]->profileImg->isRobo());

    ASSERT_TRUE(world.click(world.panelButton("closeBtn")));
    // The closing takes time, and one more frame lets the destroyed nodes leave the tree before
    // they are looked for.
    world.advance(0.3);
    world.frame();
    EXPECT_EQ(world.invite(), nullptr);
    EXPECT_TRUE(world.findAll("InviteUI").empty());
}

TEST(Invite, SearchIsCaseSensitiveAndHiddenSelectionsAreStillInvited) {
    InviteWorld world;
    world.serverSends("buddyListForWatch", Json::array({buddy("b1", "Abhi", 1), buddy("b2", "kabir", 1),
                                                        buddy("b3", "Zoya", 0)}));
    world.advance(0.3);
    // A copy of the row pointers. It stays usable through the searches because they hide rows and
    // do not rebuild them.
    auto rows = world.invite()->inviteList;
    ASSERT_TRUE(world.click(rows[2]->node()));  // Zoya
    EXPECT_TRUE(rows[2]->isSelected);
    EXPECT_TRUE(rows[2]->selectObj->activeSelf());
    world.search("ab");
    // "kabir" contains "ab", while "Abhi" has a capital A and drops out.
    EXPECT_EQ(world.shownNames(), (std::vector<std::string>{"kabir"}));
    ASSERT_TRUE(world.click(rows[1]->node()));
    world.search("");
    EXPECT_EQ(world.shownNames().size(), 3u);
    // Leaves just Zoya in view, so kabir is selected but hidden when the invitations go out.
    world.search("oy");
    ASSERT_TRUE(world.click(world.panelButton("submitBtn")));
    // The names follow the list and not the order of the presses: Zoya was chosen first but comes
    // after kabir.
    EXPECT_EQ(world.lastPayload("inviteWatchingModeUser").dump(),
              R"({"gameType":"normal","bootAmount":100.0,"senderUser":"Me","inviteUser":["kabir","Zoya"],"_ip":1,"oppSeat":0,"tableId":"tbl-7"})");
}

TEST(Invite, AnEmptyListShowsItsNoticeAndStillSends) {
    InviteWorld world;
    world.serverSends("buddyListForWatch", Json::array());
    world.advance(0.3);
    EXPECT_TRUE(world.invite()->noBuddyObj->activeSelf());
    EXPECT_EQ(world.invite()->NoFriends->text(), "No friends found");
    ASSERT_TRUE(world.click(world.panelButton("submitBtn")));
    // With nobody selected the key is still sent, as an empty array.
    EXPECT_EQ(world.lastPayload("inviteWatchingModeUser")["inviteUser"], Json::array());
}

TEST(RequestCards, AnInvitationToATableThatClosedEndsInTheServersAlert) {
    InviteWorld world;
    world.serverSends("inviteWatchingModeUser", Json{{"senderUser", "Ravi"}, {"oppSeat", 1}, {"tableId", "gone"}});
    // Lets the card grow to its full size before its button is pressed.
    world.advance(0.31);
    ASSERT_TRUE(world.click(world.cards().at(0)->node()->findChild("acceptBtn")));
    // The refusal arrives after the card was answered, so the alert is the one place where the
    // user learns why nothing happened.
    world.serverRefuses("acceptWatchingModeReq", "That table is no longer open.");
    EXPECT_TRUE(AlertUI::Inst->bgAlert->activeInHierarchy());
    EXPECT_EQ(AlertUI::Inst->Msg->text(), "That table is no longer open.");
    EXPECT_TRUE(world.ui().isShown());  // still at the own table
}

TEST(RequestCards, AnInvitationCardShowsTheTableAndAnswersWithWhatItCarried) {
    InviteWorld world;
    const Json invitation{{"senderUser", "<color=#ff0000>Ravi"}, {"inviteUser", "Me"}, {"oppSeat", 2},
                          {"tableId", "tbl-9"}, {"gameType", "normal"}, {"bootAmount", 2500}, {"_ip", 1}};
    world.serverSends("inviteWatchingModeUser", invitation);
    auto cards = world.cards();
    ASSERT_EQ(cards.size(), 1u);
    world.advance(0.31);
    // Each kind of card has its own resting place on the table, and invitations use index 1.
    EXPECT_EQ(cards[0]->node()->localPosition(), world.ui().buddyReqRef[1]->localPosition());
    // The sender's name is text even inside the card's coloured lines.
    EXPECT_EQ(cards[0]->msgTxt->plainText(),
              "<color=#ff0000>Ravi send you playing request\nGame type: PRIVATE\nBet Amount:2.5K");
    ASSERT_TRUE(world.click(cards[0]->node()->findChild("acceptBtn")));
    // The answer returns the sender's name under "userName", with the markup unchanged, so that it
    // still matches the name the server sent.
    EXPECT_EQ(world.lastPayload("acceptWatchingModeReq").dump(),
              R"({"userName":"<color=#ff0000>Ravi","oppSeat":2,"tableId":"tbl-9"})");
    world.advance(0.31);
    world.frame();
    EXPECT_TRUE(world.cards().empty());

    // Without a seat and a table the answer names the sender only; a public table shows its type.
    world.serverSends("inviteWatchingModeUser", Json{{"senderUser", "Ravi"}, {"gameType", "normal"}});
    cards = world.cards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_TRUE(cards[0]->msgTxt->plainText().find("Game type: NORMAL") != std::string::npos);
    ASSERT_TRUE(world.click(cards[0]->node()->findChild("acceptBtn")));
    // Values that the invitation did not carry are left out and not filled with a 0 or an empty
    // id, which could name a real seat or a wrong table.
    EXPECT_EQ(world.lastPayload("acceptWatchingModeReq"), (Json{{"userName", "Ravi"}}));
}

TEST(RequestCards, UnansweredCardsGoAfterTenSecondsAndADeclineSendsNothing) {
    InviteWorld world;
    // Both cards arrive at the same moment, so the one left alone shows how long an unanswered
    // card lasts.
    world.serverSends("inviteWatchingModeUser", Json{{"senderUser", "A"}});
    world.serverSends("playingReqForWatchUser", Json{{"inviteUser", "Watcher"}, {"gameType", "normal"}, {"bootAmount", 100}});
    ASSERT_EQ(world.cards().size(), 2u);
    world.advance(0.31);
    // The invitation, as cards() lists that kind first.
    ASSERT_TRUE(world.click(world.cards()[0]->node()->findChild("declineBtn")));
    world.advance(0.31);
    world.frame();
    // A decline is only noted in the log; the sender is told nothing.
    EXPECT_TRUE(world.requestsNamed("acceptWatchingModeReq").empty());
    EXPECT_TRUE(world.logContains("Invitation Decline!!"));
    ASSERT_EQ(world.cards().size(), 1u);
    // Brings the time since the arrival to a little over 10.02 s with the card still up; the next
    // step ends past 10.42 s, when it must be gone.
    world.advance(9.4);
    EXPECT_EQ(world.cards().size(), 1u);
    world.advance(0.4);
    world.frame();
    EXPECT_TRUE(world.cards().empty());
}

TEST(RequestCards, ABuddyRequestGrowsInAndAnswersWithItsValues) {
    InviteWorld world;
    world.serverSends("addBuddyReq", Json{{"userName", "<color=#ff0000>Neha"}, {"pp", "5"}, {"s", "asked"}, {"_id", "u9"}});
    auto nodes = world.findAll("BuddyReqCell0");
    ASSERT_EQ(nodes.size(), 1u);
    auto* card = nodes[0]->getComponent<BuddyReqCell>();
    // The card starts at scale zero and reaches full size within 0.31 s.
    EXPECT_EQ(card->node()->localScale(), engine::Vec3::zero());
    world.advance(0.31);
    EXPECT_EQ(card->node()->localScale(), engine::Vec3::one());
    EXPECT_EQ(card->msgTxt->plainText(), "<color=#ff0000>Neha send you buddy request!");
    EXPECT_EQ(card->profileImg->reference(), "5");
    ASSERT_TRUE(world.click(card->node()->findChild("acceptBtn")));
    // "s" and "_id" come back as received, in the same message that the buddies screen sends for
    // its requests.
    EXPECT_EQ(world.lastPayload("handelBuddyReq").dump(), R"({"accepted":1,"s":"asked","_id":"u9"})");
}

TEST(RequestCards, APlayRequestIsAcceptedForThisTable) {
    InviteWorld world;
    world.serverSends("playingReqForWatchUser", Json{{"inviteUser", "Watcher"}, {"gameType", "normal"}, {"bootAmount", 100}});
    auto cards = world.cards();
    ASSERT_EQ(cards.size(), 1u);
    world.advance(0.31);
    // No "_ip" came with the request, so the type reads NORMAL even at this private table. A bet
    // of 100 is written out in full.
    EXPECT_EQ(cards[0]->msgTxt->plainText(), "ARE YOU WANT TO JOIN GAME!\nGame type: NORMAL\nBet Amount:100");
    ASSERT_TRUE(world.click(cards[0]->node()->findChild("acceptBtn")));
    // The request named no table: "tbid" is the id of the table that the user sits at, taken from
    // the "GT" event.
    EXPECT_EQ(world.lastPayload("acceptWatchingModeReq"), (Json{{"userName", "Watcher"}, {"tbid", "tbl-7"}}));
}

TEST(Watching, ASpectatorSeesTheTableWithoutHandOrTurnAndMayAskToPlay) {
    TableWorld world;
    // Five are made so that three remain: the first is dropped here and the last below, which
    // seats p1, p2 and p3 at a table for four.
    std::vector<SeatSetup> seated = world.seats(5);
    seated.erase(seated.begin());  // "me" has no seat
    world.serverSends("GT", TableWorld::table(4, std::vector<SeatSetup>(seated.begin(), seated.end() - 1)));
    world.frame();
    EXPECT_EQ(world.ui().playersData.size(), 3u);
    EXPECT_FALSE(world.ui().hasLocalSeat());
    EXPECT_FALSE(world.ui().inviteBtnObj->activeSelf());
    EXPECT_TRUE(WatchingModeUI::Inst->panel->activeSelf());
    EXPECT_EQ(WatchingModeUI::Inst->askToPlayLbl->text(), "ASK TO PLAY");

    // The first hand is empty, as nobody sits at position 0. The deal must run through without
    // giving the spectator any cards.
    world.serverSends("SDC", TableWorld::deal({{}, TableWorld::hands(4)[1], TableWorld::hands(4)[2], TableWorld::hands(4)[3]}));
    world.advance(3);
    EXPECT_TRUE(world.ui().UserCards.empty());
    // The turn goes to position 1. A spectator has no position to compare it with, so it must not
    // count as his.
    world.serverSends("UTS", Json{{"nt", 1}, {"turnTime", 30}});
    EXPECT_FALSE(world.ui().isMyTurn);

    ASSERT_TRUE(world.click("askToPlayBtn"));
    EXPECT_EQ(world.lastPayload("playingReqForWatchUser"), Json::object());
    world.serverSends("playReqSent", Json::object(), Json{{"message", "Request sent"}});

    // Seated: the notice goes.
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    world.frame();
    EXPECT_FALSE(WatchingModeUI::Inst->panel->activeSelf());
}

}  // namespace
