// Gifts: the chooser's catalogue and selection, what "send" and "all" ask for, and the flights of
// the "buyGift" event from the giver's seat to each receiver.
#include <gtest/gtest.h>

#include "TableWorld.h"
#include "engine/scene/Widgets.h"
#include "social/GiftScreen.h"

namespace {

// Position 0 is the local player's, which is why the requests below carry "from":0.
struct GiftWorld : TableWorld {
    GiftWorld() { serverSends("GT", TableWorld::table(4, seats(4))); }
    GiftScreen& gifts() { return *GiftScreen::Inst; }
    engine::Node* button(const std::string& name) { return gifts().popUp->findChild(name); }
    // The number in an entry's name is the gift's index in GiftVoList, the same value that goes
    // out as "gift_index".
    engine::Node* entry(int id) { return gifts().container->findChild("GiftRend" + std::to_string(id)); }
    std::vector<engine::Node*> flights() const {
        std::vector<engine::Node*> out;
        for (engine::Node* n : findAll("GiftFlight"))
            if (!n->isDestroyed()) out.push_back(n);
        return out;
    }
    // Opens the chooser through the table's hook. The position given here comes back as "to" in
    // the request, and the wait lets the panel finish moving.
    void openFor(int si) {
        ui().hooks.openGiftScreen(si);
        advance(0.7);
    }
};

TEST(GiftChooser, TheCatalogueWithTheFirstSelectedAndTheServersPayload) {
    GiftWorld world;
    const auto& catalogue = world.gs().GiftVoList;
    ASSERT_GE(catalogue.size(), 3u);
    EXPECT_FALSE(world.gifts().isOpen());
    // The entries exist while the chooser is still closed, with the first already selected.
    auto* first = world.entry(0)->getComponent<GiftRend>();
    EXPECT_TRUE(first->_isSelect);
    EXPECT_EQ(first->BG->sprite(), first->BGSprites[0]);
    EXPECT_EQ(world.entry(2)->getComponent<GiftRend>()->priceText->text(), "300");

    world.openFor(1);
    ASSERT_TRUE(world.click(world.entry(2)));
    EXPECT_TRUE(world.entry(2)->getComponent<GiftRend>()->_isSelect);
    EXPECT_FALSE(first->_isSelect);
    // Sprite 0 is the background of the selected entry and 1 of the rest. Choosing one must reset
    // the entry chosen before, so that just one is lit.
    EXPECT_EQ(first->BG->sprite(), first->BGSprites[1]);
    ASSERT_TRUE(world.click(world.button("sendBtn")));
    // Compared as text, which also fixes the order of the keys and the way the price is written:
    // 300, not 300.0.
    EXPECT_EQ(world.lastPayload("buyGift").dump(),
              R"({"type":"one","chips":300,"gift_index":2,"from":0,"to":1})");
    world.advance(0.7);
    EXPECT_FALSE(world.gifts().isOpen());

    // Opening again keeps the selection; "all" names the seat it was opened for too.
    world.openFor(3);
    EXPECT_TRUE(world.entry(2)->getComponent<GiftRend>()->_isSelect);
    ASSERT_TRUE(world.click(world.button("allBtn")));
    EXPECT_EQ(world.lastPayload("buyGift").dump(),
              R"({"type":"all","chips":300,"gift_index":2,"from":0,"to":3})");
}

TEST(GiftChooser, NothingIsSentWithoutASeatAndANewTableScrollsBackToTheStart) {
    GiftWorld world;
    // 0 is the far end of the scroller and 1 the start, so the new table has to move it the whole
    // way.
    world.gifts().scroller->setVerticalNormalizedPosition(0);
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    EXPECT_EQ(world.gifts().scroller->verticalNormalizedPosition(), 1);

    // Watching a table: no seat of one's own.
    std::vector<SeatSetup> others = world.seats(4);
    // Takes the local player out, which leaves the user watching with no position to send as
    // "from".
    others.erase(others.begin());
    world.serverSends("GT", TableWorld::table(4, others));
    world.openFor(1);
    ASSERT_TRUE(world.click(world.button("sendBtn")));
    // The button can still be pressed; the request is held back in its handling.
    EXPECT_TRUE(world.requestsNamed("buyGift").empty());
}

TEST(GiftFlight, AllAtATableOfFourFliesToEverySeatAndEachSlotKeepsTheGift) {
    GiftWorld world;
    const engine::SpriteRef picture = world.gs().GiftVoList[1].ImgSprite;
    // With "all" the "to" value does not narrow the receivers: position 0 is named, yet four
    // flights start.
    world.serverSends("buyGift", Json{{"from", 2}, {"gift", 1}, {"to", 0}, {"type", "all"}});
    auto flights = world.flights();
    ASSERT_EQ(flights.size(), 4u);  // the giver's own seat included
    const engine::Vec3 giver = world.seat(2)->node()->worldPosition();
    for (engine::Node* f : flights) {
        // No time has passed since the event, so each flight must still be exactly on the giver.
        EXPECT_NEAR(f->worldPosition().x, giver.x, 0.01);
        EXPECT_NEAR(f->worldPosition().y, giver.y, 0.01);
    }
    // The gift shows in a slot on landing and not before, or it would be seen in two places at
    // once.
    for (int si = 0; si < 4; ++si) EXPECT_FALSE(world.seat(si)->GiftImage->node()->activeSelf());
    // Just past the landing. A further 0.1 s removes the flying pictures, while the slots keep
    // theirs.
    world.advance(0.41);
    for (int si = 0; si < 4; ++si) {
        SPlayer* seat = world.seat(si);
        EXPECT_TRUE(seat->GiftImage->node()->activeSelf());
        EXPECT_EQ(seat->GiftImage->sprite(), picture);
    }
    world.advance(0.1);
    EXPECT_TRUE(world.flights().empty());
    EXPECT_TRUE(world.seat(3)->GiftImage->node()->activeSelf());
}

TEST(GiftFlight, OneToASeatThatLeftShowsNothingButTheGiversBurst) {
    GiftWorld world;
    world.serverSends("leaveTable", Json{{"uid", "p3"}, {"si", 3}, {"isComputer", 0}});
    world.frame();
    // The emitter counts over its whole life, so the burst is measured as a difference.
    const auto before = world.seat(0)->chipsBlast->emittedTotal();
    world.serverSends("buyGift", Json{{"from", 0}, {"gift", 0}, {"to", 3}, {"type", "one"}});
    EXPECT_TRUE(world.flights().empty());
    // The burst belongs to the local player's own giving and does not depend on the receiver still
    // being there.
    EXPECT_EQ(world.seat(0)->chipsBlast->emittedTotal() - before, 15u);
    EXPECT_TRUE(world.logContains("buyGift: seat 3 is not at the table"));

    // One receiver: a single flight, and no burst when someone else gives.
    world.serverSends("buyGift", Json{{"from", 1}, {"gift", 0}, {"to", 2}, {"type", "one"}});
    EXPECT_EQ(world.flights().size(), 1u);
    // The giver at position 1 is someone else, so nothing may have been emitted there.
    EXPECT_EQ(world.seat(1)->chipsBlast->emittedTotal(), 0u);
}

TEST(GiftFlight, AnUnknownGiftOrGiverIsDroppedWithALogLine) {
    GiftWorld world;
    // The size is the first index out of range: with 12 gifts the last valid index is 11 and 12
    // must be refused.
    const int past = static_cast<int>(world.gs().GiftVoList.size());
    const Json cases[] = {
        Json{{"from", 1}, {"gift", past}, {"to", 2}, {"type", "one"}},
        Json{{"from", 1}, {"gift", -1}, {"to", 2}, {"type", "all"}},
        Json{{"from", 9}, {"gift", 0}, {"to", 2}, {"type", "all"}},
        Json{{"from", "x"}, {"gift", 0}, {"to", 2}, {"type", "one"}},  // reads as seat 0: the local player
        Json::array(),
    };
    // All five go through one world, so a case that threw or left something behind would disturb
    // those after it.
    for (const Json& data : cases) world.serverSends("buyGift", data);
    EXPECT_TRUE(world.logContains("buyGift dropped: no gift " + std::to_string(past)));
    EXPECT_TRUE(world.logContains("buyGift dropped: no seat 9 gives it"));
    EXPECT_TRUE(world.logContains("buyGift dropped: payload is not an object"));
    EXPECT_EQ(world.flights().size(), 1u);  // only the unreadable "from" that fell back to seat 0
}

}  // namespace
