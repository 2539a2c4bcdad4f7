// The pop-up request cards: the three kinds, their answers, the 10 seconds, where they appear,
// several at once, and stale or hostile input.
#include <gtest/gtest.h>

#include <set>

#include "SocialWorld.h"
#include "social/BuddyReqCell.h"
#include "table/PlayUI.h"

namespace {

// The "s" and "_id" values come back in the answer, so a test can check that they were carried
// through.
Json buddyRequest(const std::string& id = "u7") {
    return Json{{"userName", "ravi"}, {"pp", "5"}, {"s", "asked"}, {"_id", id}};
}

// An _ip of 1 makes the card say PRIVATE whatever the game type says; with 0 the game type itself
// is shown in capitals.
Json invitation(int ip, bool withSeat = true) {
    Json j{{"senderUser", "meera"}, {"inviteUser", "asha"}, {"gameType", "normal"}, {"bootAmount", 2500}, {"_ip", ip}};
    // The comma joins both assignments under the if. With a semicolon instead, tableId would be
    // set for invitations without a seat too.
    if (withSeat) j["oppSeat"] = 2, j["tableId"] = "t9";
    return j;
}

// Collects the cards in the order of the screen's children, which the tests use to tell them
// apart. Nodes already destroyed but still listed are skipped, so a card counts as gone at once.
std::vector<BuddyReqCell*> cards(engine::Node* screen) {
    std::vector<BuddyReqCell*> out;
    for (const auto& child : screen->children())
        if (auto* c = child->getComponent<BuddyReqCell>(); c && !child->isDestroyed()) out.push_back(c);
    return out;
}

TEST(RequestCards, BuddyRequestGrowsOnTheDashboardAndIsAnswered) {
    // Each button gets its own world, since answering removes the card.
    for (const char* button : {"acceptBtn", "declineBtn"}) {
        SocialWorld world;
        world.serverSends("addBuddyReq", buddyRequest());
        auto shown = cards(world.dashboard().node());
        ASSERT_EQ(shown.size(), 1u);
        BuddyReqCell* card = shown[0];
        world.advance(0.3);
        EXPECT_FLOAT_EQ(card->node()->localScale().x, 1.0f);
        EXPECT_EQ(card->msgTxt->text(), "ravi send you buddy request!");
        // The name comes from another player, and with rich text off any tags in it stay plain
        // characters.
        EXPECT_FALSE(card->msgTxt->richText());
        ASSERT_TRUE(world.click(card->node()->findChild(button)));
        const int accepted = std::string(button) == "acceptBtn" ? 1 : 0;
        // The whole object is compared, so an extra or missing key fails as well as a wrong value.
        EXPECT_EQ(world.lastPayload("handelBuddyReq"), (Json{{"accepted", accepted}, {"s", "asked"}, {"_id", "u7"}}));
        world.advance(0.35);
        EXPECT_TRUE(cards(world.dashboard().node()).empty());
    }
}

TEST(RequestCards, InvitationShowsTheTableAndAnswersWithWhatItCarried) {
    struct Case {
        Json data;
        const char* gameType;
        Json answer;
    };
    // The first invitation says "normal" but has _ip 1, so it reads PRIVATE, and its seat and
    // table return in the answer. The second carries neither, and its answer must leave the keys
    // out instead of sending nulls.
    const Case cases[] = {
        {invitation(1), "PRIVATE", Json{{"userName", "meera"}, {"oppSeat", 2}, {"tableId", "t9"}}},
        {invitation(0, false), "NORMAL", Json{{"userName", "meera"}}},
    };
    for (const Case& c : cases) {
        SocialWorld world;
        world.serverSends("inviteWatchingModeUser", c.data);
        auto shown = cards(world.dashboard().node());
        ASSERT_EQ(shown.size(), 1u);
        world.advance(0.3);
        // The bet of 2500 is shortened to 2.5K, and only the two headings are coloured.
        EXPECT_EQ(shown[0]->msgTxt->text(), std::string("meera send you playing request\n<color=#FCCA52>Game type: </color>") +
                                                c.gameType + "\n<color=#FCCA52>Bet Amount:</color>2.5K");
        EXPECT_EQ(shown[0]->node()->localPosition().x, shown[0]->targetPos.x);
        ASSERT_TRUE(world.click(shown[0]->node()->findChild("acceptBtn")));
        EXPECT_EQ(world.lastPayload("acceptWatchingModeReq"), c.answer);
    }
}

TEST(RequestCards, PlayRequestAnswersWithTheTable) {
    SocialWorld world;
    // The answer's tbid comes from the client's own table record, as the message itself names no
    // table.
    world.gs()._tableInfo._id = "tbl1";
    world.serverSends("playingReqForWatchUser", Json{{"inviteUser", "kiran"}, {"gameType", "normal"}, {"bootAmount", 100}});
    auto shown = cards(world.dashboard().node());
    ASSERT_EQ(shown.size(), 1u);
    world.advance(0.3);
    // plainText leaves out the colour tags, so only the words are compared.
    EXPECT_EQ(shown[0]->msgTxt->plainText(), "ARE YOU WANT TO JOIN GAME!\nGame type: NORMAL\nBet Amount:100");
    ASSERT_TRUE(world.click(shown[0]->node()->findChild("acceptBtn")));
    EXPECT_EQ(world.lastPayload("acceptWatchingModeReq"), (Json{{"userName", "kiran"}, {"tbid", "tbl1"}}));
}

TEST(RequestCards, UnansweredCardGoesAfterTenSecondsAndDecliningAnInvitationSendsNothing) {
    SocialWorld world;
    // The invitation is sent first, so shown[0] is the invitation and shown[1] the buddy request.
    world.serverSends("inviteWatchingModeUser", invitation(0));
    world.serverSends("addBuddyReq", buddyRequest());
    auto shown = cards(world.dashboard().node());
    ASSERT_EQ(shown.size(), 2u);
    world.advance(0.3);
    ASSERT_TRUE(world.click(shown[0]->node()->findChild("declineBtn")));
    EXPECT_TRUE(world.requests().empty());
    EXPECT_TRUE(world.logContains("Invitation Decline!!"));
    // This makes 9.3 seconds since the cards came: the declined one is gone and the other still
    // has time left.
    world.advance(9.0);
    EXPECT_EQ(cards(world.dashboard().node()).size(), 1u);
    // Now 10.65 seconds in, past the 10 seconds and the short time the card takes to leave.
    world.advance(1.0 + 0.35);
    EXPECT_TRUE(cards(world.dashboard().node()).empty());
    // Running out of time sends no answer either.
    EXPECT_TRUE(world.requests().empty());
}

TEST(RequestCards, DuringAGameTheCardShowsOnTheTable) {
    SocialWorld world;
    // The card's parent follows the current state, so the table has to be open before the request
    // arrives.
    GS::OpenScreenUI("PlayUI");
    ASSERT_EQ(world.gs().currentState, UIState::Play);
    world.serverSends("addBuddyReq", buddyRequest());
    EXPECT_EQ(cards(PlayUI::Inst->node()).size(), 1u);
    EXPECT_TRUE(cards(world.dashboard().node()).empty());
}

TEST(RequestCards, SeveralAtOnceTakeFreeSpotsAndTheRestWaitTheirTurn) {
    SocialWorld world;
    // Four requests with different ids meet three free spots, so u3 has to wait.
    for (int i = 0; i < 4; ++i) world.serverSends("addBuddyReq", buddyRequest("u" + std::to_string(i)));
    auto shown = cards(world.dashboard().node());
    ASSERT_EQ(shown.size(), 3u);
    // A set keeps equal heights once, so three entries mean three different spots.
    std::set<float> heights;
    for (BuddyReqCell* c : shown) heights.insert(c->targetPos.y);
    EXPECT_EQ(heights.size(), 3u) << "no card covers another";
    auto* queue = world.dashboard().node()->getComponent<RequestCardQueue>();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->waiting(), 1u);
    world.advance(0.3);
    // Answering the middle card frees one spot, which the waiting request takes once the card has
    // left.
    ASSERT_TRUE(world.click(shown[1]->node()->findChild("acceptBtn")));
    world.advance(0.35);
    shown = cards(world.dashboard().node());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(queue->waiting(), 0u);
    EXPECT_EQ(shown.back()->_id, "u3");
    // The late card has its own full 10 seconds.
    world.advance(9.8);
    EXPECT_EQ(cards(world.dashboard().node()).size(), 1u);
}

