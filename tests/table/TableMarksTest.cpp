// What the table shows of the turn and the hand in play: the seconds inside the ring, the local
// player's "your turn", the led suit, the gold rim of the leading card and the seat holding the
// pile, the places of the seats that went out, upright table cards, the boot beside its seat and
// the pot's area. The marks follow the table once a frame, so each check runs a frame first.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayTable.h"
#include "engine/scene/Widgets.h"
#include "table/PlayUILayout.h"
#include "table/TableArt.h"
#include "table/TableMarks.h"

namespace {

// An upright rectangle in world units. Overlap is strict, so boxes that only share an edge, such
// as 0 to 10 and 10 to 20, do not overlap, while a box that touches the border from inside still
// counts as contained.
struct Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool contains(const Box& o) const { return x0 <= o.x0 && o.x1 <= x1 && y0 <= o.y0 && o.y1 <= y1; }
};

Box boxOf(const engine::Node* n) {
    // The box starts inside out, with huge minimums and tiny maximums, so the first corner
    // replaces all four values. For a turned node the result encloses its corners and is larger
    // than its face.
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (engine::Vec3 c : n->worldCorners()) {
        b.x0 = std::min(b.x0, c.x), b.y0 = std::min(b.y0, c.y);
        b.x1 = std::max(b.x1, c.x), b.y1 = std::max(b.y1, c.y);
    }
    return b;
}

// An angle about z as its lean from upright, 0..180 degrees either way.
float lean(float degrees) {
    // The inner fmod keeps the sign of its argument, so 360 is added before the second one. An
    // angle of -10 becomes 350 and then 10, and 370 becomes 10 as well.
    float a = std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f);
    return a > 180 ? 360 - a : a;
}

// The marks are a component on the table's own node. The pointer is dereferenced unchecked, so the
// node has to carry that component.
TableMarks& marks(TableWorld& world) {
    return *world.ui().node()->getComponent<TableMarks>();
}

// Asks about the whole chain of parents, so a mark that is itself active under a hidden parent
// counts as not shown.
bool shown(const engine::Node* n) {
    return n->activeInHierarchy();
}

// Expected captions come from the language data in use, so the tests do not depend on the wording.
const loc::playing& texts(TableWorld& world) {
    return world.gs()._localData.playing;
}

}  // namespace

TEST(TurnMarks, SecondsLeftShowInsideTheActingSeatsRing) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    world.serverSends("UTS", Json{{"nt", 2}, {"turnTime", 30}});
    world.frame();
    SPlayer* seat = world.seat(2);
    ASSERT_TRUE(shown(seat->turnSecondsTxt->node()));
    EXPECT_EQ(seat->turnSecondsTxt->text(), "30");
    EXPECT_TRUE(boxOf(seat->turnIndicator->node()).contains(boxOf(seat->turnSecondsTxt->node())));
    world.advance(10.2);
    // The seconds are rounded up: 30 - 10.2 = 19.8 shows as 20, and after 29.2 seconds the
    // remaining 0.8 still shows as 1.
    EXPECT_EQ(seat->turnSecondsTxt->text(), "20");
    world.advance(19.0);
    EXPECT_EQ(seat->turnSecondsTxt->text(), "1");
    for (int si : {0, 1, 3}) EXPECT_FALSE(shown(world.seat(si)->turnSecondsTxt->node())) << si;

    // The new turn arrives before the old one has run out, so the number has to leave seat 2 at
    // once and start from 12 at seat 3.
    world.serverSends("UTS", Json{{"nt", 3}, {"turnTime", 12}});
    world.frame();
    EXPECT_FALSE(shown(seat->turnSecondsTxt->node()));
    EXPECT_EQ(world.seat(3)->turnSecondsTxt->text(), "12");
}

