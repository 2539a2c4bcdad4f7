// The table chat: history on first open, the list, bubbles above the senders' seats, sending, and
// other players' text shown as plain characters.
#include <gtest/gtest.h>

#include "TableWorld.h"
#include "engine/core/Utf8.h"
#include "engine/scene/Widgets.h"
#include "social/ChatCellDetail.h"
#include "social/ChatUI.h"

namespace {

// Written as bytes so that the text does not depend on how the compiler reads the source. Each
// code point takes three bytes, which would show a cut in the middle of a character.
const std::string kHindi = "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87";  // नमस्ते
const std::string kPanjabi = "\xE0\xA8\xB8\xE0\xA8\xA4 \xE0\xA8\xB8\xE0\xA9\x8D\xE0\xA8\xB0\xE0\xA9\x80";  // ਸਤ ਸ੍ਰੀ

// The default time is in the form that parseServerTime accepts; tests of unreadable times pass
// their own.
Json message(const std::string& id, const std::string& userId, const std::string& msg,
             const std::string& name = "Player1", const std::string& time = "2024-05-01T10:20:30") {
    return Json{{"_id", id}, {"userId", userId}, {"msg", msg}, {"userName", name}, {"time", time}};
}

// Four players are seated: the local player "me" at position 0 and p1 to p3 at positions 1 to 3.
// The chat holds no messages yet.
struct ChatWorld : TableWorld {
    ChatWorld() { serverSends("GT", TableWorld::table(4, seats(4))); }
    ChatUI& chat() { return *ChatUI::Inst; }
    // Looks below the chat's own panel, so a "closeBtn" of another panel is not picked up by
    // mistake.
    engine::Node* panelButton(const std::string& name) { return chat().panelRect->findChild(name); }
    // A bubble that is already destroyed may still be found in the tree, so it is skipped;
    // otherwise the counts after a bubble's time runs out would be too high.
    std::vector<ChatCell*> bubbles() const {
        std::vector<ChatCell*> out;
        for (engine::Node* n : findAll("CloudChat"))
            if (!n->isDestroyed()) out.push_back(n->getComponent<ChatCell>());
        return out;
    }
    // Opens the chat through its button with an empty history and waits out the opening.
    void openEmpty() {
        EXPECT_TRUE(click("chatBtn"));
        // The answer opens the chat, not the press. An empty history leaves the list empty, so the
        // first message sent afterwards is row 0.
        serverSends("chatHistory", Json::array());
        advance(0.6);
    }
};

TEST(Chat, TheFirstPressAsksForTheHistoryWhichOpensTheChatInReverseOrder) {
    ChatWorld world;
    ASSERT_TRUE(world.click("chatBtn"));
    EXPECT_EQ(world.requestsNamed("chatHistory").size(), 1u);
    EXPECT_EQ(world.lastPayload("chatHistory"), (Json{{"lastId", ""}}));
    // Until the history arrives the chat stays closed.
    EXPECT_FALSE(world.chat().isOpen());

    // The server keeps the newest first; the element at index 0 ends up last.
    world.serverSends("chatHistory", Json::array({message("m3", "p1", "third"), message("m2", "p2", "second"),
                                                  message("m1", "p3", "first")}));
    EXPECT_TRUE(world.chat().isOpen());
    ASSERT_EQ(world.chat().chatList.size(), 3u);
    EXPECT_EQ(world.chat().chatList[0]["msg"], "first");
    EXPECT_EQ(world.chat().chatList[2]["msg"], "third");
    auto rows = world.chat().rows();
    ASSERT_EQ(rows.size(), 3u);
    // The rows follow chatList from the top, so the oldest message is read first.
    EXPECT_EQ(rows[0]->cellArr[0].cellTxt->text(), "first");
    // Messages from the history get bubbles as well, not just those that arrive live.
    EXPECT_EQ(world.bubbles().size(), 3u);

    // With messages held, the button opens the chat without asking again.
    world.advance(0.6);
    // The wait before this press matters: the panel ignores its buttons while it is still moving.
    ASSERT_TRUE(world.click(world.panelButton("closeBtn")));
    world.advance(0.6);
    EXPECT_FALSE(world.chat().isOpen());
    ASSERT_TRUE(world.click("chatBtn"));
    // The log was not cleared, so a count still at 1 means that the second press sent nothing.
    EXPECT_EQ(world.requestsNamed("chatHistory").size(), 1u);
    EXPECT_TRUE(world.chat().isOpen());

    // Entering a table empties the list: the next press asks again.
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    EXPECT_TRUE(world.chat().chatList.empty());
    // Gives the panel time to finish opening before CloseUI, and after that time to finish closing
    // before the next press.
    world.advance(0.6);
    world.chat().CloseUI();
    world.advance(0.6);
    ASSERT_TRUE(world.click("chatBtn"));
    EXPECT_EQ(world.requestsNamed("chatHistory").size(), 2u);
}

TEST(Chat, RowsAndBubblesByWhoSentIt) {
    ChatWorld world;
    world.openEmpty();
    // Seat positions: p1 at 1 (variant 0), p2 at 2 (variant 1); own messages are variant 1 in the list.
    const std::string seventy(70, 'x');
    world.serverSends("sendMsg", message("a", "p1", seventy, "Player1"));
    world.serverSends("sendMsg", message("b", "me", kHindi, "Me"));
    world.serverSends("sendMsg", message("c", "p2", kPanjabi, "Player2"));
    auto rows = world.chat().rows();
    ASSERT_EQ(rows.size(), 3u);
    // The expected time text comes from the same class that the row uses, so the test does not fix
    // the time's format.
    const ChatCellDetail first(world.chat().chatList[0]);
    EXPECT_EQ(rows[0]->shownVariant(), 0);
    EXPECT_EQ(rows[0]->cellArr[0].cellNameTxt->text(), first.timeText() + "  Player1");
    // Three lines take 90 of the 128 units, which leaves 38 for the header and the spacing.
    EXPECT_EQ(rows[0]->_cellElement, 128);  // a header and three 30-unit lines for 70 characters
    EXPECT_EQ(rows[1]->shownVariant(), 1);
    EXPECT_EQ(rows[1]->cellArr[1].cellTxt->text(), kHindi);
    // An own message is headed "You" whatever name the server sent; here it sent "Me".
    EXPECT_TRUE(rows[1]->cellArr[1].cellNameTxt->text().ends_with("  You"));
    // In the list everyone else is on variant 0, p2 included. His bubble below uses variant 1,
    // because bubbles go by the seat's position.
    EXPECT_EQ(rows[2]->cellArr[0].cellTxt->text(), kPanjabi);

    auto bubbles = world.bubbles();
    ASSERT_EQ(bubbles.size(), 3u);
    EXPECT_EQ(bubbles[0]->shownVariant(), 0);
    // The bubble takes its height from the text by the same measure as the row: 128 for three
    // lines.
    EXPECT_EQ(bubbles[0]->_rect->size(), (engine::Vec2{300, 128}));
    EXPECT_EQ(bubbles[1]->shownVariant(), 0);  // own seat, position 0
    EXPECT_EQ(bubbles[2]->shownVariant(), 1);
    EXPECT_EQ(bubbles[2]->cellArr[1].cellTxt->text(), kPanjabi);
    // Above the sender's seat.
    EXPECT_GT(bubbles[2]->node()->worldPosition().y, world.seat(2)->node()->worldPosition().y);
    EXPECT_NEAR(bubbles[2]->node()->worldPosition().x, world.seat(2)->node()->worldPosition().x, 0.01);

    // Short messages last 2 seconds, the 70-character one 5.
    world.advance(2.1);
    EXPECT_EQ(world.bubbles().size(), 1u);
    // 4.8 s have passed, just short of the long message's 5; the 0.3 s that follow bring it to
    // 5.1.
    world.advance(2.7);
    EXPECT_EQ(world.bubbles().size(), 1u);
    world.advance(0.3);
    EXPECT_TRUE(world.bubbles().empty());
}

TEST(Chat, AnotherPlayersMarkupShowsAsTheCharactersTyped) {
    ChatWorld world;
    world.openEmpty();
    // Rich text in this engine uses such tags, so if a player's text were parsed, the tag would
    // vanish and the word turn red.
    const std::string red = "<color=#ff0000>red</color>";
    world.serverSends("sendMsg", message("x", "p1", red, "<color=#ff0000>Boss"));
    ChatCell* row = world.chat().rows().at(0);
    // The same checks run on the row in the list and on the bubble, which fill their labels
    // separately.
    for (engine::Label* label : {row->cellArr[0].cellTxt, world.bubbles().at(0)->cellArr[0].cellTxt}) {
        EXPECT_EQ(label->text(), red);
        EXPECT_EQ(label->plainText(), red);  // drawn as written, in one colour
        // A single span means that the text is drawn in one style; a parsed colour tag would not
        // leave the tags in the plain text checked above.
        ASSERT_EQ(label->spans().size(), 1u);
    }
    EXPECT_TRUE(row->cellArr[0].cellNameTxt->plainText().ends_with("  <color=#ff0000>Boss"));
}

TEST(Chat, BrokenOrMissingFieldsAreRepairedOrDefaulted) {
    ChatWorld world;
    world.openEmpty();
    // Two bytes that can never occur in UTF-8, a time that is not a date, and neither an id nor a
    // name.
    world.serverSends("sendMsg", Json{{"userId", "p1"}, {"msg", std::string("bad \xFF\xFE bytes")}, {"time", "yesterday"}});
    world.serverSends("sendMsg", Json{{"userId", "p3"}});
    world.serverSends("sendMsg", Json::array({1, 2}));  // not a message: dropped
    auto rows = world.chat().rows();
    ASSERT_EQ(rows.size(), 2u);
    // Each bad byte becomes one replacement character of three bytes, and the text around them
    // stays.
    EXPECT_EQ(rows[0]->cellArr[0].cellTxt->text(), "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
    // With nothing but a user id, the text falls back to "hello" and the name to "you". The small
    // letter tells it from the "You" of own messages.
    EXPECT_EQ(rows[1]->cellArr[0].cellTxt->text(), "hello");
    EXPECT_TRUE(rows[1]->cellArr[0].cellNameTxt->text().ends_with("  you"));

    const std::time_t before = std::time(nullptr);
    // The record is read again here, so its fallback time is taken after `before`; the 5 s are
    // slack.
    EXPECT_GE(ChatCellDetail(world.chat().chatList[0]).time, before - 5);  // unreadable: now
    // The text is read as UTC, with the fraction and the "Z" left out: midnight of that day is
    // 1714521600, and 10:20:30 adds 37230 seconds.
    EXPECT_EQ(ChatCellDetail::parseServerTime("2024-05-01T10:20:30.123Z"), std::optional<std::time_t>(1714558830));
    // Month and day need two digits; a time in another form gives no value instead of a guess.
    EXPECT_EQ(ChatCellDetail::parseServerTime("2024-5-1T10:20:30"), std::nullopt);
}

TEST(Chat, SendingTypedTextAsOneLine) {
    ChatWorld world;
    world.openEmpty();
    // The field needs the focus first, since typeText goes to whatever holds it.
    ASSERT_TRUE(world.click(world.chat().chatInputField->node()));
    world.typeText("first line\nsecond " + kHindi);
    ASSERT_TRUE(world.click(world.panelButton("sendBtn")));
    // The line break becomes one space, and the three-byte characters arrive whole.
    EXPECT_EQ(world.lastPayload("sendMsg"), (Json{{"msg", "first line second " + kHindi}}));
    EXPECT_EQ(world.chat().chatInputField->text(), "");
    world.advance(0.6);
    // Sending also closes the chat, so the bubbles are not covered.
    EXPECT_FALSE(world.chat().isOpen());
}

TEST(Chat, BlankMessagesAreNotSentAndAHugePasteIsCutAtTheServersLimit) {
    ChatWorld world;
    world.openEmpty();
    for (const std::string& blank : {std::string(), std::string("   "), std::string(" \n\t ")}) {
        world.chat().chatInputField->setText(blank);
        ASSERT_TRUE(world.click(world.panelButton("sendBtn")));
    }
    // A blank message is dropped on the press, and unlike a sent one it leaves the chat open.
    EXPECT_TRUE(world.requestsNamed("sendMsg").empty());
    EXPECT_TRUE(world.chat().isOpen());

    ASSERT_TRUE(world.click(world.chat().chatInputField->node()));
    world.typeText(std::string(100 * 1024, 'z'));
    // The field cuts the 102400 characters as they come in, so the limit already holds before
    // "send" is pressed.
    EXPECT_EQ(world.chat().chatInputField->text().size(), static_cast<size_t>(kChatMessageLimit));
    ASSERT_TRUE(world.click(world.panelButton("sendBtn")));
    // Written as a number on purpose: a changed constant alone would still satisfy the check
    // above, but not this one.
    EXPECT_EQ(world.lastPayload("sendMsg")["msg"].get<std::string>().size(), 200u);
}

TEST(Chat, ButtonsAreIgnoredWhileThePanelMoves) {
    ChatWorld world;
    ASSERT_TRUE(world.click("chatBtn"));
    world.serverSends("chatHistory", Json::array());
    // Without text here, the rule about blank messages would explain the missing request, and the
    // test would not prove that the press was ignored.
    world.chat().chatInputField->setText("too soon");
    world.advance(0.3);
    // Calls the handler directly, so it is the handler's own check that must refuse and not a
    // button that cannot be reached.
    world.chat().OnUIBtnClick("send");
    world.chat().OnUIBtnClick("close");
    EXPECT_TRUE(world.requestsNamed("sendMsg").empty());
    EXPECT_TRUE(world.chat().isOpen());
    world.advance(0.3);
    // 0.6 s after the opening began the panel stands still, and the same call now goes through.
    world.chat().OnUIBtnClick("send");
    EXPECT_EQ(world.requestsNamed("sendMsg").size(), 1u);
    // A second close while closing does nothing.
    world.chat().CloseUI();
    world.advance(0.6);
    EXPECT_FALSE(world.chat().isOpen());
}

TEST(Chat, ASpectatorsMessagePopsAnEmptyBubble) {
    ChatWorld world;
    world.openEmpty();
    world.serverSends("sendMsg", message("w", "watcher", "hi all", "Watcher"));
    ASSERT_EQ(world.bubbles().size(), 1u);
    // -1 means that neither variant is shown: the sender has no seat whose position could choose
    // one.
    EXPECT_EQ(world.bubbles()[0]->shownVariant(), -1);
    // The list does not depend on a seat, so the spectator's text can still be read there.
    EXPECT_EQ(world.chat().rows().size(), 1u);
    world.advance(2.1);
    EXPECT_TRUE(world.bubbles().empty());
}

TEST(Chat, LabelsFollowTheLanguage) {
    ChatWorld world;
    EXPECT_EQ(world.chat().CHATMESSAGES->text(), "CHAT MESSAGES");
    EXPECT_EQ(world.chat().chatInputField->hint(), "Enter text...");
    world.gs().gameLanguage = GameLanguage::Hindi;
    // The texts in _localData change with this call, and the labels already on screen must follow
    // without the chat being opened again.
    world.gs().UpdateLanguage(GameLanguage::Hindi);
    EXPECT_EQ(world.chat().SEND->text(), world.gs()._localData.chat.SEND);
    // Guards the check above, which would also pass if both sides had stayed English.
    EXPECT_NE(world.chat().SEND->text(), "SEND");
}

}  // namespace