TEST(RequestCards, ARequestFromAKnownBuddyShowsNoCard) {
    SocialWorld world;
    world.gs().buddyIds.insert("u7");
    world.serverSends("addBuddyReq", buddyRequest("u7"));
    EXPECT_TRUE(cards(world.dashboard().node()).empty());
    // A second request from an unknown id shows that the known id was the reason for the silence,
    // and not a card system that had stopped.
    world.serverSends("addBuddyReq", buddyRequest("u8"));
    EXPECT_EQ(cards(world.dashboard().node()).size(), 1u);
}

TEST(RequestCards, MarkupInAPlayersNameIsShownNotObeyed) {
    SocialWorld world;
    Json data = invitation(0);
    // The name tries to add a colour, and the game type tries to close the heading's colour and
    // open its own.
    data["senderUser"] = "<color=#FF0000>boss</color>";
    data["gameType"] = "</color><color=#00FF00>x";
    world.serverSends("inviteWatchingModeUser", data);
    auto shown = cards(world.dashboard().node());
    ASSERT_EQ(shown.size(), 1u);
    const std::string plain = shown[0]->msgTxt->plainText();
    // The searches leave out the opening bracket and look for the rest of the tag as visible text.
    // The second is in capitals because the game type is.
    EXPECT_NE(plain.find("color=#FF0000>boss"), std::string::npos) << plain;
    EXPECT_NE(plain.find("COLOR=#00FF00>X"), std::string::npos) << plain;
    // Counts the pieces of text that hold the card's own headings: both must still be there, one
    // for each.
    int colouredRuns = 0;
    for (const auto& span : shown[0]->msgTxt->spans())
        if (span.text.find("Game type") != std::string::npos || span.text.find("Bet Amount") != std::string::npos)
            ++colouredRuns;
    EXPECT_EQ(colouredRuns, 2);
}

TEST(RequestCards, MissingKeysAndAnUnknownKindChangeNothingElse) {
    SocialWorld world;
    // An empty object and an array in place of an object must both still give a card, with empty
    // text for the missing name.
    world.serverSends("inviteWatchingModeUser", Json::object());
    world.serverSends("addBuddyReq", Json::array());
    auto shown = cards(world.dashboard().node());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1]->msgTxt->text(), " send you buddy request!");
    world.advance(0.3);
    ASSERT_TRUE(world.click(shown[0]->node()->findChild("acceptBtn")));
    // The answer is still sent, with an empty name and without seat or table keys.
    EXPECT_EQ(world.lastPayload("acceptWatchingModeReq"), (Json{{"userName", ""}}));
}

}  // namespace
