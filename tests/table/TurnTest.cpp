// Turns, the turn ring and the start countdown.
#include <gtest/gtest.h>

#include "TableWorld.h"
#include "engine/scene/Widgets.h"

namespace {

// The local player sits in seat 0 of a full table of four, so a UTS event with `nt` 0 is the local
// turn and any other number is an opponent's. No cards are dealt in SetUp; tests that need a hand
// send SDC themselves.
class Turns : public ::testing::Test {
  protected:
    void SetUp() override { world.serverSends("GT", TableWorld::table(4, world.seats(4))); }
    engine::Node* ring(int si) { return world.seat(si)->turnIndicator->node(); }
    engine::Color ringColor(int si) { return world.seat(si)->turnIndicator->tint(); }
    TableWorld world;
};

TEST_F(Turns, RingFillsPulsesPast70PercentAndHidesAtTheEnd) {
    world.push("UTS", Json{{"nt", 2}, {"turnTime", 30}});
    world.frame();
    SPlayer* seat = world.seat(2);
    EXPECT_TRUE(seat->isTurn);
    EXPECT_TRUE(ring(2)->activeSelf());
    EXPECT_TRUE(seat->winGlow->activeSelf());
    struct Step {
        double at;  // seconds after the turn began
        bool shown;
        bool green;
        float fill;
    };
    // The fill is elapsed time over turn time, so 10 s of 30 gives 1/3. The colour changes at 70
    // percent, which is 21 s here; 20.9 and 21.1 sit on either side of it, as 29.9 and 30.1 do
    // around the end.
    const Step steps[] = {
        {10.0, true, true, 1.0f / 3},    {20.9, true, true, 20.9f / 30}, {21.1, true, false, 21.1f / 30},
        {29.9, true, false, 29.9f / 30}, {30.1, false, true, 0},
    };
    double now = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        // `at` counts from the start of the turn while `advance` takes a step, so the steps are
        // 10, 10.9, 0.2, 8.8 and 0.2 s.
        world.advance(step.at - now);
        now = step.at;
        EXPECT_EQ(ring(2)->activeSelf(), step.shown);
        EXPECT_EQ(seat->winGlow->activeSelf(), step.shown);
        // The last row expects green on a hidden ring: the tint is reset at the end, so no pulse
        // colour is left over.
        EXPECT_EQ(ringColor(2) == engine::Color::green(), step.green);
        if (step.shown) {
            EXPECT_NEAR(seat->turnFill(), step.fill, 0.002);
        }
        if (!step.green) {
            engine::Color c = ringColor(2);
            EXPECT_EQ(c.g, 0.0f);
            // Red and blue add up to 1 at any point of the blend, so the check does not depend on
            // the phase of the pulse.
            EXPECT_NEAR(c.r + c.b, 1.0f, 1e-5);  // between red and blue
        }
    }
    EXPECT_TRUE(seat->isTurn);  // the server, not the ring, ends the turn
}

TEST_F(Turns, TheNextTurnMovesTheRing) {
    world.serverSends("UTS", Json{{"nt", 1}, {"turnTime", 30}});
    world.advance(5);
    world.serverSends("UTS", Json{{"nt", 3}, {"turnTime", 10}});
    EXPECT_FALSE(world.seat(1)->isTurn);
    EXPECT_FALSE(ring(1)->activeSelf());
    EXPECT_TRUE(ring(3)->activeSelf());
    // Counts over all seats, so a turn flag left on any other seat would show up.
    int turns = 0;
    for (SPlayer* s : world.ui().playersData) turns += s->isTurn ? 1 : 0;
    EXPECT_EQ(turns, 1);
    // Just past the new turn's 10 s but only 15.1 s after the first event, so the ring must follow
    // its own turn time and not the earlier 30 s.
    world.advance(10.1);
    EXPECT_FALSE(ring(3)->activeSelf());
}

