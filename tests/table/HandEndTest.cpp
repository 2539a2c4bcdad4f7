// The end of a hand: a pickup ("setCards") and a closed hand ("handWon").
#include <gtest/gtest.h>

#include "PlayTable.h"
#include "engine/scene/Widgets.h"
#include "table/HandLayout.h"

namespace {

Json setCards(int si, const std::vector<std::string>& cards) {
    return Json{{"si", si}, {"cards", cards}};
}

// Each test starts from the same fixed deal: five cards for the local player at seat 0, and three,
// two and two cards for seats 1 to 3. The throws in the tests use cards the seat was dealt here.
class HandEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        dealTable(world, {"k-9", "l-3", "c-7", "f-9", "k-4"},
                  {{"c-2", "c-3", "l-10"}, {"c-12", "f-2"}, {"c-13", "k-2"}});
    }
    // Call this before the event under test: a pickup or a closed hand empties the list at once
    // while the card nodes live on for their animation. The references can still be asked whether
    // a node is alive after it is destroyed, which the raw view pointers can't.
    std::vector<engine::NodeRef> tableViews() {
        std::vector<engine::NodeRef> refs;
        for (CardCell* view : world.ui()._TableDeckCardlist) refs.push_back(engine::NodeRef(view->node()));
        return refs;
    }
    static int alive(const std::vector<engine::NodeRef>& refs) {
        int n = 0;
        for (const auto& r : refs) n += r.alive() ? 1 : 0;
        return n;
    }
    TableWorld world;
};

TEST_F(HandEnd, ALocalPickupJoinsTheHandThenSortsAndLaysItOutHalfASecondLater) {
    VoiceLog voices(world.ui());
    serverThrow(world, 1, "c-2");
    serverThrow(world, 2, "c-12");
    serverThrow(world, 3, "k-2");
    // Counted after the throws, so that the difference below belongs to the pickup alone.
    const int pickupSounds = world.soundPlays(3);
    // The payload carries the whole new hand, the five cards still held plus the three from the
    // table, not just the cards gained.
    world.serverSends("setCards", setCards(0, {"k-9", "l-3", "c-7", "f-9", "k-4", "c-2", "c-12", "k-2"}));
    EXPECT_EQ(world.soundPlays(3), pickupSounds + 1);
    EXPECT_TRUE(world.ui()._TableDeckCardlist.empty());
    EXPECT_TRUE(world.ui().TableDeckCardList.empty());
    EXPECT_EQ(world.seat(0)->playerCardCountTxt->text(), "8");
    // At once: appended in the table's order, under the hand, touchable.
    EXPECT_EQ(world.handNames(),
              (std::vector<std::string>{"l-3", "c-7", "f-9", "k-4", "k-9", "c-2", "c-12", "k-2"}));
    for (CardCell* view : world.ui().UserCards) {
        EXPECT_EQ(view->node()->parent(), world.ui().UserCardParent);
        EXPECT_TRUE(view->isAbleToclick);
    }
    // 0.49 and then 0.02 seconds put the two checks on either side of the half-second mark. Before
    // it k-9 is still at index 4, where the deal left it; after the sort it is last, because the
    // suits run l, c, f, k with values rising inside each suit.
    world.advance(0.49);
    EXPECT_TRUE(voices.kinds.empty());
    EXPECT_EQ(world.handNames()[4], "k-9");
    world.advance(0.02);
    EXPECT_EQ(voices.kinds, std::vector<int>{1});
    EXPECT_EQ(world.handNames(),
              (std::vector<std::string>{"l-3", "c-2", "c-7", "c-12", "f-9", "k-2", "k-4", "k-9"}));
    world.advance(0.5);
    // Eight cards: two rows of four, the first half above.
    const std::vector<HandSlot> slots = handLayout(8);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        CardCell* view = world.ui().UserCards[i];
        // A slot gives only x and an anchor number; the row's height comes from the scene node of
        // that anchor. For eight cards, indexes 0 to 3 use anchor 1 and 4 to 7 use anchor 0.
        const float rowY = world.ui().userCardRef[static_cast<size_t>(slots[i].anchor)]->localPosition().y;
        EXPECT_EQ(slots[i].anchor, i < 4 ? 1 : 0);
        EXPECT_TRUE(near(view->node()->localPosition(), {slots[i].x, rowY, 0}));
        EXPECT_TRUE(near(view->node()->localScale(), engine::Vec3::one()));
        EXPECT_NEAR(view->node()->localEulerAngles().z, 0, 0.01);
    }
    // The picked-up cards play like the rest.
    turnOf(world, 0);
    ASSERT_TRUE(world.drag(handCard(world, "k-2")->node(), {0, 90}));
    EXPECT_EQ(world.lastPayload("throwCard"), (Json{{"card", "k-2"}}));
}

