// Push messages: the stream's events, and what the game does with a message.
#include <gtest/gtest.h>

#include "media/FirebaseManager.h"
#include "media/PushClient.h"
#include "support/ClientWorld.h"

namespace {

TEST(PushStream, EventsSplitIntoMessagesAndTokensAndBadOnesAreIgnored) {
    engine::log();  // the log lines below go to the process log
    PushClient client;
    // Ten bytes over the limit before the JSON around it is counted, so this event must be
    // discarded without upsetting those after it.
    const std::string huge(PushClient::kMaxEventBytes + 10, 'x');
    // In order: a comment line, a message, a token with CRLF line ends, an event of unknown type,
    // an oversized one, one whose data does not parse, and a message spread over two data lines.
    // Those two lines form valid JSON only when joined. Three of these give items.
    const std::string stream =
        ": open\n\n"
        "event: message\ndata: {\"kind\":\"buddyRequest\",\"data\":{\"_id\":\"u2\"}}\n\n"
        "event: token\r\ndata: {\"token\":\"t2\"}\r\n\r\n"
        "event: weather\ndata: {\"kind\":\"x\"}\n\n"
        "event: message\ndata: {\"body\":\"" + huge + "\"}\n\n"
        "data: not json\n\n"
        "event: message\ndata: {\"kind\":\"timerBonus\",\n"
        "data: \"data\":{}}\n\n";
    // Delivered in small pieces, as a network would.
    for (std::size_t at = 0; at < stream.size(); at += 7) client.feed(stream.data() + at, std::min<std::size_t>(7, stream.size() - at));
    auto items = client.take();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, PushClient::Item::Kind::Message);
    EXPECT_EQ(items[0].data["data"]["_id"], "u2");
    EXPECT_EQ(items[1].kind, PushClient::Item::Kind::Token);
    EXPECT_EQ(items[1].data["token"], "t2");
    // The last event arrives after all the bad ones, so finding it shows that the parser recovered
    // from each.
    EXPECT_EQ(items[2].data["kind"], "timerBonus");
    // take hands the items over and leaves the client with none.
    EXPECT_TRUE(client.take().empty());
    // These values fit a pause that doubles from 1 second and stops at 30: the third is 1, 2, 4,
    // and the twentieth would be far beyond the limit.
    EXPECT_EQ(PushClient::pauseAfter(1), 1);
    EXPECT_EQ(PushClient::pauseAfter(3), 4);
    EXPECT_EQ(PushClient::pauseAfter(20), 30);
}

TEST(PushMessages, WithoutANotificationServiceTheyWaitForTheGameWhichThenHandlesThem) {
    ClientWorld world;
    world.frames(2);
    FirebaseManager& firebase = *FirebaseManager::Inst;
    std::vector<Json> opened;
    firebase.openBuddyRequest = [&](const Json& data) { opened.push_back(data); };
    // The token goes with the next login request.
    firebase.OnTokenReceived("tok-1");
    EXPECT_EQ(world.gs().firebaseTokenId, "tok-1");

    world.engine().input().applicationFocus(false);
    // Lets the loss of focus take effect before the messages arrive.
    world.frame();
    const Json message{{"kind", "buddyRequest"}, {"title", "Buddy request"}, {"body", "Asha wants to be your buddy"},
                       {"data", {{"_id", "u2"}}}};
    firebase.OnMessageReceived(message);
    // An unknown kind is logged with its data but not kept, which is why one message waits below
    // and not two.
    firebase.OnMessageReceived(Json{{"kind", "lottery"}, {"data", {{"a", "b"}}}});
    EXPECT_TRUE(world.logContains("push: a: b"));
    EXPECT_TRUE(world.logContains("unknown kind \"lottery\""));
    // The client's tests run with no notification service: the message is kept.
    EXPECT_EQ(firebase.waitingMessages(), 1u);
    EXPECT_TRUE(opened.empty());

    world.engine().input().applicationFocus(true);
    world.frames(2);
    EXPECT_EQ(firebase.waitingMessages(), 0u);
    ASSERT_EQ(opened.size(), 1u);
    // The handler gets the inner "data" object, not the whole message.
    EXPECT_EQ(opened[0]["_id"], "u2");
    ASSERT_FALSE(world.phone().toasts.empty());
    EXPECT_EQ(world.phone().toasts.back().text, "Asha wants to be your buddy");
}

}  // namespace

#include <cstdlib>

#include "media/DesktopNotifier.h"

namespace {

TEST(DesktopNotifications, NoServiceOnTheBusMeansNotShown) {
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    // A socket path that does not exist makes the connection fail even on a machine with a running
    // desktop.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    {
        DesktopNotifier notifier("cardgame-test");
        EXPECT_FALSE(notifier.show("Buddy request", "Asha <b>wants</b> you", Json::object()));
    }
    // A variable that was not set is removed again, not left behind as an empty one.
    if (old) setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1); else unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