TEST_F(Turns, ASecondTurnOfTheSameSeatRestartsItsRing) {
    world.serverSends("UTS", Json{{"nt", 1}, {"turnTime", 10}});
    world.advance(8);
    world.serverSends("UTS", Json{{"nt", 1}, {"turnTime", 10}});
    // This is 13 s after the first event, whose ring would have ended at 10 s and hidden the new
    // one. The restarted ring is at 5 of 10 s, hence 0.5.
    world.advance(5);  // past the first timer's end
    EXPECT_TRUE(ring(1)->activeSelf());
    EXPECT_NEAR(world.seat(1)->turnFill(), 0.5, 0.01);
}

TEST_F(Turns, UnknownSeatClearsEveryTurnAndKeepsIsMyTurn) {
    // The local turn comes first so that `isMyTurn` is true beforehand; the later check then shows
    // a kept value. Seat 7 does not exist at this table.
    world.serverSends("UTS", Json{{"nt", 0}, {"turnTime", 30}});
    EXPECT_TRUE(world.ui().isMyTurn);
    world.serverSends("UTS", Json{{"nt", 7}, {"turnTime", 30}});
    for (SPlayer* s : world.ui().playersData) EXPECT_FALSE(s->isTurn);
    EXPECT_TRUE(world.ui().isMyTurn);
    world.frame();
    EXPECT_FALSE(ring(0)->activeSelf());
}

TEST_F(Turns, LocalTurnUnlocksWithSoundAndVibration) {
    world.serverSends("SDC", TableWorld::deal(TableWorld::hands(4)));
    world.advance(2.5);
    // Locked on purpose, so that the turn event itself has to unlock it.
    world.ui().setBackClickable(false);
    // Sounds and vibrations are running totals, so the test takes them before the event and
    // expects exactly one more.
    int sounds = world.soundPlays(1);
    int vibrations = world.phone().vibrations;
    world.serverSends("UTS", Json{{"nt", 0}, {"turnTime", 30}});
    PlayUI& ui = world.ui();
    EXPECT_TRUE(ui.isMyTurn);
    EXPECT_FALSE(ui.isDistribution);
    EXPECT_FALSE(world.statusShown());
    EXPECT_TRUE(ui.backClickable());
    EXPECT_EQ(world.soundPlays(1), sounds + 1);
    EXPECT_EQ(world.phone().vibrations, vibrations + 1);
    for (CardCell* view : ui.UserCards) EXPECT_TRUE(view->card_Btn->interactable());  // nothing led yet

    world.gs().isVibrate = false;
    // The turn passes to seat 1 first, so the next event starts a fresh local turn. With vibration
    // off the total stays where the first turn left it.
    world.serverSends("UTS", Json{{"nt", 1}, {"turnTime", 30}});
    EXPECT_FALSE(ui.isMyTurn);
    world.serverSends("UTS", Json{{"nt", 0}, {"turnTime", 30}});
    EXPECT_EQ(world.phone().vibrations, vibrations + 1);
}

TEST_F(Turns, FollowSuitMarkingOnTheLocalTurn) {
    // Hand: hearts l-2, l-6, clubs c-3 ...: with a heart led only hearts may be played.
    world.serverSends("SDC", TableWorld::deal(TableWorld::hands(4)));
    world.advance(2.5);
    PlayUI& ui = world.ui();
    // The lead comes from seat 1, which holds l-3 in this deal, so its suit is what the local hand
    // must follow.
    ui.DirectShowDeckCard(world.seat(1), "l-3");
    world.serverSends("UTS", Json{{"nt", 0}, {"turnTime", 30}});
    for (CardCell* view : ui.UserCards) {
        bool heart = view->_card->card_type == CardType::l;
        EXPECT_EQ(view->card_Btn->interactable(), heart) << view->_card->card_name;
        EXPECT_EQ(view->tint(), heart ? engine::Color::white() : *engine::Color::fromHex("BABABAFF"));
    }
}

