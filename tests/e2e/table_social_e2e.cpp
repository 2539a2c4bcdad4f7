// The table's social side against the local server, with three real clients in three processes:
// two at one private table chat both ways and one gives a gift to all; a third is invited, watches,
// asks to play and is seated.
//
// Decision: the clients' Inst statics are process-wide, so the guest and the watcher run as this
// program again (the helper test below, one role each) and talk to the host through pipes.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "core/GS.h"
#include "engine/scene/Widgets.h"
#include "lobby_E2E.h"
#include "social/BuddyReqCell.h"
#include "social/ChatUI.h"
#include "social/GiftScreen.h"
#include "social/InviteUI.h"
#include "social/WatchingModeUI.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"

namespace {

const std::map<std::string, std::string> kTimers{{"ROBOT_WAIT", "0.5"}, {"ROUND_TIMER", "60"}, {"TURN_TIME", "5"}};
const std::string kHindi = "नमस्ते दोस्तों";
const std::string kPanjabi = "ਸਤ ਸ੍ਰੀ ਅਕਾਲ";
const char* const kHelper = "TableSocialE2EHelper.DISABLED_PlaysARole";

// ---- one client ----

bool tap(E2EClient& c, engine::Node* n) {
    return n && c.pumpUntil([&] { return static_cast<bool>(c.world().click(n)); }, 5);
}

bool tap(E2EClient& c, const std::string& name) {
    return c.pumpUntil([&] { return static_cast<bool>(c.world().click(name)); }, 5);
}

// A new player's first table greets him; the greeting goes before anything else is pressed.
void dismissWelcome(E2EClient& c) {
    c.pump(0.8);
    engine::Node* popup = c.world().find("WelcomePopup");
    if (popup && !popup->isDestroyed()) {
        tap(c, popup->findDescendant("closeBtn"));
        c.pump(0.7);
    }
}

bool seated(size_t seats) {
    return PlayUI::Inst && PlayUI::Inst->isShown() && PlayUI::Inst->playersData.size() == seats &&
           PlayUI::Inst->hasLocalSeat();
}

SPlayer* otherSeat() {
    for (SPlayer* s : PlayUI::Inst->playersData)
        if (!s->isLocalUser()) return s;
    return nullptr;
}

// A bubble showing this text above that seat.
bool bubbleAbove(E2EClient& c, SPlayer* seat, const std::string& text) {
    for (engine::Node* n : c.world().findAll("CloudChat")) {
        auto* cell = n->getComponent<ChatCell>();
        const int v = cell->shownVariant();
        if (v >= 0 && cell->cellArr[static_cast<size_t>(v)].cellTxt->text() == text &&
            std::abs(n->worldPosition().y - seat->node()->worldPosition().y - 110) < 1)
            return true;
    }
    return false;
}

bool listed(const std::string& text) {
    if (!ChatUI::Inst) return false;
    for (ChatCell* row : ChatUI::Inst->rows())
        for (const CHATOBJ& o : row->cellArr)
            if (o.obj->activeSelf() && o.cellTxt->text() == text) return true;
    return false;
}

// Types a message into the chat and sends it, through the screen's own buttons.
::testing::AssertionResult say(E2EClient& c, const std::string& text) {
    ChatUI& chat = *ChatUI::Inst;
    if (!chat.isOpen()) {
        if (!tap(c, "chatBtn")) return ::testing::AssertionFailure() << "no chat button";
        if (!c.pumpUntil([&] { return chat.isOpen(); }, 10)) return ::testing::AssertionFailure() << "chat did not open";
        c.pump(0.6);
    }
    if (!tap(c, chat.chatInputField->node())) return ::testing::AssertionFailure() << "no chat field";
    c.world().typeText(text);
    if (!tap(c, chat.panelRect->findChild("sendBtn"))) return ::testing::AssertionFailure() << "no send button";
    return ::testing::AssertionSuccess();
}

engine::Node* requestCard(E2EClient& c, int kind) {
    for (engine::Node* n : c.world().findAll("BuddyReqCell" + std::to_string(kind)))
        if (!n->isDestroyed()) return n;
    return nullptr;
}

bool giftShownOnEverySeat(int gift) {
    const engine::SpriteRef picture = GS::Inst->GiftVoList.at(static_cast<size_t>(gift)).ImgSprite;
    for (SPlayer* s : PlayUI::Inst->playersData)
        if (!s->GiftImage->node()->activeSelf() || s->GiftImage->sprite() != picture) return false;
    return true;
}

TEST(TableSocialEndToEnd, ChatGiftsAndAWatcherWhoAsksToPlay) {
    if (auto missing = DevServer::unavailableReason(); !missing.empty()) GTEST_SKIP() << missing;
    DevServer server(kTimers);
    ASSERT_TRUE(server.started()) << server.log();
    HelperProcess guest = startHelper(kHelper, "SOCIAL_E2E", server.address(), {{"SOCIAL_E2E_ROLE", "guest"}});
    HelperProcess watcher = startHelper(kHelper, "SOCIAL_E2E", server.address(), {{"SOCIAL_E2E_ROLE", "watcher"}});
    ASSERT_GT(guest.pid, 0);
    ASSERT_GT(watcher.pid, 0);
    {
        E2EClient c(server.address(), "e2e-social-host");
        ASSERT_TRUE(signInAsGuest(c)) << server.log();
        GS& gs = c.gs();

        // The watcher becomes the host's buddy: the host asks, the watcher accepts.
        const std::string watcherLine = readLine(watcher.in, &c, 60);
        ASSERT_EQ(watcherLine.rfind("ID ", 0), 0u) << watcherLine << server.log();
        const std::string watcherId = watcherLine.substr(3, watcherLine.find(' ', 3) - 3);
        const std::string watcherName = watcherLine.substr(watcherLine.find(' ', 3) + 1);
        gs.SocketHandler_OnSocketEmit("addBuddy", Json{{"BuId", watcherId}});
        c.pump(0.3);
        writeLine(watcher.out, "BUDDY " + gs._myDetail._id);
        ASSERT_EQ(readLine(watcher.in, &c, 30), "FRIENDS") << server.log();

        // A private table; the guest joins it by its code.
        gs.SocketHandler_OnSocketEmit("createPrivateTable", Json{{"bv", 100}, {"ms", 4}});
        ASSERT_TRUE(c.pumpUntil([] { return seated(1) && !PlayUI::Inst->privateTableCode.empty(); }, 20));
        dismissWelcome(c);
        writeLine(guest.out, "CODE " + PlayUI::Inst->privateTableCode);
        ASSERT_TRUE(c.pumpUntil([] { return seated(2); }, 30)) << server.log();
        ASSERT_EQ(readLine(guest.in, &c, 30), "SEATED");

        // Chat both ways: the host's Hindi, the guest's Panjabi, each in the list and in a bubble.
        SPlayer* guestSeat = otherSeat();
        ASSERT_TRUE(say(c, kHindi));
        ASSERT_TRUE(c.pumpUntil([&] { return bubbleAbove(c, PlayUI::Inst->localSeat(), kHindi); }, 10));
        writeLine(guest.out, "CHAT");
        ASSERT_EQ(readLine(guest.in, &c, 30), "CHATTED") << server.log();
        ASSERT_TRUE(c.pumpUntil([&] { return bubbleAbove(c, guestSeat, kPanjabi); }, 10));
        c.pump(0.5);
        ASSERT_TRUE(c.pumpUntil([] { return listed(kHindi) && listed(kPanjabi); }, 10));
        ChatUI::Inst->CloseUI();
        c.pump(0.6);

        // A gift to all: one receiver besides the giver, 200 chips; every seat shows it, here and there.
        PlayUI::Inst->hooks.openGiftScreen(guestSeat->_player.si);
        c.pump(0.7);
        ASSERT_TRUE(tap(c, GiftScreen::Inst->container->findChild("GiftRend1")));
        ASSERT_TRUE(tap(c, GiftScreen::Inst->popUp->findChild("allBtn")));
        ASSERT_TRUE(c.pumpUntil([] { return giftShownOnEverySeat(1); }, 10)) << server.log();
        writeLine(guest.out, "GIFT");
        ASSERT_EQ(readLine(guest.in, &c, 30), "GIFTED");
        std::smatch held;
        const std::string log = server.log();
        // The giver paid 200 for the one receiver; no chip was made or lost.
        ASSERT_TRUE(std::regex_search(log, held, std::regex(R"(price (\d+) chips held before (\d+) after (\d+))"))) << log;
        EXPECT_EQ(held[1], "200");
        EXPECT_EQ(held[2], held[3]);

        // The invitation: the buddy list, the watcher selected, one request.
        ASSERT_TRUE(tap(c, "inviteBtn"));
        ASSERT_TRUE(c.pumpUntil([] { return InviteUI::Inst && !InviteUI::Inst->inviteList.empty(); }, 10));
        c.pump(0.3);
        InviteCell* row = InviteUI::Inst->inviteList.front();
        EXPECT_EQ(row->userName, watcherName);
        EXPECT_EQ(row->statusFlag->tint(), (engine::Color{0, 1, 0, 1}));
        ASSERT_TRUE(tap(c, row->node()));
        ASSERT_TRUE(tap(c, InviteUI::Inst->panelRect->findChild("submitBtn")));
        ASSERT_EQ(readLine(watcher.in, &c, 30), "WATCHING") << server.log();

        // The watcher's request to play, accepted on its card: he takes the free seat.
        ASSERT_TRUE(c.pumpUntil([&] { return requestCard(c, 2) != nullptr; }, 10)) << server.log();
        c.pump(0.35);
        ASSERT_TRUE(tap(c, requestCard(c, 2)->findChild("acceptBtn")));
        ASSERT_TRUE(c.pumpUntil([] { return seated(3); }, 20)) << server.log();
        ASSERT_EQ(readLine(watcher.in, &c, 30), "SEATED") << server.log();
        writeLine(guest.out, "done");
        writeLine(watcher.out, "done");
        c.pump(0.2);
    }
    const int g = waitHelper(guest), w = waitHelper(watcher);
    EXPECT_TRUE(WIFEXITED(g) && WEXITSTATUS(g) == 0) << "guest status " << g;
    EXPECT_TRUE(WIFEXITED(w) && WEXITSTATUS(w) == 0) << "watcher status " << w;
}

// Runs only as the guest or the watcher of the test above.
TEST(TableSocialE2EHelper, DISABLED_PlaysARole) {
    const char* role = std::getenv("SOCIAL_E2E_ROLE");
    if (!role) GTEST_SKIP() << "runs only as a helper of the table social test";
    const ServerAddress server = ServerAddress::imported("SOCIAL_E2E");
    const auto [in, out] = helperPipes("SOCIAL_E2E");
    E2EClient c(server, std::string("e2e-social-") + role);
    ASSERT_TRUE(signInAsGuest(c));
    GS& gs = c.gs();

    if (std::string(role) == "guest") {
        const std::string code = readLine(in, &c, 60);
        ASSERT_EQ(code.rfind("CODE ", 0), 0u) << code;
        gs.SocketHandler_OnSocketEmit("joinPrivateTable", Json{{"code", code.substr(5)}});
        ASSERT_TRUE(c.pumpUntil([] { return seated(2); }, 20));
        dismissWelcome(c);
        writeLine(out, "SEATED");
        SPlayer* host = otherSeat();

        ASSERT_EQ(readLine(in, &c, 60), "CHAT");
        ASSERT_TRUE(c.pumpUntil([&] { return bubbleAbove(c, host, kHindi); }, 10));
        // The history holds the host's message: the chat opens with it listed.
        ASSERT_TRUE(say(c, kPanjabi));
        ASSERT_TRUE(c.pumpUntil([&] { return bubbleAbove(c, PlayUI::Inst->localSeat(), kPanjabi); }, 10));
        ASSERT_TRUE(c.pumpUntil([] { return listed(kHindi) && listed(kPanjabi); }, 10));
        writeLine(out, "CHATTED");

        ASSERT_EQ(readLine(in, &c, 60), "GIFT");
        ASSERT_TRUE(c.pumpUntil([] { return giftShownOnEverySeat(1); }, 10));
        writeLine(out, "GIFTED");
    } else {
        writeLine(out, "ID " + gs._myDetail._id + " " + gs._myDetail.username);
        const std::string buddy = readLine(in, &c, 60);
        ASSERT_EQ(buddy.rfind("BUDDY ", 0), 0u) << buddy;
        gs.SocketHandler_OnSocketEmit("handelBuddyReq", Json{{"accepted", 1}, {"s", "asked"}, {"_id", buddy.substr(6)}});
        c.pump(0.3);
        writeLine(out, "FRIENDS");

        // The invitation's card on the dashboard; accepting it shows the table to watch.
        ASSERT_TRUE(c.pumpUntil([&] { return requestCard(c, 1) != nullptr; }, 60));
        c.pump(0.35);
        ASSERT_TRUE(tap(c, requestCard(c, 1)->findChild("acceptBtn")));
        ASSERT_TRUE(c.pumpUntil([] { return WatchingModeUI::isSpectator() && PlayUI::Inst->playersData.size() == 2; }, 20));
        dismissWelcome(c);
        EXPECT_TRUE(PlayUI::Inst->UserCards.empty());
        ASSERT_TRUE(tap(c, "askToPlayBtn"));
        c.pump(0.2);
        writeLine(out, "WATCHING");
        ASSERT_TRUE(c.pumpUntil([] { return seated(3); }, 30));
        writeLine(out, "SEATED");
    }
    EXPECT_EQ(readLine(in, &c, 60), "done");
}

}  // namespace