TEST_F(HandEnd, AnotherSeatsPickupShrinksIntoTheSeatAndGoesAfterSixTenths) {
    serverThrow(world, 2, "c-12");
    serverThrow(world, 3, "c-13");
    auto views = tableViews();
    world.serverSends("setCards", setCards(1, {"c-2", "c-3", "l-10", "c-12", "c-13"}));
    // The seat's count and highest card change with the event itself, before the cards have
    // finished moving: three cards held plus two picked up make 5.
    EXPECT_EQ(world.seat(1)->playerCardCountTxt->text(), "5");
    EXPECT_EQ(world.seat(1)->userInfo.highestCard, "c-13");
    EXPECT_TRUE(world.ui()._TableDeckCardlist.empty());
    world.advance(0.5);
    for (const auto& v : views) {
        EXPECT_TRUE(near(v->worldPosition(), world.seat(1)->node()->worldPosition()));
        EXPECT_TRUE(near(v->localScale(), engine::Vec3::uniform(0.5f)));
    }
    // The steps add up to 0.58 seconds, with both views still alive, and then to 0.62, with both
    // gone, so the removal has to fall around 0.6.
    world.advance(0.08);
    EXPECT_EQ(alive(views), 2);
    world.advance(0.04);
    EXPECT_EQ(alive(views), 0);
    EXPECT_EQ(world.handNames().size(), 5u);
}

TEST_F(HandEnd, APickupForASeatWithoutAViewGathersAtTheDeckAndGoes) {
    serverThrow(world, 2, "c-12");
    auto views = tableViews();
    // Seat 7 doesn't exist at a four-seat table, so there is no seat node to fly to and the deck's
    // position serves as the target instead.
    world.serverSends("setCards", setCards(7, {"c-12"}));
    world.advance(0.5);
    EXPECT_TRUE(near(views[0]->worldPosition(), world.ui().deckCardRef->worldPosition()));
    world.advance(0.12);
    EXPECT_EQ(alive(views), 0);
}

TEST_F(HandEnd, AClosedHandDuringAPickupTakesOnlyTheCardsThrownSince) {
    serverThrow(world, 2, "c-12");
    serverThrow(world, 3, "c-13");
    auto picked = tableViews();
    world.serverSends("setCards", setCards(1, {"c-2", "c-3", "l-10", "c-12", "c-13"}));
    // Timeline from the pickup: the throw and the closed hand come at 0.2, the picked views are
    // gone by 0.65, and the closed view is still there at 1.15 and gone at 1.25, about one second
    // after its own event.
    world.advance(0.2);
    serverThrow(world, 1, "l-10");
    auto closed = tableViews();
    // The pickup has already emptied the list, so only l-10, thrown after it, is left for the
    // closed hand to take. Were the older views still listed, both animations would claim them.
    ASSERT_EQ(closed.size(), 1u);
    world.serverSends("handWon", Json::object());
    EXPECT_TRUE(world.ui()._TableDeckCardlist.empty());
    world.advance(0.45);  // the pickup ends: its cards went to seat 1, not to the deck
    EXPECT_EQ(alive(picked), 0);
    EXPECT_EQ(alive(closed), 1);
    world.advance(0.5);
    EXPECT_EQ(alive(closed), 1);
    EXPECT_TRUE(near(closed[0]->worldPosition(), world.ui().deckCardRef->worldPosition(), 2.0f));
    world.advance(0.1);
    EXPECT_EQ(alive(closed), 0);
    // The next hand starts afresh, its first card leading.
    serverThrow(world, 3, "k-2");
    EXPECT_EQ(tableNames(world), std::vector<std::string>{"k-2"});
    EXPECT_TRUE(world.ui().TableDeckCardList.front()->isHigh);
}

TEST_F(HandEnd, AClosedHandShowsTheDeckAfterOneSecond) {
    struct Case {
        const char* what;
        std::vector<std::string> thrown;
    };
    // The empty table matters because the deck must still appear when there are no card animations
    // to wait for.
    for (const Case& c : {Case{"empty table", {}}, Case{"two cards", {"c-12", "c-13"}}}) {
        SCOPED_TRACE(c.what);
        TableWorld w;
        dealTable(w, {"k-9", "l-3"}, {{"c-2"}, {"c-12"}, {"c-13"}});
        // The throwing seats start at 2, so c-12 comes from seat 2 and c-13 from seat 3, matching
        // the hands dealt above.
        for (size_t i = 0; i < c.thrown.size(); ++i) serverThrow(w, static_cast<int>(i) + 2, c.thrown[i]);
        ASSERT_TRUE(near(w.ui().deckCardRef->localScale(), engine::Vec3::zero()));
        w.serverSends("handWon", Json::object());
        // 0.98 and then 0.04 seconds bracket the one-second mark: until then the deck stays scaled
        // to zero and the thrown cards remain under their parent node.
        w.advance(0.98);
        EXPECT_TRUE(near(w.ui().deckCardRef->localScale(), engine::Vec3::zero()));
        EXPECT_EQ(w.ui().DeckcardParent->childCount(), c.thrown.size());
        w.advance(0.04);
        EXPECT_TRUE(near(w.ui().deckCardRef->localScale(), engine::Vec3::one()));
        EXPECT_EQ(w.ui().DeckcardParent->childCount(), 0u);
        EXPECT_EQ(w.handNames(), (std::vector<std::string>{"l-3", "k-9"}));
    }
}

}  // namespace