TEST(TurnMarks, YourTurnShowsOnlyWhileTheLocalPlayerMayPlay) {
    TableWorld world;
    dealTable(world, {"c-3", "c-9", "l-4"});
    engine::Node* marker = marks(world).yourTurnTxt->node();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown;
    };
    // The steps build on each other within one world, so their order matters. The marker must go
    // as soon as the local player's card reaches the table, before any message names the next
    // seat.
    const Step steps[] = {
        {"after the deal", [] {}, false},
        {"another seat's turn", [&] { turnOf(world, 1); }, false},
        {"his turn", [&] { turnOf(world, 0); }, true},
        {"his card reached the table", [&] { serverThrow(world, 0, "c-3"); }, false},
        {"his turn again", [&] { turnOf(world, 0); }, true},
        {"the turn passed on", [&] { turnOf(world, 2); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        world.frame();
        EXPECT_EQ(shown(marker), step.shown);
    }
    turnOf(world, 0);
    world.frame();
    EXPECT_EQ(marks(world).yourTurnTxt->text(), texts(world).YourTurn);
    // Equal texts alone would also pass if both were empty, so the caption must have content.
    EXPECT_FALSE(texts(world).YourTurn.empty());
}

TEST(TrickMarks, LedSuitRimAndPileHolderFollowTheHand) {
    TableWorld world;
    dealTable(world, {"l-2", "l-4"}, {{"c-5", "k-2"}, {"c-9", "c-10"}, {"f-12", "k-3"}});
    TableMarks& m = marks(world);
    world.frame();
    EXPECT_FALSE(shown(m.ledSuit->node()));
    EXPECT_FALSE(shown(m.leadRim));
    struct Step {
        int si;
        const char* card;
        int holder;  // the seat whose card holds the pile
    };
    // The pile goes to seat 1 with the lead and to seat 2 with the higher c-9. The f-12 is of
    // another suit and takes nothing despite its rank, while the k-2 takes the pile although its
    // rank is lower than nine.
    const Step steps[] = {{1, "c-5", 1}, {2, "c-9", 2}, {3, "f-12", 2}, {1, "k-2", 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.card);
        serverThrow(world, step.si, step.card);
        world.advance(0.6);  // the flight
        ASSERT_TRUE(shown(m.ledSuit->node()));
        // The led suit stays that of the first card, c, even when a card of another suit is played
        // or holds the pile.
        EXPECT_EQ(m.ledSuit->sprite(), tableSprite(std::string(kArtLedSuitPrefix) + "c"));
        for (int si = 1; si < 4; ++si) EXPECT_EQ(shown(world.seat(si)->pileMark), si == step.holder) << si;
        EXPECT_FALSE(shown(world.seat(0)->pileMark));
        // Every table card keeps its own inks; the leader alone is framed.
        const CardCell* leader = nullptr;
        // Finds the leading card by its own flag and checks on the way that no card is tinted, so
        // only the rim tells the leader apart.
        for (CardCell* view : world.ui()._TableDeckCardlist) {
            EXPECT_EQ(view->tint(), engine::Color::white()) << view->_card->card_name;
            if (view->_card->isHigh) leader = view;
        }
        ASSERT_NE(leader, nullptr);
        ASSERT_TRUE(shown(m.leadRim));
        // The rim must share the card's place and its tilt, and enclose it, so it has to move
        // whenever another card takes the lead.
        EXPECT_TRUE(near(m.leadRim->worldPosition(), leader->node()->worldPosition()));
        EXPECT_FLOAT_EQ(m.leadRim->localEulerAngles().z, leader->node()->localEulerAngles().z);
        EXPECT_TRUE(boxOf(m.leadRim).contains(boxOf(leader->node())));
    }

    // The end of the hand clears the suit, the rim and every pile mark on the next frame.
    world.serverSends("handWon", Json::object());
    world.frame();
    EXPECT_FALSE(shown(m.ledSuit->node()));
    EXPECT_FALSE(shown(m.leadRim));
    for (int si = 0; si < 4; ++si) EXPECT_FALSE(shown(world.seat(si)->pileMark)) << si;
}

TEST(TrickMarks, SeatsThatWentOutShowTheirPlaceUntilTheNextDeal) {
    TableWorld world;
    // Seats 1 and 3 hold a single card and seat 2 holds two. The throws go 3, 1, 2, so places
    // follow the order of going out and not the seat index, and seat 2 still has a card and no
    // place.
    dealTable(world, {"l-2", "l-4"}, {{"c-5"}, {"c-9", "c-10"}, {"f-12"}});
    world.frame();
    for (int si = 0; si < 4; ++si) EXPECT_FALSE(shown(world.seat(si)->placeTxt->node())) << si;
    serverThrow(world, 3, "f-12");
    serverThrow(world, 1, "c-5");
    serverThrow(world, 2, "c-9");
    world.frame();
    EXPECT_TRUE(shown(world.seat(3)->placeTxt->node()));
    EXPECT_EQ(world.seat(3)->placeTxt->text(), texts(world).Place1st);
    EXPECT_EQ(world.seat(1)->placeTxt->text(), texts(world).Place2nd);
    EXPECT_FALSE(shown(world.seat(2)->placeTxt->node()));  // one card left
    EXPECT_FALSE(shown(world.seat(0)->placeTxt->node()));
    // The badge sits on the picture, clear of the name.
    SPlayer* out = world.seat(3);
    // The badge is the parent of the place text, so it is the whole badge that must stay clear of
    // the name.
    EXPECT_FALSE(boxOf(out->placeTxt->node()->parent()).overlaps(boxOf(out->playerNameTxt->node())));

    world.serverSends("SDC", TableWorld::deal(TableWorld::hands(4, 3)));
    world.frame();
    for (int si = 0; si < 4; ++si) EXPECT_FALSE(shown(world.seat(si)->placeTxt->node())) << si;
}

// Every landing spot of both layouts keeps its card near upright: the card's rank reads the right
// way up from the hand.
TEST(TableCards, LandWithinTheTiltLimitOnEverySpot) {
    for (int seats : {4, 5}) {
        for (int si = 0; si < seats; ++si) {
            SCOPED_TRACE(std::to_string(seats) + " seats, seat " + std::to_string(si));
            // A fresh world for each seat leaves exactly one card on the table, so the card
            // measured below is the one this seat has thrown.
            TableWorld world;
            world.serverSends("GT", TableWorld::table(seats, world.seats(seats)));
            world.serverSends("SDC", TableWorld::deal(TableWorld::hands(seats, 3)));
            world.advance(3);
            const std::string card = world.seat(si)->userInfo.player_cards.front()->card_name;
            if (si == 0) turnOf(world, 0);
            serverThrow(world, si, card);
            world.advance(1);
            ASSERT_EQ(world.ui()._TableDeckCardlist.size(), 1u);
            const engine::Node* n = world.ui()._TableDeckCardlist.front()->node();
            // The world rotation includes any turn that comes from the card's parents, which the
            // local angle would miss.
            EXPECT_LE(lean(n->worldRotationZ()), kMaxTableCardTilt);
        }
    }
}

TEST(TableCards, PlayedCardsOfAFullHandDoNotCoverEachOtherOrTheDeck) {
    for (int seats : {4, 5}) {
        SCOPED_TRACE(seats);
        TableWorld world;
        world.serverSends("GT", TableWorld::table(seats, world.seats(seats)));
        world.serverSends("SDC", TableWorld::deal(TableWorld::hands(seats, 3)));
        world.advance(3);
        turnOf(world, 0);
        for (int si = 0; si < seats; ++si)
            serverThrow(world, si, world.seat(si)->userInfo.player_cards.front()->card_name);
        world.advance(1);
        // The deck is set to full size before it is measured, so the check covers the space it
        // takes up when visible.
        world.ui().deckCardRef->setLocalScale(engine::Vec3::one());  // shown between hands
        std::vector<Box> cards;
        for (CardCell* view : world.ui()._TableDeckCardlist) cards.push_back(boxOf(view->node()));
        // Upright boxes of slightly turned cards: a corner may reach past its neighbour's box by
        // a few units without the faces meeting.
        const float slack = 6;
        // Each card's box loses 6 units on every side. Two cards may thus reach up to 12 units
        // into each other's boxes, but only 6 into the deck's, which is not shrunk.
        auto shrunk = [&](Box b) { return Box{b.x0 + slack, b.y0 + slack, b.x1 - slack, b.y1 - slack}; };
        for (size_t i = 0; i < cards.size(); ++i) {
            EXPECT_FALSE(shrunk(cards[i]).overlaps(boxOf(world.ui().deckCardRef))) << i;
            for (size_t j = i + 1; j < cards.size(); ++j)
                EXPECT_FALSE(shrunk(cards[i]).overlaps(cards[j])) << i << " " << j;
        }
    }
}

TEST(BootChips, LeaveBesideTheirSeatAndFlyBeneathTheSeats) {
    for (int seats : {4, 5}) {
        SCOPED_TRACE(seats);
        TableWorld world;
        world.serverSends("GT", TableWorld::table(seats, world.seats(seats)));
        Json payers = Json::array();
        for (int si = 0; si < seats; ++si) payers.push_back(si);
        world.serverSends("CBV", Json{{"qid", "g"}, {"cd", 0}, {"bv", 100}, {"s", payers}});
        // No time passes after the message, so the chips are measured at the start of their
        // flight, one for each payer.
        std::vector<engine::Node*> chips = world.findAll("collectChip");
        ASSERT_EQ(chips.size(), static_cast<size_t>(seats));
        for (engine::Node* chip : chips) {
            // A chip starts at the seat it leaves: the nearest one.
            SPlayer* from = nullptr;
            float best = 1e9f;
            for (SPlayer* seat : world.ui().playersData) {
                engine::Vec3 d = seat->node()->worldPosition() - chip->worldPosition();
                // Keeps the seat with the smallest distance so far. The chips carry no seat index
                // here, so nearness is what ties each one to its seat.
                if (float dist = std::hypot(d.x, d.y); dist < best) best = dist, from = seat;
            }
            ASSERT_NE(from, nullptr);
            SCOPED_TRACE(from->posSeatIndex);
            const Box pill = boxOf(chip);
            // The chip must not cover the name, the balance, the count badge, the gift or the
            // background of the seat it leaves, yet it has to stay within 160 units of that seat.
            for (const engine::Node* part :
                 {from->playerNameTxt->node(), from->playerChipTxt->node(),
                  from->playerCardCountTxt->node()->parent(), from->GiftImage->node(), from->_userBG->node()})
                EXPECT_FALSE(pill.overlaps(boxOf(part))) << part->name();
            EXPECT_LT(best, 160.0f) << "beside its seat";
            // Drawn before every seat, so no seat's name or badge is ever covered on the way.
            EXPECT_LT(chip->parent()->siblingIndex(), world.ui()._playerParent->siblingIndex());
        }
    }
}

TEST(Pot, CaptionAndAmountShowOnlyTogetherInsideThePotArea) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    world.frame();
    PlayUI& ui = world.ui();
    TableMarks& m = marks(world);
    // Before a boot is paid there is no amount, so the caption and the area behind it must stay
    // hidden too.
    EXPECT_FALSE(shown(ui.Bet->node()));
    EXPECT_FALSE(shown(m.potArea));
    world.serverSends("CBV", Json{{"qid", "g"}, {"cd", 0}, {"bv", 100}, {"s", {0, 1, 2, 3}}});
    // The wait outlasts the chips' flight of three seconds, because the amount, 4 x 100, is read
    // only after they have landed.
    world.advance(3.2);
    EXPECT_EQ(ui.tableAmountTxt->text(), "400");
    ASSERT_TRUE(shown(ui.Bet->node()));
    ASSERT_TRUE(shown(ui.tableAmountTxt->node()));
    const Box area = boxOf(m.potArea);
    for (const engine::Node* part : {ui.Bet->node(), ui.tableAmountTxt->node(), ui.centerChip})
        EXPECT_TRUE(area.contains(boxOf(part))) << part->name();
    // The area must also keep clear of every spot where a played card can land, and below that of
    // each seat's name and count badge.
    for (const engine::Node* spot : *ui.deckCardsRef)
        EXPECT_FALSE(area.overlaps(boxOf(spot))) << spot->name();
    for (SPlayer* seat : ui.playersData)
        for (const engine::Node* part :
             {seat->playerNameTxt->node(), seat->playerCardCountTxt->node()->parent()})
            EXPECT_FALSE(area.overlaps(boxOf(part))) << seat->posSeatIndex << " " << part->name();
}