TEST_F(Turns, StartCountdownTable) {
    struct Case {
        int seats;
        int seconds;
        std::vector<std::string> texts;  // one per second from the event on
        bool backClickableAtEnd;
    };
    // The first row counts 5 down to 1 and shows the final text at zero. The second has three
    // players at a table for four, so no countdown starts and the way back stays open. The third
    // starts at zero and skips straight to the final text.
    const Case cases[] = {
        {4,
         5,
         {"Game starting in 5 seconds", "Game starting in 4 seconds", "Game starting in 3 seconds",
          "Game starting in 2 seconds", "Game starting in 1 seconds", "Collecting boot amount"},
         false},
        {3, 5, {"Searching for a player...", "Searching for a player..."}, true},
        {4, 0, {"Collecting boot amount", "Collecting boot amount"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seats) + " seats, " + std::to_string(c.seconds) + " s");
        // Each row needs its own world, because the fixture's already has a full table and may
        // carry a running countdown.
        TableWorld w;
        w.serverSends("GT", TableWorld::table(4, w.seats(c.seats)));
        w.serverSends("RTS", Json{{"rts", c.seconds}, {"qid", "q9"}, {"playVideo", ""}});
        EXPECT_EQ(w.gs().qId, "q9");
        EXPECT_TRUE(w.statusShown());
        for (size_t i = 0; i < c.texts.size(); ++i) {
            // The text is read before the clock moves, so entry i is what shows i seconds after
            // the event.
            EXPECT_EQ(w.status(), c.texts[i]) << "second " << i;
            w.advance(1.0);
        }
        EXPECT_EQ(w.ui().backClickable(), c.backClickableAtEnd);
    }
}

TEST_F(Turns, CountdownWaitsInRealTime) {
    world.gs();
    // A time scale of zero stops scaled game time; a countdown that used it would stay at 2.
    world.clock().setTimeScale(0);
    world.serverSends("RTS", Json{{"rts", 2}, {"qid", "q"}});
    EXPECT_EQ(world.status(), "Game starting in 2 seconds");
    EXPECT_FALSE(world.ui().backClickable());
    world.advance(1.0);
    EXPECT_EQ(world.status(), "Game starting in 1 seconds");
    world.advance(1.0);
    EXPECT_EQ(world.status(), "Collecting boot amount");
}

TEST_F(Turns, ALaterCountdownReplacesTheRunningOne) {
    world.serverSends("RTS", Json{{"rts", 10}});
    world.advance(2.5);
    world.serverSends("RTS", Json{{"rts", 3}});
    EXPECT_EQ(world.status(), "Game starting in 3 seconds");
    world.advance(3.0);
    EXPECT_EQ(world.status(), "Collecting boot amount");
    // Now 8 s after the second event and 10.5 s after the first, so a surviving first countdown
    // would have written its own texts in between.
    world.advance(5.0);
    EXPECT_EQ(world.status(), "Collecting boot amount");
}

TEST_F(Turns, CountdownFallsBackWhenAPlayerLeaves) {
    world.serverSends("RTS", Json{{"rts", 5}});
    world.advance(1.0);
    world.serverSends("leaveTable", Json{{"uid", "p3"}, {"si", 3}, {"isComputer", 0}});
    // The way back opens as soon as the player leaves; the text is checked after the countdown has
    // had another second to notice.
    EXPECT_TRUE(world.ui().backClickable());
    world.advance(1.0);
    EXPECT_EQ(world.status(), "Searching for a player...");
    EXPECT_TRUE(world.ui().backClickable());
}

TEST_F(Turns, StartTextWithoutXIsShownUnchanged) {
    // The number normally takes the place of the X in this text. With no X there is nothing to
    // replace, but the seconds must still run down to the final text.
    world.gs()._localData.playing.GamestartinginXseconD = "Get ready";
    world.serverSends("RTS", Json{{"rts", 3}});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(world.status(), "Get ready");
        world.advance(1.0);
    }
    EXPECT_EQ(world.status(), "Collecting boot amount");
}

}  // namespace
