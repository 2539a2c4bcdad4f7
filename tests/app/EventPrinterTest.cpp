// The event lines: what a person reads in the terminal and scripts match on. Each server event
// goes through the whole client first (ClientWorld), then the printer describes it.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/EventPrinter.h"
#include "support/ClientWorld.h"

namespace {

// A client world with a printer attached, whose lines are collected for the checks. The printer's
// callback writes into lines, so lines is declared first: it is built before the printer and
// destroyed after it.
struct PrinterWorld : ClientWorld {
    std::vector<std::string> lines;
    EventPrinter printer{client(), [this](const std::string& l) { lines.push_back(l); }};

    // Matches a whole line exactly, so an extra or missing field fails the check; the position
    // among the lines does not matter.
    bool printed(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // Joins the collected lines for the failure messages.
    std::string all() const {
        std::string s;
        for (auto& l : lines) s += l + "\n";
        return s;
    }
    // The id "u-1" is what later marks seat 2 as the local player's in seatAtTwo.
    void signIn() {
        serverSends("GAME_LOGIN", Json{{"_id", "u-1"}, {"userName", "Guest one"}, {"chips", 5000}, {"ult", "guest"}},
                    Json{{"token", "t-1"}});
    }
    void seatAtTwo() {
        Json pi = Json::array();
        pi.push_back(Json{{"_id", "r-0"}, {"si", 0}, {"name", "Aarav"}, {"chips", 100000}, {"isRobot", true}});
        pi.push_back(Json{{"_id", "r-1"}, {"si", 1}, {"name", "Neha"}, {"chips", 100000}, {"isRobot", true}});
        pi.push_back(Json{{"_id", "u-1"}, {"si", 2}, {"name", "Guest one"}, {"chips", 5000}});
        // An entry without a seat index must not count as a player: four entries are sent, and the
        // test expects players=3.
        pi.push_back(Json{{"name", "no seat index"}});
        serverSends("GT", Json{{"_id", "tb-9"}, {"tblBootedAmount", 100}, {"ms", 4}, {"pi", pi}});
    }
};

TEST(EventPrinter, AGameReadsAsOneLinePerEvent) {
    PrinterWorld w;
    w.signIn();
    EXPECT_TRUE(w.printed("signed in id=u-1 name=\"Guest one\" chips=5000 session=guest")) << w.all();
    w.seatAtTwo();
    EXPECT_TRUE(w.printed("seated table=tb-9 seat=2 seats=4 stake=100 players=3")) << w.all();
    EXPECT_EQ(w.printer.mySeat(), 2);

    w.serverSends("JT", Json{{"_id", "r-3"}, {"si", 3}, {"name", "Arjun"}, {"chips", 100000}});
    w.serverSends("RTS", Json{{"rts", 5}, {"qid", "q1"}});
    w.serverSends("CBV", Json{{"qid", "q1"}, {"cd", 1}, {"bv", 100}, {"s", Json::array({0, 1, 2, 3})}});
    Json deal = Json::array();
    // Every seat gets three cards, and the expected line gives that hand size, not the twelve
    // cards dealt in total.
    for (int si = 0; si < 4; ++si) deal.push_back(Json{{"si", si}, {"cards", Json::array({"k-2", "k-3", "l-4"})}});
    w.serverSends("SDC", Json{{"s", deal}});
    // One turn for the local seat and one for another, to see both values of "mine".
    w.serverSends("UTS", Json{{"nt", 2}, {"turnTime", 30}});
    w.serverSends("UTS", Json{{"nt", 3}, {"turnTime", 30}});
    w.serverSends("throwCard", Json{{"si", 3}, {"card", "l-9"}});
    w.serverSends("handWon", Json{{"si", 3}, {"cards", Json::array({"l-9", "l-4"})}});
    w.serverSends("setCards", Json{{"si", 2}, {"cards", Json::array({"k-2", "k-3", "c-5"})}});
    // The local seat 2 is the loser, so the line must say me=lost; chips=4900 comes from the
    // player's own entry in "pi".
    w.serverSends("userWinner", Json{{"winners", Json::array({3, 0, 1})}, {"loser", 2},
                                     {"pi", Json::array({Json{{"_id", "u-1"}, {"si", 2}, {"chips", 4900}}})}});

    for (const char* expected : {"joined seat=3 name=Arjun mine=no", "countdown seconds=5",
                                 "boot stake=100 seats=0,1,2,3 dealer=1", "deal cards=3", "turn seat=2 mine=yes",
                                 "turn seat=3 mine=no", "throw seat=3 card=l-9 mine=no", "closed hand seat=3 cards=2",
                                 "pickup seat=2 cards=3 mine=yes", "result winners=3,0,1 loser=2 me=lost chips=4900"})
        EXPECT_TRUE(w.printed(expected)) << "missing: " << expected << "\n" << w.all();
}

TEST(EventPrinter, WinnerAndLeavingTheTable) {
    PrinterWorld w;
    w.signIn();
    w.seatAtTwo();
    // Winners arrive as a string and as a number, and both must print as plain digits. Seat 2 is
    // among them, hence me=won; without "pi" the line has no chips field.
    w.serverSends("userWinner", Json{{"winners", Json::array({"2", 0})}, {"loser", 1}});
    EXPECT_TRUE(w.printed("result winners=2,0 loser=1 me=won")) << w.all();
    // The robot mark comes as "isComputer" with the number 1 here, while the seats were sent with
    // "isRobot" set to true.
    w.serverSends("leaveTable", Json{{"uid", "r-1"}, {"si", 1}, {"chips", 0}, {"isComputer", 1}});
    EXPECT_TRUE(w.printed("left seat=1 mine=no robot=yes")) << w.all();
    w.serverSends("leaveTable", Json{{"uid", "u-1"}, {"si", 2}, {"chips", 4800}}, Json{{"message", "You left the table."}});
    EXPECT_TRUE(w.printed("left seat=2 mine=yes")) << w.all();
    // Our own leaving clears the seat; -1 means not seated.
    EXPECT_EQ(w.printer.mySeat(), -1);
}

TEST(EventPrinter, RefusalsAlertsAndTheNetworkIndicator) {
    PrinterWorld w;
    w.signIn();
    w.serverRefuses("joinPrivateTable", "Invalid table code");
    // Lets some frames run, so the alert has time to open and a repeated line would show up in the
    // count below.
    w.advance(0.5);
    EXPECT_TRUE(w.printed("refused event=joinPrivateTable message=\"Invalid table code\"")) << w.all();
    EXPECT_TRUE(w.printed("alert text=\"Invalid table code\"")) << w.all();
    // The same alert left open is not printed again every frame.
    EXPECT_EQ(std::count(w.lines.begin(), w.lines.end(), "alert text=\"Invalid table code\""), 1);

    // The connection goes down, and the indicator's appearance must give one readable line.
    w.drop();
    w.advance(0.5);
    EXPECT_TRUE(w.printed("reconnecting")) << w.all();
    w.advance(3.5);
    // The server side takes the new connection; the line "connected" is checked only after a fresh
    // sign-in.
    w.accept();
    w.advance(0.5);
    // Back and signed in again: the indicator goes.
    w.signIn();
    w.advance(0.5);
    EXPECT_TRUE(w.printed("connected")) << w.all();

    // Handed straight to the printer, without a server event, to check the line's form alone.
    w.printer.toast("Invalid card!");
    EXPECT_TRUE(w.printed("toast text=\"Invalid card!\"")) << w.all();
}

// A value is left bare unless it would break a key=value line: empty text, spaces, equals signs
// and quotes each force quoting.
TEST(EventPrinter, QuotingKeepsLinesSplittable) {
    EXPECT_EQ(EventPrinter::quote("k-14"), "k-14");
    EXPECT_EQ(EventPrinter::quote(""), "\"\"");
    EXPECT_EQ(EventPrinter::quote("two words"), "\"two words\"");
    EXPECT_EQ(EventPrinter::quote("a=b"), "\"a=b\"");
    // Inner quotes get a backslash, and the line break becomes a backslash and an n, so one event
    // stays on one line.
    EXPECT_EQ(EventPrinter::quote("say \"hi\"\nbye"), "\"say \\\"hi\\\"\\nbye\"");
}

}  // namespace

namespace {

TEST(EventPrinter, EventsTheClientDroppedPrintNothing) {
    PrinterWorld w;
    w.signIn();
    w.seatAtTwo();
    // Counted after signing in and sitting down, so only lines caused by the two bad events can
    // change it.
    const size_t before = w.lines.size();
    // A string where the table's object belongs, then an array in place of the login's object.
    w.serverSends("GT", Json("garbage"));
    w.serverSends("GAME_LOGIN", Json::array({1, 2}), Json{{"token", "x"}});
    EXPECT_EQ(w.lines.size(), before) << w.all();
    // The seat must survive as well: a rejected table event may not reset what the printer knows.
    EXPECT_EQ(w.printer.mySeat(), 2);
}

}  // namespace