// On each seat of both layouts the marks around the picture keep apart: the count badge (with its
// card back), the dealer mark, the pile mark, the gift and the name.
TEST(SeatMarks, KeepApartOnEverySeat) {
    for (int seats : {4, 5}) {
        TableWorld world;
        world.serverSends("GT", TableWorld::table(seats, world.seats(seats)));
        for (SPlayer* seat : world.ui().playersData) {
            SCOPED_TRACE(std::to_string(seats) + " seats, position " + std::to_string(seat->posSeatIndex));
            engine::Node* badge = seat->playerCardCountTxt->node()->parent();
            // Stops the test if the card back is missing, because the next line passes the found
            // node on to be measured.
            ASSERT_NE(badge->findChild("cardBack"), nullptr);
            EXPECT_TRUE(boxOf(badge).contains(boxOf(badge->findChild("cardBack"))));
            const std::vector<const engine::Node*> parts{badge, seat->dealerTag->node(), seat->pileMark,
                                                         seat->GiftImage->node(),
                                                         seat->playerNameTxt->node()};
            // Compares each pair once: five parts give ten pairs for a seat. Measuring does not
            // ask whether a part is visible, so marks that are hidden at this moment are checked
            // as well.
            for (size_t i = 0; i < parts.size(); ++i)
                for (size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(boxOf(parts[i]).overlaps(boxOf(parts[j])))
                        << parts[i]->name() << " " << parts[j]->name();
        }
    }
}
