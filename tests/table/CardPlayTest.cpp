// Selecting, throwing and receiving cards; the follow-suit marking and the leading card.
#include <gtest/gtest.h>

#include "PlayTable.h"
#include "core/AlertUI.h"
#include "core/GS.h"
#include "core/UiBuild.h"
#include "engine/scene/Widgets.h"

namespace {

constexpr const char* kHint = "Double tap or Swipe to throw card.";

// Goes through the same HexToColor the game code offers, so a tint read from a card view can be
// compared channel by channel with a hex string.
engine::Color tintOf(const std::string& hex) {
    TableColor c = HexToColor(hex);
    return {c.r, c.g, c.b, c.a};
}

// The pointer is tested first, so a world in which no alert exists yet reads as "not shown"
// instead of dereferencing null.
bool alertShown() {
    return AlertUI::Inst && ui::shown(AlertUI::Inst->node());
}

// Counts exact matches of the whole text over all toasts the phone has collected, so a test can
// tell one showing from a repeated one.
int toastsSaying(TableWorld& world, const std::string& text) {
    int n = 0;
    for (const auto& toast : world.phone().toasts) n += toast.text == text ? 1 : 0;
    return n;
}

// Names come back in the order of UserCards. The card behind each clickable view is dereferenced,
// so a view must have its _card set before this is called.
std::vector<std::string> clickable(TableWorld& world) {
    std::vector<std::string> names;
    for (CardCell* view : world.ui().UserCards)
        if (view->card_Btn->interactable()) names.push_back(view->_card->card_name);
    return names;
}

// Each case builds its own world, throws the table cards as the other seats, sets the turn and
// then compares the clickable names with the expected ones.
TEST(FollowSuit, MarksOnlyTheLedSuitWhenHeld) {
    struct Case {
        const char* what;
        std::vector<std::string> hand;
        std::vector<std::string> onTable;  // thrown by seats 1, 2, 3 in turn
        int turnSi;
        std::vector<std::string> playable;
    };
    const std::vector<std::string> mixed{"l-3", "c-7", "f-9", "k-4", "k-12"};
    // In the fourth case c-5 is thrown before k-13, so c is led and only c-7 stays clickable
    // although the hand holds k-4 and k-12. In the last case k-2 is led too, but the turn is seat
    // 1's, so nothing is greyed.
    const Case cases[] = {
        {"nothing on the table", mixed, {}, 0, mixed},
        {"spades led, spades held", mixed, {"k-2"}, 0, {"k-4", "k-12"}},
        {"spades led, no spades", {"l-3", "c-7", "f-9"}, {"k-2"}, 0, {"l-3", "c-7", "f-9"}},
        {"the first card leads the suit", mixed, {"c-5", "k-13"}, 0, {"c-7"}},
        {"outside the turn", mixed, {"k-2"}, 1, mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableWorld world;
        // The hands of seats 1 to 3 include the cards the cases throw: k-2 and c-5 at seat 1, k-13
        // at seat 2.
        dealTable(world, c.hand, {{"k-2", "c-5", "c-4"}, {"k-13", "f-3"}, {"f-4"}});
        // Index 0 belongs to seat 1, because seat 0 is the local player and has thrown nothing
        // yet.
        for (size_t i = 0; i < c.onTable.size(); ++i)
            serverThrow(world, static_cast<int>(i) + 1, c.onTable[i]);
        turnOf(world, c.turnSi);
        std::vector<std::string> want = c.playable;
        // Both lists are sorted as plain text, which puts k-12 before k-4. That order means
        // nothing in the game; it just makes the comparison independent of the layout of the hand.
        std::sort(want.begin(), want.end());
        std::vector<std::string> got = clickable(world);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
        for (CardCell* view : world.ui().UserCards) {
            const bool on = view->card_Btn->interactable();
            // Tint and clickability must agree: a card that cannot be clicked is grey, and one
            // that can is untinted.
            EXPECT_EQ(view->tint(), tintOf(on ? "FFFFFFFF" : "BABABAFF")) << view->_card->card_name;
            // The rim marks what may be played now: only on the local turn.
            EXPECT_EQ(view->markedPlayable(), on && c.turnSi == 0) << view->_card->card_name;
        }
        // Throwing ends the turn: no card of the hand keeps its rim.
        if (c.turnSi == 0) {
            // The list in the case is still unsorted here and is not empty in any case, so front()
            // is valid and names a card of the local hand that may be played.
            serverThrow(world, 0, c.playable.front());
            for (CardCell* view : world.ui().UserCards) EXPECT_FALSE(view->markedPlayable()) << view->_card->card_name;
        }
    }
}

// Follows isHigh through six throws on one table, where a new card must take the mark from the old
// leader at once.
TEST(LeadingCard, HigherOfTheLedSuitOrASpadeTakesTheLead) {
    TableWorld world;
    dealTable(world, {"l-2", "l-4"}, {{"c-5", "k-2"}, {"c-9", "c-10"}, {"f-12", "k-3"}});
    struct Step {
        int si;
        const char* card;
        const char* leader;
    };
    // c-9 beats c-5 within the led suit, and f-12 changes nothing despite its higher value because
    // it is of another suit. Then k-2 takes the lead with a low value, c-10 cannot win it back,
    // and only the higher k-3 can.
    const Step steps[] = {{1, "c-5", "c-5"}, {2, "c-9", "c-9"},  {3, "f-12", "c-9"},
                          {1, "k-2", "k-2"}, {2, "c-10", "k-2"}, {3, "k-3", "k-3"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.card);
        serverThrow(world, step.si, step.card);
        // The count is needed besides the check per card: if the expected leader were not on the
        // table at all, each card would correctly be unmarked and the loop alone would pass.
        int leaders = 0;
        for (CardCell* view : world.ui()._TableDeckCardlist) {
            const bool leads = view->_card->card_name == step.leader;
            EXPECT_EQ(view->_card->isHigh, leads) << view->_card->card_name;
            EXPECT_EQ(view->tint(), tintOf("FFFFFFFF")) << view->_card->card_name;  // the rim marks it
            leaders += view->_card->isHigh ? 1 : 0;
        }
        EXPECT_EQ(leaders, 1);
    }
    EXPECT_EQ(tableNames(world), (std::vector<std::string>{"c-5", "c-9", "f-12", "k-2", "c-10", "k-3"}));
}

TEST(OtherSeatThrow, StartsTurnedBySeatAndLandsOnItsSpot) {
    struct Case {
        int si;
        float startZ;
    };
    // The start angle is 360 minus 90 times the seat: 270 for seat 1, 180 for seat 2 and 90 for
    // seat 3.
    for (Case c : {Case{1, 270}, Case{2, 180}, Case{3, 90}}) {
        SCOPED_TRACE(c.si);
        TableWorld world;
        dealTable(world, {"l-2"}, {{"c-5"}, {"c-6"}, {"c-7"}});
        // 4 + si names the single card dealt to that seat: c-5, c-6 or c-7.
        const std::string card = "c-" + std::to_string(4 + c.si);
        serverThrow(world, c.si, card);
        CardCell* view = world.ui()._TableDeckCardlist.at(0);
        // These checks run before any time is advanced, so they see the card at the start of its
        // flight. The seat's count has already dropped to 0 by then.
        EXPECT_FLOAT_EQ(view->node()->localEulerAngles().z, c.startZ);
        EXPECT_TRUE(view->showsFace());
        EXPECT_FALSE(view->isAbleToclick);
        EXPECT_EQ(view->node()->parent(), world.ui().DeckcardParent);
        EXPECT_EQ(world.seat(c.si)->playerCardCountTxt->text(), "0");
        world.advance(0.5);
        // The landing spots are indexed by seat, and position, angle and scale are compared once
        // half a second has let the move finish.
        engine::Node* spot = (*world.ui().deckCardsRef)[static_cast<size_t>(c.si)];
        EXPECT_TRUE(near(view->node()->worldPosition(), spot->worldPosition()));
        EXPECT_NEAR(view->node()->localEulerAngles().z, spot->localEulerAngles().z, 0.01);
        EXPECT_TRUE(near(view->node()->localScale(), engine::Vec3::uniform(0.75f)));
    }
}

// A throw by another seat is shown even if the card was not in the hand dealt to it. The count of
// that seat stays at 2, since no known card left it.
TEST(OtherSeatThrow, ACardTheSeatWasNotKnownToHoldStillLands) {
    TableWorld world;
    dealTable(world, {"l-2"}, {{"c-5", "c-6"}, {"c-7"}, {"c-8"}});
    serverThrow(world, 1, "k-14");
    EXPECT_EQ(tableNames(world), std::vector<std::string>{"k-14"});
    EXPECT_EQ(world.seat(1)->playerCardCountTxt->text(), "2");
    serverThrow(world, 9, "k-13");  // no such seat
    serverThrow(world, 2, "x-99");  // no such card
    EXPECT_EQ(tableNames(world), std::vector<std::string>{"k-14"});
}

// Deals one hand for all throwing tests. A fresh fixture is built per test, so the count of sent
// requests starts at zero, but within a test it adds up.
class Throwing : public ::testing::Test {
  protected:
    void SetUp() override {
        dealTable(world, {"l-3", "c-7", "f-9", "k-4", "k-12"}, {{"c-2", "c-3"}, {"f-2"}, {"f-3"}});
    }
    engine::Node* card(const std::string& name) { return handCard(world, name)->node(); }
    size_t throwsSent() { return world.requestsNamed("throwCard").size(); }
    TableWorld world;
};

TEST_F(Throwing, TwoClicksUnderFourTenthsOfASecondThrow) {
    turnOf(world, 0);
    ASSERT_TRUE(world.click(card("f-9")));
    // 0.39 seconds is just inside the 0.4 second window, and the test below uses 0.41 to fall just
    // outside it.
    world.advance(0.39);
    ASSERT_TRUE(world.click(card("f-9")));
    ASSERT_EQ(throwsSent(), 1u);
    EXPECT_EQ(world.lastPayload("throwCard"), (Json{{"card", "f-9"}}));
    // Turn and input are given up as soon as the request is sent, before any answer, so a second
    // throw cannot start while the first is pending.
    EXPECT_FALSE(world.ui().isMyTurn);
    EXPECT_FALSE(inputOn());
    EXPECT_TRUE(world.ui().throwPending());
}

TEST_F(Throwing, TwoClicksFourTenthsApartRaiseAndLowerOnly) {
    turnOf(world, 0);
    CardCell* view = handCard(world, "f-9");
    const float rest = view->cardinitY;
    // The first click raises the card and the second lowers it. The wait after each also lets the
    // movement end before the position is compared with the resting height.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(world.click(view->node()));
        world.advance(0.41);
    }
    EXPECT_EQ(throwsSent(), 0u);
    EXPECT_FALSE(view->isCardUp);
    EXPECT_NEAR(view->node()->localPosition().y, rest, 0.01);
    EXPECT_EQ(view->tint(), tintOf("FFFFFFFF"));
    EXPECT_TRUE(inputOn());
}

TEST_F(Throwing, TouchingRaisesOneCardAtATimeInOrOutOfTurn) {
    CardCell* a = handCard(world, "c-7");
    CardCell* b = handCard(world, "k-4");
    const float rest = a->cardinitY;
    // The turn belongs to seat 2 throughout, so raising a card must work without the right to
    // throw it.
    turnOf(world, 2);
    world.pointerDown(world.screenPointOf(a->node()));
    world.pointerUp(world.screenPointOf(a->node()));
    world.advance(0.2);
    EXPECT_TRUE(a->isCardUp);
    EXPECT_NEAR(a->node()->localPosition().y, rest + a->cardUpFactor, 0.01);
    EXPECT_EQ(a->tint(), tintOf(world.gs().card_colors.Selected));
    world.pointerDown(world.screenPointOf(b->node()));
    world.pointerUp(world.screenPointOf(b->node()));
    world.advance(0.2);
    // Touching the second card must lower the first, without any further touch on it.
    EXPECT_FALSE(a->isCardUp);
    EXPECT_TRUE(b->isCardUp);
    EXPECT_NEAR(a->node()->localPosition().y, rest, 0.01);
    EXPECT_EQ(a->tint(), tintOf("FFFFFFFF"));
    EXPECT_EQ(throwsSent(), 0u);
}

TEST_F(Throwing, SwipesThrowOnlyPlayableCardsInTurn) {
    serverThrow(world, 1, "c-2");  // clubs led: only c-7 may be played
    struct Case {
        const char* what;
        int turnSi;
        const char* card;
        bool throws;
    };
    // The case that throws comes last, because all cases share one world: throwsSent() counts from
    // the start of the test and a pending throw would block later swipes.
    const Case cases[] = {
        {"greyed card in turn", 0, "k-4", false},
        {"playable card outside the turn", 2, "c-7", false},
        {"playable card in turn", 0, "c-7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        turnOf(world, c.turnSi);
        ASSERT_TRUE(world.drag(card(c.card), {0, 90}));
        EXPECT_EQ(throwsSent(), c.throws ? 1u : 0u);
    }
    EXPECT_EQ(world.lastPayload("throwCard"), (Json{{"card", "c-7"}}));
}

TEST_F(Throwing, TheServersAnswerMovesTheCardToTheTable) {
    // The log is attached before the throw so that it catches the voice played by the answer.
    VoiceLog voices(world.ui());
    turnOf(world, 0);
    ASSERT_TRUE(world.drag(card("k-12"), {0, 90}));
    ASSERT_FALSE(inputOn());
    EXPECT_TRUE(world.click("backBtn"));
    EXPECT_FALSE(alertShown());  // nothing on the screen reacts meanwhile
    // The view is fetched while the card is still in the hand. The same view is then expected
    // under the table's parent, so the card is moved rather than replaced.
    CardCell* view = handCard(world, "k-12");
    serverThrow(world, 0, "k-12");
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(world.handNames(), (std::vector<std::string>{"l-3", "c-7", "f-9", "k-4"}));
    EXPECT_EQ(tableNames(world), std::vector<std::string>{"k-12"});
    EXPECT_EQ(world.seat(0)->playerCardCountTxt->text(), "4");
    EXPECT_EQ(view->node()->parent(), world.ui().DeckcardParent);
    EXPECT_FALSE(view->isAbleToclick);
    EXPECT_EQ(voices.kinds, std::vector<int>{2});  // the seat's highest card
    EXPECT_FALSE(world.seat(0)->turnIndicator->node()->activeSelf());
    world.advance(0.6);
    engine::Node* spot = (*world.ui().deckCardsRef)[0];
    EXPECT_TRUE(near(view->node()->worldPosition(), spot->worldPosition()));
    EXPECT_TRUE(near(view->node()->localScale(), engine::Vec3::uniform(0.75f)));
    EXPECT_EQ(view->tint(), tintOf("FFFFFFFF"));  // untinted: the lone card leads and is framed instead
    for (CardCell* left : world.ui().UserCards) {
        EXPECT_TRUE(left->card_Btn->interactable());
        EXPECT_EQ(left->tint(), tintOf("FFFFFFFF"));
    }
    // The hand closes up: four cards centred in one row.
    std::vector<float> xs;
    for (CardCell* left : world.ui().UserCards) xs.push_back(left->node()->localPosition().x);
    // The cards are 65 apart, so a row of four centred on 0 starts at -1.5 times 65, which is
    // -97.5.
    EXPECT_EQ(xs, (std::vector<float>{-97.5f, -32.5f, 32.5f, 97.5f}));
}

// A refused name must leave hand, table, count and turn indicator as they were, with a single
// toast as the only effect.
TEST_F(Throwing, AnAnswerNamingACardNotInHandChangesNothing) {
    turnOf(world, 0);
    serverThrow(world, 0, "l-14");
    EXPECT_EQ(toastsSaying(world, "Invalid card!"), 1);
    EXPECT_EQ(world.handNames().size(), 5u);
    EXPECT_TRUE(tableNames(world).empty());
    EXPECT_EQ(world.seat(0)->playerCardCountTxt->text(), "5");
    EXPECT_TRUE(world.seat(0)->turnIndicator->node()->activeSelf());  // the turn timer runs on
}

TEST_F(Throwing, AnErrorAnswerGivesTheScreenAndTheTurnBack) {
    turnOf(world, 0);
    ASSERT_TRUE(world.drag(card("c-7"), {0, 90}));
    ASSERT_FALSE(inputOn());
    world.serverRefuses("throwCard", "Not your turn");
    world.frame();
    EXPECT_TRUE(inputOn());
    EXPECT_FALSE(world.ui().throwPending());
    ASSERT_TRUE(alertShown());
    // The alert is closed before the second swipe. turnOf is not called again, so the second
    // request proves that the error itself restored the turn.
    EXPECT_TRUE(world.click("OKBtn"));
    world.advance(1);
    ASSERT_TRUE(world.drag(card("c-7"), {0, 90}));
    EXPECT_EQ(throwsSent(), 2u);
}

// Single taps in turn, each on the next card so none is a double tap.
int tapCards(TableWorld& world, int taps) {
    // The names are read once. The index wraps round after the last card, and the half second
    // between taps exceeds the double tap window. The result counts all toasts of the world so
    // far, not just those of this call.
    const std::vector<std::string> names = world.handNames();
    for (int i = 0; i < taps; ++i) {
        CardCell* view = handCard(world, names[static_cast<size_t>(i) % names.size()]);
        EXPECT_TRUE(world.click(view->node()));
        world.advance(0.5);
    }
    return toastsSaying(world, kHint);
}

TEST(ThrowHint, ShowsFromTheFifthTapAndFiveTimesInAll) {
    std::map<std::string, engine::Preferences::Value> kept;
    struct Run {
        int taps;
        int hintsBefore5th;
        int hints;
    };
    // Each run is a new start of the application with the preferences of the one before.
    const Run runs[] = {{7, 0, 3}, {8, 0, 2}, {9, 0, 0}};
    // The first run hints on taps 5, 6 and 7. The second could hint on taps 5 to 8 but stops after
    // two, since five have then been shown in all, and the third shows none.
    for (const Run& run : runs) {
        SCOPED_TRACE(run.hints);
        ClientWorld::Setup setup;
        setup.preferences = kept;
        TableWorld world(setup);
        dealTable(world, {"l-3", "c-7", "f-9", "k-4", "k-12"});
        // Returning the lower bound fixes the random draw, so chance never suppresses a hint here.
        world.ui().random.range = [](int lo, int) { return lo; };
        turnOf(world, 0);
        EXPECT_EQ(tapCards(world, 4), run.hintsBefore5th);
        EXPECT_EQ(tapCards(world, run.taps - 4), run.hints);
        for (const auto& toast : world.phone().toasts)
            if (toast.text == kHint) {
                EXPECT_EQ(toast.durationCode, 2);
            }
        // The tap counter equals the taps of this run alone, so it starts again with each world
        // while the number of hints shown is carried over in the preferences.
        EXPECT_EQ(world.gs()._Count, run.taps);
        kept = world.prefs().values();
    }
    EXPECT_EQ(std::get<long long>(kept.at("showCount")), 5);
}

TEST(ThrowHint, ARandomDrawAboveThreeSkipsIt) {
    TableWorld world;
    dealTable(world, {"l-3", "c-7", "f-9", "k-4", "k-12"});
    world.ui().random.range = [](int, int) { return 4; };
    turnOf(world, 0);
    EXPECT_EQ(tapCards(world, 8), 0);
    // A skipped hint must not use up one of the five showings, so the key is not even created.
    EXPECT_FALSE(world.prefs().hasKey("showCount"));
}

}  // namespace
