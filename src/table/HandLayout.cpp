/*
 * Turns a card count into row slots centred on x 0, and a seat index into a screen position
 * relative to the local player. handLayout takes its spacing from handRowSpacing, which widens
 * handSpacing's value and then caps it to the row width.
 */
#include "table/HandLayout.h"

#include <algorithm>

#include "table/TableArt.h"

float handSpacing(std::size_t n) {
    if (n <= 10) return 65;
    if (n <= 12) return 55;
    if (n <= 14) return 45;
    if (n <= 16) return 40;
    if (n <= 20) return 35;
    return 30;
}

float handRowSpacing(std::size_t n, std::size_t rowCards) {
    const float legible = std::max(handSpacing(n), kHandStripWidth);
    // A single card has no gap, and the division below would be by zero.
    if (rowCards < 2) return legible;
    const float fits = (kHandMaxRowWidth - kCardViewWidth) / static_cast<float>(rowCards - 1);
    return std::min(legible, fits);
}

std::vector<HandSlot> handLayout(std::size_t n) {
    std::vector<HandSlot> slots;
    if (n == 0) return slots;
    // Both rows share the spacing of the longer one, so the two rows read as one hand.
    const std::size_t longest = n <= kOneRowMaxCards ? n : n - n / 2;
    const float spacing = handRowSpacing(n, longest);
    auto addRow = [&](std::size_t count, int anchor) {
        for (std::size_t k = 0; k < count; ++k) {
            float offset = static_cast<float>(k) - (static_cast<float>(count) - 1) / 2;
            slots.push_back({spacing * offset, anchor});
        }
    };
    if (n <= kOneRowMaxCards) {
        addRow(n, 0);
    } else {
        // The upper row's slots come first. With 13 cards, 6 lie above at x -145 to 145 and 7
        // below at -174 to 174, spaced 58.
        addRow(n / 2, 1);
        addRow(n - n / 2, 0);
    }
    return slots;
}

int getSeatPosition(int si, int localSi, int maxSeat) {
    int position = si - localSi;
    // With local seat 3 of 5, seat 1 gives -2 + 5 = 3.
    if (position < 0) position += maxSeat;
    return position;
}
