// Winner notifications: the server's times, the age text, and the dashboard's queue of cards.
#include <gtest/gtest.h>

#include <ctime>

#include "SocialWorld.h"
#include "social/WinnerNotification.h"

namespace {

using namespace std::chrono;

// Writes the time in UTC, as parseServerTime reads it. Local time would shift each age by the
// machine's offset from UTC.
std::string timeText(WallTime t) {
    const std::time_t c = system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&c, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

// The time is counted back from now, so a negative ago gives a time in the future.
Json note(const std::string& message, seconds ago = seconds(30)) {
    return Json{{"pp", "4"}, {"message", message}, {"time", timeText(system_clock::now() - ago)}};
}

TEST(WinnerNotificationTime, ServerTimesAreReadAtTheirPlaces) {
    const auto t = parseServerTime("2024-05-01T10:20:30");
    ASSERT_TRUE(t.has_value());
    // Midnight UTC on that day is 1714521600, and 10:20:30 adds 37230 seconds. A parser using
    // local time would miss this on a machine outside UTC.
    EXPECT_EQ(system_clock::to_time_t(*t), 1714558830);
    EXPECT_TRUE(parseServerTime("2024-05-01T10:20:30.123Z").has_value());
    // Besides text that is too short or has a letter in the year, this covers values of the right
    // shape that don't exist: month 13, 30 February and hour 25.
    for (const char* bad : {"", "2024-05-01", "2024-13-01T10:20:30", "2024-02-30T10:20:30", "20x4-05-01T10:20:30",
                            "2024-05-01T25:00:00"})
        EXPECT_FALSE(parseServerTime(bad).has_value()) << bad;
    const WallTime now = system_clock::now();
    // An unreadable time falls back to the moment passed in, so the note counts as new and is not
    // thrown away.
    EXPECT_EQ(NotificationDetail::from(Json{{"time", "soon"}}, now).time, now);
    EXPECT_EQ(NotificationDetail::from(Json::object(), now).message, "empty");
}

TEST(WinnerNotificationTime, AgeTextCountsHoursMinutesAndSeconds) {
    const WallTime now = system_clock::now();
    struct Case {
        seconds ago;
        GameLanguage language;
        const char* text;
    };
    // Parts that are zero are left out, so 1 hour and 5 seconds has no minutes. "Ago" comes with
    // the seconds, which is why exactly two minutes ends in "Minute " with a space. A time of zero
    // or in the future reads "0 Second Ago".
    for (const Case& c : {Case{hours(1) + seconds(5), GameLanguage::English, "1 Hour 5 Second Ago"},
                          Case{minutes(2), GameLanguage::English, "2 Minute "},
                          Case{seconds(0), GameLanguage::English, "0 Second Ago"},
                          Case{-minutes(5), GameLanguage::English, "0 Second Ago"},
                          Case{hours(23) + minutes(1) + seconds(2), GameLanguage::English, "23 Hour 1 Minute 2 Second Ago"},
                          Case{minutes(2), GameLanguage::Hindi, "2 मिनट "},
                          Case{seconds(7), GameLanguage::Panjabi, "7 ਸਕਿੰਟ ਪਹਿਲਾਂ"}})
        EXPECT_EQ(NotificationCell::AgeText(now - c.ago, now, c.language), c.text);
}

// Reads the card through the scene, as a player would see it, and moves the clock by whole turns.
struct Dashboard {
    SocialWorld world;
    // The message of the card on screen, or "" when there is none.
    std::string shown() {
        engine::Node* parent = world.dashboard().notificationParent;
        for (const auto& child : parent->children())
            if (auto* c = child->getComponent<NotificationCell>(); c && !child->isDestroyed()) return c->msgTxt->text();
        return "";
    }
    // One card's whole turn: 10 seconds, 0.3 to slide away, the 5-second pause.
    void nextTurn() { world.advance(10.0 + 0.3 + 5.0 + 0.05); }
};

TEST(WinnerNotifications, ASingleOneIsShownFirstThenTheListInOrderThenAgain) {
    Dashboard d;
    d.world.serverSends("winnerNotificationList", Json::array({note("one"), note("two"), note("three")}));
    EXPECT_EQ(d.shown(), "one");
    // Arrives while "one" is up. It goes ahead of the waiting "two" and "three" but doesn't
    // replace the card on screen.
    d.world.serverSends("winnerNotification", note("single"));
    EXPECT_EQ(d.shown(), "one") << "one card at a time";
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i) {
        d.nextTurn();
        order.push_back(d.shown());
    }
    // After its turn a note goes to the back and comes round again: "one" returns after "three",
    // and then "single" follows it once more.
    EXPECT_EQ(order, (std::vector<std::string>{"single", "two", "three", "one", "single"}));
}

TEST(WinnerNotifications, TheCardSlidesInWithPictureMessageAndAgeThenGoes) {
    Dashboard d;
    d.world.serverSends("winnerNotification", note("ravi won 5000 chips!", minutes(3) + seconds(4)));
    // The slide takes 0.3 seconds; only then does the card stand at the height of the reference
    // node.
    d.world.advance(0.3);
    engine::Node* card = d.world.dashboard().notificationParent->findChild("NotificationCell");
    ASSERT_NE(card, nullptr);
    auto* cell = card->getComponent<NotificationCell>();
    EXPECT_EQ(card->worldPosition().y, d.world.dashboard().notificationRef->worldPosition().y);
    EXPECT_EQ(cell->timeTxt->text(), "3 Minute 4 Second Ago");
    EXPECT_FALSE(cell->msgTxt->richText());
    EXPECT_EQ(cell->profileImgLoader->reference(), "4");
    EXPECT_TRUE(d.world.dashboard().isNotificationAlive);
    // 10.65 seconds in, the card has slid away and the 5-second pause has not ended, so nothing is
    // on screen.
    d.world.advance(10.35);
    EXPECT_EQ(d.shown(), "");
    EXPECT_FALSE(d.world.dashboard().isNotificationAlive);
}

TEST(WinnerNotifications, OlderThanADayIsDroppedWhenItsTurnComes) {
    Dashboard d;
    // The first note is 25 hours old and the second just under a day, so the two lie on either
    // side of the limit.
    d.world.serverSends("winnerNotificationList",
                        Json::array({note("old", hours(25)), note("recent", hours(23) + minutes(4) + seconds(5))}));
    EXPECT_EQ(d.shown(), "recent");
    // The old note has been removed, and the one on screen still counts as part of the list.
    EXPECT_EQ(d.world.dashboard().notificationList.size(), 1u);
    d.world.advance(0.3);
    EXPECT_EQ(d.world.dashboard().notificationParent->findChild("NotificationCell")->getComponent<NotificationCell>()->timeTxt->text(),
              "23 Hour 4 Minute 5 Second Ago");
}

TEST(WinnerNotifications, AFutureTimeShowsNoAge) {
    Dashboard d;
    // Minus two hours puts the note ahead of the clock; it is shown all the same, with its age
    // held at zero.
    d.world.serverSends("winnerNotification", note("soon", -hours(2)));
    d.world.advance(0.3);
    EXPECT_EQ(d.world.dashboard().notificationParent->findChild("NotificationCell")->getComponent<NotificationCell>()->timeTxt->text(),
              "0 Second Ago");
}

TEST(WinnerNotifications, DuringAGameTheyWaitForTheDashboard) {
    Dashboard d;
    GS::OpenScreenUI("PlayUI");
    d.world.serverSends("winnerNotification", note("later"));
    // The bare 7 is dropped, so "a" and "b" join the waiting "later" and make three.
    d.world.serverSends("winnerNotificationList", Json::array({note("a"), 7, note("b")}));
    EXPECT_EQ(d.shown(), "");
    EXPECT_EQ(d.world.dashboard().notificationList.size(), 3u) << "what is not an object is left out";
    // Coming back to the dashboard starts the queue without a new message. The list's first note
    // is shown ahead of the single one that arrived before it.
    GS::OpenScreenUI("Dashboard");
    EXPECT_EQ(d.shown(), "a");
}

}  // namespace
