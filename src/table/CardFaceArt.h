#pragma once
// Draws the card pictures: the 52 faces (rank and suit symbol) and the back. Our own art, drawn at
// start so that no picture file has to ship with the game.
#include <cstdint>
#include <string>
#include <vector>

#include "model/CardType.h"

struct CardArtImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom

    uint32_t pixel(int x, int y) const;  // 0xRRGGBBAA
};

inline constexpr int kCardArtWidth = 120;
inline constexpr int kCardArtHeight = 168;

// Suit letters in deck order and their values 2..14 (11 J, 12 Q, 13 K, 14 A).
inline constexpr char kCardSuitLetters[4] = {'l', 'c', 'f', 'k'};
inline constexpr int kLowestCardValue = 2;
inline constexpr int kHighestCardValue = 14;

// Every face name, "l-2" ... "k-14".
std::vector<std::string> allCardNames();
// The rank as printed on the face: "2".."10", "J", "Q", "K", "A".
std::string rankLabel(int value);

// Two colours (red hearts and diamonds, black spades and clubs) or a colour per suit: hearts red,
// diamonds blue, clubs green, spades black.
enum class CardInk { TwoColour, FourColour };

// The ink a suit is printed in, 0xRRGGBBAA.
uint32_t suitInk(CardType suit, CardInk ink);

// Corners carry the rank over the suit (top left, and upside down bottom right) within the strip a
// hand's overlap leaves visible; the centre a large rank over a large suit, a court's emblem over
// its suit, or an ace's one big suit.
CardArtImage drawCardFace(CardType suit, int value, CardInk ink = CardInk::TwoColour);
CardArtImage drawCardBack();
// The gold rim laid over a hand card that may be played now; clear inside.
CardArtImage drawPlayableRim();

// The corner index's extent from the top left, in picture pixels: what overlapping cards must
// leave uncovered. The rank alone is kCardIndexRankHeight tall (26.7 units on a 118-unit card).
inline constexpr int kCardIndexWidth = 40;
inline constexpr int kCardIndexHeight = 76;
inline constexpr int kCardIndexRankHeight = 38;
