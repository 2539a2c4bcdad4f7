#pragma once
// Where each card of the local hand lies: one centred row up to 7 cards, two from 8 on (the first
// half above, at hand anchor 1's height; the rest below, at anchor 0's height).
#include <cstddef>
#include <vector>

struct HandSlot {
    float x = 0;
    int anchor = 0;  // the hand anchor whose height the row takes: 0 or 1
};

inline constexpr std::size_t kOneRowMaxCards = 7;

// Horizontal spacing of a hand of n cards.
float handSpacing(std::size_t n);
std::vector<HandSlot> handLayout(std::size_t n);

// Screen position of a seat: the local player sits at 0, the others follow in the server's order.
int getSeatPosition(int si, int localSi, int maxSeat);
