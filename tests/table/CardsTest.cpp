/*
 * Checks the card model, the pictures drawn for it, and the table and seat records read from JSON.
 * Card names become pictures, the deck turns these into card records, and hands are then looked up
 * by name and sorted. The drawing tests read pixels straight from the generated images, mostly as
 * shares of ink within a region. The last tests need an engine world, because there the pictures
 * are registered as sprites and the colour choice is kept in its preferences.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/Style.h"
#include "model/CARD.h"
#include "model/CardColor.h"
#include "model/CardDeck.h"
#include "table/CardFaceArt.h"
#include "table/TableArt.h"
#include "table/TableUserData.h"

namespace {

// Builds the deck from names alone, without drawn pictures, so the tests of lookup and sorting
// need no engine.
CardDeck fullDeck() {
    std::vector<CardPicture> pictures;
    for (const std::string& name : allCardNames()) pictures.emplace_back(name);
    CardDeck deck;
    deck.ShuffleCardAssign(pictures);
    return deck;
}

std::vector<std::string> namesOf(const CardList& list) {
    std::vector<std::string> names;
    for (const CARD* card : list) names.push_back(card ? card->card_name : "<none>");
    return names;
}

TEST(Card, DetailFromNameTable) {
    struct Case {
        std::string name;
        CardType suit;
        int value;
    };
    // The first letter decides the suit, and an unknown one such as x gives l. In fk-3 the text
    // after the first two characters is "-3", hence the negative value. A missing number, or one
    // with other characters behind it as in 1a, gives 0.
    const Case cases[] = {
        {"k-14", CardType::k, 14}, {"l-2", CardType::l, 2},   {"c-10", CardType::c, 10},
        {"f-11", CardType::f, 11}, {"fk-3", CardType::f, -3}, {"kc-5", CardType::k, -5},
        {"x-7", CardType::l, 7},   {"l-", CardType::l, 0},    {"l-1a", CardType::l, 0},
    };
    for (const Case& c : cases) {
        CARD card;
        card.card_sprite = CardPicture(c.name);
        // The picture has to be set first, since name, suit and value are all taken from it.
        card.setCardDetail();
        EXPECT_EQ(card.card_name, c.name);
        EXPECT_EQ(card.card_type, c.suit) << c.name;
        EXPECT_EQ(card.card_value, c.value) << c.name;
    }
}

TEST(Card, NewRecordDefaults) {
    CARD card;
    EXPECT_EQ(card.card_Index, 0);
    EXPECT_EQ(card.card_value, 0);
    // A blank record has suit f, unlike a record filled from an unknown letter, which gets l.
    EXPECT_EQ(card.card_type, CardType::f);
    EXPECT_FALSE(card.isHigh);
    EXPECT_EQ(card._deckindex, 0);
    EXPECT_TRUE(card.card_name.empty());
}

// The size of 52 together with a successful lookup of each name rules out both gaps and
// duplicates.
TEST(Deck, HoldsEachOfThe52NamesOnce) {
    CardDeck deck = fullDeck();
    ASSERT_EQ(deck.totalCards().size(), 52u);
    for (const std::string& name : allCardNames()) {
        CARD* card = deck.getCardFromDeck(name);
        ASSERT_NE(card, nullptr) << name;
        EXPECT_EQ(card->card_name, name);
    }
    EXPECT_EQ(deck.getCardFromDeck("U"), nullptr);
    EXPECT_EQ(deck.getCardFromDeck("K-14"), nullptr);  // names compare case-sensitively
}

TEST(Deck, TakesOnlyTheFirst52Pictures) {
    std::vector<CardPicture> pictures;
    for (const std::string& name : allCardNames()) pictures.emplace_back(name);
    // This is a 53rd picture, placed after the full set; the deck must stay at 52.
    pictures.emplace_back("k-15");
    CardDeck deck;
    deck.ShuffleCardAssign(pictures);
    EXPECT_EQ(deck.totalCards().size(), 52u);
}

TEST(Deck, SortedJsonArrayTable) {
    CardDeck deck = fullDeck();
    struct Case {
        const char* json;
        std::vector<std::string> expected;
    };
    // Values sort as numbers, so l-5 comes before l-14, which a text sort would reverse. Quote
    // characters inside an entry are dropped, even when they stand only in front. An empty array
    // yields an empty list, which is distinct from the missing result for bad input.
    const Case cases[] = {
        {R"(["k-3","l-14","f-2","c-9","l-5","k-2","c-4"])",
         {"l-5", "l-14", "c-4", "c-9", "f-2", "k-2", "k-3"}},
        {R"(["k-14","l-2"])", {"l-2", "k-14"}},
        {R"(["k-14"])", {"k-14"}},
        {R"([])", {}},
        {R"(["\"c-7\"","\"\"l-3"])", {"l-3", "c-7"}},
    };
    for (const Case& c : cases) {
        auto list = deck.GetSortedJsonArr(Json::parse(c.json));
        ASSERT_TRUE(list.has_value()) << c.json;
        EXPECT_EQ(namesOf(*list), c.expected) << c.json;
    }
}

TEST(Deck, SortedJsonArrayRejectsUnknownNamesWhole) {
    CardDeck deck = fullDeck();
    // One bad entry discards the whole list, so a caller never gets a hand with a card silently
    // left out. An object or a bare string is refused too, even if the string is a valid card
    // name.
    for (const char* json : {R"(["k-3","U"])", R"(["k-3","k-99"])", R"(["k-3",7])", R"(["k-3",null])",
                             R"({"a":1})", R"("k-3")"}) {
        EXPECT_FALSE(deck.GetSortedJsonArr(Json::parse(json)).has_value()) << json;
    }
}

TEST(Deck, SortIsBySuitThenValueWhateverTheStartOrder) {
    CardDeck deck = fullDeck();
    CardList all;
    for (const auto& card : deck.totalCards()) all.push_back(card.get());
    SortCardList(all);
    ASSERT_EQ(all.size(), 52u);
    for (size_t i = 1; i < all.size(); ++i) {
        // Values reach at most 14, so a factor of 100 keeps the suits apart in the key. The strict
        // comparison also fails on a duplicate.
        auto key = [](const CARD* c) { return static_cast<int>(c->card_type) * 100 + c->card_value; };
        EXPECT_LT(key(all[i - 1]), key(all[i]));
    }
    EXPECT_EQ(all.front()->card_name, "l-2");
    EXPECT_EQ(all.back()->card_name, "k-14");
}

TEST(TableUserData, HighestCardTable) {
    CardDeck deck = fullDeck();
    struct Case {
        const char* json;
        std::string before;
        std::string expected;
    };
    const Case cases[] = {
        {R"(["l-3","c-5","f-14"])", "", "f-14"},        // no spade: the last card of the sorted hand
        {R"(["l-14","k-2","f-13","k-4"])", "", "k-4"},  // the highest spade beats a higher heart
        {R"([])", "c-9", "c-9"},                        // nothing qualifies: unchanged
    };
    for (const Case& c : cases) {
        TableUserData data;
        // Set beforehand so that the empty hand can show that the old value is kept rather than
        // cleared.
        data.highestCard = c.before;
        // The hand is stored sorted, as SetHighestCard expects when it falls back on the last
        // card. The result is dereferenced directly because these names are all in the deck.
        data.player_cards = *deck.GetSortedJsonArr(Json::parse(c.json));
        data.SetHighestCard();
        EXPECT_EQ(data.highestCard, c.expected) << c.json;
    }
}

TEST(CardColor, HexToColorTable) {
    struct Case {
        std::string hex;
        TableColor expected;
    };
    // Two digits per channel in the order red, green, blue, alpha: AA is 170 and 80 is 128, each
    // divided by 255. Lower case is accepted. A text of the wrong length or with a character that
    // is not a hex digit gives opaque white as a whole, not a partly read colour.
    const Case cases[] = {
        {"FFFFAAFF", {1, 1, 170 / 255.0f, 1}},
        {"BABABAFF", {186 / 255.0f, 186 / 255.0f, 186 / 255.0f, 1}},
        {"a7ffbd80", {167 / 255.0f, 1, 189 / 255.0f, 128 / 255.0f}},
        {"FFF", {1, 1, 1, 1}},
        {"FFFFFFGG", {1, 1, 1, 1}},
        {"", {1, 1, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(HexToColor(c.hex), c.expected) << c.hex;
    CardColor colors;
    EXPECT_EQ(colors.Normal, "FFFFFFFF");
    EXPECT_EQ(colors.NormalDisable, "BABABAFF");
    EXPECT_EQ(colors.Selected, "A7FFFFFF");
    EXPECT_EQ(colors.Trump, "A7FFBDFF");
}

TEST(CardFaceArt, FacesShowTheirSuitInkAndDiffer) {
    CardArtImage spadeAce = drawCardFace(CardType::k, 14);
    CardArtImage heartAce = drawCardFace(CardType::l, 14);
    CardArtImage spadeTwo = drawCardFace(CardType::k, 2);
    ASSERT_EQ(spadeAce.width, kCardArtWidth);
    ASSERT_EQ(spadeAce.height, kCardArtHeight);
    // The centre pixel lies inside the large symbol of an ace, so its colour is the plain ink
    // without a blended edge.
    int cx = kCardArtWidth / 2, cy = kCardArtHeight / 2;
    EXPECT_EQ(spadeAce.pixel(cx, cy), style::kInkBlack);             // black centre symbol
    EXPECT_EQ(heartAce.pixel(cx, cy), style::kInkRed);               // red centre symbol
    // A pixel is packed with alpha in its lowest byte, which the mask picks out.
    EXPECT_EQ(spadeAce.pixel(kCardArtWidth - 4, 30) & 0xFF, 0xFFu);  // opaque paper near the edge
    EXPECT_EQ(spadeAce.pixel(0, 0) & 0xFF, 0u);                      // transparent outside the round corner
    EXPECT_NE(spadeAce.rgba, spadeTwo.rgba);
    EXPECT_NE(drawCardBack().rgba, spadeAce.rgba);
}

// The share of a region's pixels printed in `ink`.
double inkShare(const CardArtImage& art, uint32_t ink, int x0, int y0, int x1, int y1) {
    int hits = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) hits += art.pixel(x, y) == ink;
    // x1 and y1 are exclusive, so the area is the plain product of the differences. The region
    // must not be empty, or this divides by zero.
    return double(hits) / ((x1 - x0) * (y1 - y0));
}

TEST(CardFaceArt, CornerIndexSitsInTheStripAnOverlapLeavesVisible) {
    // The hand leaves at least the left kCardIndexWidth pixels and the top kCardIndexHeight of a
    // card visible: every face must show its rank and suit in ink there, and the faces must differ
    // there from each other (a rank drawn outside the strip would leave two faces alike).
    constexpr int rankBottom = 7 + kCardIndexRankHeight;
    // Collects one key per face; 52 different keys at the end mean that no two corners look alike.
    std::set<std::string> corners;
    for (char letter : kCardSuitLetters) {
        CardType suit = cardTypeOfName(std::string(1, letter));
        for (int value = kLowestCardValue; value <= kHighestCardValue; ++value) {
            CardArtImage art = drawCardFace(suit, value);
            uint32_t ink = suitInk(suit, CardInk::TwoColour);
            // The strip is split at rankBottom and each half has its own threshold, so a large
            // suit symbol cannot make up for a missing rank.
            EXPECT_GT(inkShare(art, ink, 0, 0, kCardIndexWidth, rankBottom), 0.08) << letter << value << " rank";
            EXPECT_GT(inkShare(art, ink, 0, rankBottom, kCardIndexWidth, kCardIndexHeight), 0.15)
                << letter << value << " suit";
            std::string corner;
            // The key keeps one colour channel per pixel. That is stricter than comparing whole
            // pixels, since faces differing only in the other channels would count as alike.
            for (int y = 0; y < kCardIndexHeight; ++y)
                for (int x = 0; x < kCardIndexWidth; ++x) corner.push_back(char(art.pixel(x, y) >> 8));
            corners.insert(corner);
        }
    }
    EXPECT_EQ(corners.size(), 52u);
}

// Rows of the region holding any pixel at least half covered in `ink` (its alpha-blended edge
// included), and whether some pixel is only partly covered: a smooth edge.
struct InkRows {
    // -1 means that no row was found, which callers must check before using the height.
    int first = -1, last = -1;
    bool smoothEdge = false;
};
// Alpha is left out; the three colour channels are compared with the paper colour to judge how
// much ink covers each pixel.
InkRows inkRows(const CardArtImage& art, uint32_t ink, int x0, int y0, int x1, int y1) {
    InkRows rows;
    const uint32_t paper = style::kCardPaper;
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint32_t p = art.pixel(x, y);
            // How far the pixel is from the paper towards the ink, on the channel they differ most in.
            int best = 0;
            double share = 0;
            for (int shift : {24, 16, 8}) {
                int span = channel(ink, shift) - channel(paper, shift);
                // The widest span gives the most exact share. Since best starts at 0, a channel
                // where ink and paper are equal is never chosen, which also avoids a division by
                // zero.
                if (std::abs(span) > std::abs(best)) {
                    best = span;
                    // Both differences carry the same sign, so the share runs from 0 at paper to 1
                    // at ink. With paper 250, ink 0 and pixel 100 it is -150 / -250, or 0.6.
                    share = double(channel(p, shift) - channel(paper, shift)) / span;
                }
            }
            if (share >= 0.5) {
                if (rows.first < 0) rows.first = y;
                rows.last = y;
            }
            // The margins at both ends keep pixels that are almost pure paper or ink from passing
            // as a smooth edge.
            if (share > 0.15 && share < 0.85) rows.smoothEdge = true;
        }
    }
    return rows;
}

TEST(CardFaceArt, IndexRanksAreTallAndSmooth) {
    // A hand card is kCardViewHeight units tall; its rank must be at least 26 units of it.
    const double pixelsPerUnit = double(kCardArtHeight) / kCardViewHeight;
    // Rounded up, so that a rank of this many pixel rows is never shorter than 26 units.
    const int least = int(std::ceil(26 * pixelsPerUnit));
    // One suit printed in red and one in black are enough to cover both inks of the two-colour
    // deck.
    for (CardType suit : {CardType::l, CardType::k}) {
        for (int value = kLowestCardValue; value <= kHighestCardValue; ++value) {
            SCOPED_TRACE(rankLabel(value));
            CardArtImage art = drawCardFace(suit, value);
            InkRows rank = inkRows(art, suitInk(suit, CardInk::TwoColour), 0, 0, kCardIndexWidth, 7 + kCardIndexRankHeight);
            ASSERT_GE(rank.first, 0);
            // Both rows are inclusive, hence the + 1. The assertion before it stops a face without
            // ink from passing on the -1 values.
            EXPECT_GE(rank.last - rank.first + 1, least);
            EXPECT_TRUE(rank.smoothEdge);
        }
    }
}

TEST(CardFaceArt, CourtsShowADrawnEmblemOfTheirOwn) {
    // The centre of J, Q and K: each its own picture (no lettered box), in the suit's ink and gold.
    std::set<std::string> centres;
    // The three centres are compared through one colour channel. Ink must fill over a fifth of a
    // 40 by 54 region, which is 432 of 2160 pixels, and gold is counted by exact colour.
    for (int value : {11, 12, 13}) {
        CardArtImage art = drawCardFace(CardType::l, value);
        std::string centre;
        int gold = 0;
        for (int y = 30; y < 90; ++y)
            for (int x = 40; x < 80; ++x) {
                centre.push_back(char(art.pixel(x, y) >> 16));
                gold += art.pixel(x, y) == style::kGoldDeep;
            }
        centres.insert(centre);
        EXPECT_GT(inkShare(art, style::kInkRed, 40, 30, 80, 84), 0.2) << value;
        EXPECT_GT(gold, 20) << value;
    }
    EXPECT_EQ(centres.size(), 3u);
}

TEST(CardFaceArt, NeighbouringSuitsOfASortedHandDifferInInk) {
    // A hand is sorted l, c, f, k: the art gives these suits alternating red and black (and in
    // four colours, a colour each), so where one suit ends and the next begins reads at once.
    for (CardInk inks : {CardInk::TwoColour, CardInk::FourColour}) {
        // i + 1 is compared with the size so that the last letter is used only as a neighbour,
        // giving the pairs l and c, c and f, f and k.
        for (size_t i = 0; i + 1 < std::size(kCardSuitLetters); ++i) {
            const CardType a = cardTypeOfName(std::string(1, kCardSuitLetters[i]));
            const CardType b = cardTypeOfName(std::string(1, kCardSuitLetters[i + 1]));
            EXPECT_NE(suitInk(a, inks), suitInk(b, inks)) << kCardSuitLetters[i] << kCardSuitLetters[i + 1];
            if (inks == CardInk::TwoColour) {
                // The inequality of the two tests works as an exclusive or: exactly one suit of
                // the pair is red.
                EXPECT_TRUE((suitInk(a, inks) == style::kInkRed) != (suitInk(b, inks) == style::kInkRed));
            }
        }
    }
}

TEST(CardFaceArt, FourColourInksGiveEverySuitItsOwnColour) {
    struct Case {
        CardType suit;
        uint32_t two, four;
    };
    // Only c and f change with the four-colour deck, to green and blue; k and l keep their ink.
    for (const Case& c : {Case{CardType::k, style::kInkBlack, style::kInkBlack},
                          Case{CardType::l, style::kInkRed, style::kInkRed},
                          Case{CardType::c, style::kInkBlack, style::kInkGreen},
                          Case{CardType::f, style::kInkRed, style::kInkBlue}}) {
        EXPECT_EQ(suitInk(c.suit, CardInk::TwoColour), c.two);
        EXPECT_EQ(suitInk(c.suit, CardInk::FourColour), c.four);
        CardArtImage ace = drawCardFace(c.suit, 14, CardInk::FourColour);
        // Checks the drawn picture as well, so the ink choice must reach the drawing and not just
        // suitInk.
        EXPECT_EQ(ace.pixel(kCardArtWidth / 2, kCardArtHeight / 2), c.four);
    }
    std::set<uint32_t> inks;
    for (CardType s : {CardType::k, CardType::l, CardType::c, CardType::f}) inks.insert(suitInk(s, CardInk::FourColour));
    EXPECT_EQ(inks.size(), 4u);
}

}  // namespace

#include "core/GS.h"
#include "model/PlayerDetail.h"
#include "model/TableInfo.h"

namespace {

TEST(TableInfo, DefaultsAndPayloadTable) {
    // A record built without a payload has other defaults than one read from an empty payload:
    // maxSeat is 0 here and 4 there, and _bagAmount is 10 here and 0 there.
    TableInfo start;
    EXPECT_EQ(start.boot_amount, 10);
    EXPECT_EQ(start._bagAmount, 10);
    EXPECT_EQ(start._minPoint, -100);
    EXPECT_EQ(start._maxPoint, 100);
    EXPECT_EQ(start.maxSeat, 0);
    EXPECT_TRUE(start._id.empty());

    TableInfo empty(Json::object());
    EXPECT_EQ(empty.boot_amount, 10);
    EXPECT_EQ(empty.maxSeat, 4);
    EXPECT_EQ(empty._bagAmount, 0);
    EXPECT_EQ(empty._varient, Varient::normal);

    // A number may arrive as text, so "30" is read as 30, and the boot amount keeps its fraction.
    TableInfo read(
        Json::parse(R"({"_id":"t1","tblBootedAmount":250.5,"minPoint":-20,"maxPoint":"30","ms":5})"));
    EXPECT_EQ(read._id, "t1");
    EXPECT_EQ(read.boot_amount, 250.5);
    EXPECT_EQ(read._minPoint, -20);
    EXPECT_EQ(read._maxPoint, 30);
    EXPECT_EQ(read.maxSeat, 5);

    TableInfo wrong(Json::parse(R"({"ms":4.5,"tblBootedAmount":"x"})"));
    EXPECT_EQ(wrong.maxSeat, 0);  // present but not an integer: 0, not the default
    EXPECT_EQ(wrong.boot_amount, 0);
}

TEST(PlayerDetail, SeatEntryTable) {
    PlayerDetail none(Json::object());
    EXPECT_EQ(none.username, "voduzud");
    EXPECT_EQ(none.si, 0);
    EXPECT_FALSE(none.isRobo);

    struct Case {
        const char* json;
        bool robot;
    };
    // Only the number 1 and the text "1" mark a robot. A JSON true does not, nor does any nonzero
    // number, as 2 shows.
    for (Case c : {Case{R"({"isRobot":1})", true}, Case{R"({"isRobot":2})", false},
                   Case{R"({"isRobot":"1"})", true}, Case{R"({"isRobot":true})", false}}) {
        EXPECT_EQ(PlayerDetail(Json::parse(c.json)).isRobo, c.robot) << c.json;
    }
    // The payload does contain email and fb_id, so the empty fields below prove that they are
    // ignored and not merely absent.
    PlayerDetail full(Json::parse(
        R"({"_id":"u7","si":3,"name":"Asha","pp":"4","chips":1500,"email":"x@y","fb_id":"9","isRobot":0})"));
    EXPECT_EQ(full._id, "u7");
    EXPECT_EQ(full.si, 3);
    EXPECT_EQ(full.username, "Asha");
    EXPECT_EQ(full.profilePicUrl, "4");
    EXPECT_EQ(full.chips, 1500);
    EXPECT_TRUE(full.email.empty());  // seat records never carry these
    EXPECT_TRUE(full.fb_id.empty());
}

}  // namespace

#include "support/TestWorld.h"
#include "table/TableArt.h"

namespace {

TEST(TableArt, RegistersAll52FacesAsADeckOfPictures) {
    // The world comes first because the pictures are registered with its engine's sprites.
    TestWorld world;
    std::vector<engine::SpriteRef> faces = cardFacePictures();
    ASSERT_EQ(faces.size(), 52u);
    std::vector<CardPicture> pictures;
    for (const auto& face : faces) {
        ASSERT_TRUE(face);
        EXPECT_EQ(face->source(), engine::Sprite::Source::Pixels) << face->name();
        EXPECT_EQ(face->size().x, kCardArtWidth);
        pictures.emplace_back(face);
    }
    EXPECT_TRUE(world.engine().sprites().has("Cards/k-14"));
    EXPECT_TRUE(world.engine().sprites().has(kArtCardBack));
    EXPECT_FALSE(world.logContains("missing"));
    CardDeck deck;
    deck.ShuffleCardAssign(pictures);
    CARD* ace = deck.getCardFromDeck("k-14");
    ASSERT_NE(ace, nullptr);
    // The sprite is registered under a "Cards/" prefix, while the deck finds the card by the bare
    // name k-14.
    EXPECT_EQ(ace->card_sprite.sprite()->name(), "Cards/k-14");
    EXPECT_EQ(ace->card_type, CardType::k);
    EXPECT_EQ(ace->card_value, 14);
}

TEST(TableArt, FourColourSettingRepaintsTheFacesTheTableAlreadyHolds) {
    // Declared outside the block so that the references outlive the first world and can be
    // inspected again under the second.
    engine::SpriteRef diamond, spade;
    auto centre = [](const engine::SpriteRef& s) {
        // Four bytes per pixel: row times width plus column gives the pixel, times four its first
        // byte. The bytes are then packed red first to match the style colours.
        size_t at = (size_t(kCardArtHeight / 2) * kCardArtWidth + kCardArtWidth / 2) * 4;
        const auto& p = s->bytes();
        return (uint32_t(p[at]) << 24) | (uint32_t(p[at + 1]) << 16) | (uint32_t(p[at + 2]) << 8) | p[at + 3];
    };
    {
        TestWorld world;
        registerTableArt();
        diamond = world.engine().sprites().get("Cards/f-14");
        spade = world.engine().sprites().get("Cards/k-14");
        EXPECT_FALSE(fourColourDeck());
        EXPECT_EQ(centre(diamond), style::kInkRed);
        // Repaints in place: a table that already holds the sprite references shows the new
        // colours without fetching them again.
        setFourColourDeck(true);
        EXPECT_TRUE(fourColourDeck());
        EXPECT_EQ(world.engine().sprites().get("Cards/f-14"), diamond);  // same picture, new pixels
        EXPECT_EQ(centre(diamond), style::kInkBlue);
        EXPECT_EQ(centre(spade), style::kInkBlack);
        EXPECT_EQ(world.prefs().getInt(kFourColourDeckKey), 1);
    }
    // A later engine whose preferences hold no such choice paints them back in two colours.
    TestWorld next;
    // The reference still comes from the first world, so this shows that registering again
    // repaints the old pictures by the new preferences and the earlier choice does not leak.
    registerTableArt();
    EXPECT_EQ(centre(diamond), style::kInkRed);
}

}  // namespace
