#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "table/HandLayout.h"
#include "table/TableArt.h"

namespace {

TEST(HandLayout, SpacingAndRowsForOneTo21Cards) {
    struct Expect {
        float spacing;         // the game's spacing for the hand's size
        std::size_t upperRow;  // cards at anchor 1
    };
    // n -> spacing, size of the upper row
    const Expect table[22] = {
        {65, 0}, {65, 0}, {65, 0}, {65, 0}, {65, 0}, {65, 0}, {65, 0}, {65, 0}, {65, 4}, {65, 4},  {65, 5},
        {55, 5}, {55, 6}, {45, 6}, {45, 7}, {40, 7}, {40, 8}, {35, 8}, {35, 9}, {35, 9}, {35, 10}, {30, 10},
    };
    for (std::size_t n = 1; n <= 21; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(handSpacing(n), table[n].spacing);
        auto slots = handLayout(n);
        ASSERT_EQ(slots.size(), n);
        std::size_t upper = table[n].upperRow;
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(slots[i].anchor, i < upper ? 1 : 0) << "card " << i;
        // Each row is centred on x = 0 and spaced evenly, never closer than the game's spacing nor
        // than the strip a card must show (these hands all fit the width).
        const float spacing = std::max(table[n].spacing, kHandStripWidth);
        auto checkRow = [&](std::size_t from, std::size_t count) {
            for (std::size_t k = 0; k < count; ++k) {
                float expected = spacing * (static_cast<float>(k) - (static_cast<float>(count) - 1) / 2);
                EXPECT_FLOAT_EQ(slots[from + k].x, expected) << "card " << from + k;
            }
        };
        checkRow(0, upper);
        checkRow(upper, n - upper);
    }
    EXPECT_TRUE(handLayout(0).empty());
}

TEST(HandLayout, ThirteenCardsAsTheDealLaysThemOut) {
    auto slots = handLayout(13);
    EXPECT_FLOAT_EQ(slots[0].x, -2.5f * kHandStripWidth);  // row of 6 at anchor 1
    EXPECT_FLOAT_EQ(slots[5].x, 2.5f * kHandStripWidth);
    EXPECT_FLOAT_EQ(slots[6].x, -3 * kHandStripWidth);  // row of 7 at anchor 0
    EXPECT_FLOAT_EQ(slots[9].x, 0.0f);
    EXPECT_FLOAT_EQ(slots[12].x, 3 * kHandStripWidth);
}

// Each card is drawn over the ones before it. A card's strip from its top left corner (where the
// index is) must not be covered by any later card, for every hand up to the widest that fits; a
// longer hand closes up but stays within the row width.
TEST(HandLayout, EveryCardKeepsItsIndexStripUncovered) {
    struct Box {
        float x0, y0, x1, y1;  // y up, as on the canvas
    };
    auto cardBox = [](const HandSlot& s) {
        const float y = s.anchor == 1 ? kHandRowGap : 0;
        return Box{s.x - kCardViewWidth / 2, y - kCardViewHeight / 2, s.x + kCardViewWidth / 2,
                   y + kCardViewHeight / 2};
    };
    auto overlap = [](const Box& a, const Box& b) {
        return a.x0 < b.x1 - 0.01f && b.x0 < a.x1 - 0.01f && a.y0 < b.y1 - 0.01f && b.y0 < a.y1 - 0.01f;
    };
    for (std::size_t n = 1; n <= 52; ++n) {
        SCOPED_TRACE(n);
        const auto slots = handLayout(n);
        float left = 0, right = 0;
        for (const HandSlot& s : slots) {
            left = std::min(left, cardBox(s).x0);
            right = std::max(right, cardBox(s).x1);
        }
        EXPECT_LE(right - left, kHandMaxRowWidth + 0.01f);
        if (n > 24) {
            EXPECT_LT(handRowSpacing(n, n - n / 2), kHandStripWidth);  // the widest that fits is 24
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Box card = cardBox(slots[i]);
            const Box strip{card.x0, card.y1 - kHandStripHeight, card.x0 + kHandStripWidth, card.y1};
            for (std::size_t j = i + 1; j < n; ++j)
                EXPECT_FALSE(overlap(strip, cardBox(slots[j]))) << "card " << i << " under card " << j;
        }
    }
}

TEST(SeatPosition, EveryOwnSeatFor4And5Seats) {
    for (int maxSeat : {4, 5}) {
        for (int own = 0; own < maxSeat; ++own) {
            std::vector<int> seen(maxSeat, 0);
            for (int si = 0; si < maxSeat; ++si) {
                int position = getSeatPosition(si, own, maxSeat);
                ASSERT_GE(position, 0);
                ASSERT_LT(position, maxSeat);
                EXPECT_EQ(position, (si - own + maxSeat) % maxSeat) << maxSeat << " seats, own " << own;
                ++seen[position];
            }
            for (int count : seen) EXPECT_EQ(count, 1);  // a rotation: every position once
            EXPECT_EQ(getSeatPosition(own, own, maxSeat), 0);
        }
    }
    // The worked example: 5 seats, own seat 3 -> seats 4, 0, 1, 2 at positions 1, 2, 3, 4.
    EXPECT_EQ(getSeatPosition(4, 3, 5), 1);
    EXPECT_EQ(getSeatPosition(0, 3, 5), 2);
    EXPECT_EQ(getSeatPosition(1, 3, 5), 3);
    EXPECT_EQ(getSeatPosition(2, 3, 5), 4);
}

}  // namespace
