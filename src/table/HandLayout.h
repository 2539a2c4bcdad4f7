#pragma once
// Where each card of the local hand lies: one centred row up to 7 cards, two from 8 on (the first
// half above, at hand anchor 1's height; the rest below, at anchor 0's height).
//
// Decision: the counts and the order of the rows are the game's; the spacing is widened so that
// every card keeps a strip of kHandStripWidth x kHandStripHeight units uncovered (its corner
// index lies in it), as long as the row still fits kHandMaxRowWidth between the seats; a longer
// row (a hand grown past 24 cards by pickups) closes up to fit. The rows are kHandRowGap apart,
// so the upper row shows that strip above the lower one. A row is never split by suit: the halves
// are fixed by count, so a suit may continue on the lower row.
#include <cstddef>
#include <vector>

struct HandSlot {
    float x = 0;
    int anchor = 0;  // the hand anchor whose height the row takes: 0 or 1
};

inline constexpr std::size_t kOneRowMaxCards = 7;

// The least part of each hand card left uncovered, in canvas units (a card is 84 x 118).
inline constexpr float kHandStripWidth = 58;
inline constexpr float kHandStripHeight = 100;
// Height of the upper row over the lower one.
inline constexpr float kHandRowGap = 104;
// The widest a row may be, card edges included: it stays clear of the local seat on the left.
inline constexpr float kHandMaxRowWidth = 760;

// The game's horizontal spacing of a hand of n cards, the least a row is spaced.
float handSpacing(std::size_t n);
// The spacing a row of `rowCards` cards of a hand of n cards is laid out with.
float handRowSpacing(std::size_t n, std::size_t rowCards);
std::vector<HandSlot> handLayout(std::size_t n);

// Screen position of a seat: the local player sits at 0, the others follow in the server's order.
int getSeatPosition(int si, int localSi, int maxSeat);
