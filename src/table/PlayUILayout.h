#pragma once
// The table's layout in canvas units (1280 x 720, origin at the centre, y up): seat placeholders
// and card landing spots for 4 and 5 seats, the hand, the deck, the pot and the status panel.
// Positions count on clockwise from the local player at the bottom.
#include <array>

#include "core/Style.h"
#include "engine/core/Math.h"
#include "table/HandLayout.h"

// A seat is drawn at nine tenths; its texts (and the chips flying from it) are sized so that they
// still read at the body size.
inline constexpr float kSeatScale = 0.9f;
inline constexpr float kSeatFont = 25;
static_assert(kSeatFont * kSeatScale >= style::kFontBody);

struct LandingSpot {
    engine::Vec3 position;
    float rotationZ;  // degrees
};

inline constexpr std::array<engine::Vec3, 4> k4SeatPlaceholders{
    {{-470, -236, 0}, {-548, 42, 0}, {0, 262, 0}, {548, 42, 0}}};
inline constexpr std::array<engine::Vec3, 5> k5SeatPlaceholders{
    {{-470, -236, 0}, {-548, 22, 0}, {-250, 262, 0}, {250, 262, 0}, {548, 22, 0}}};

// A card on the table leans at most kMaxTableCardTilt from upright, so that its rank reads the right
// way up from the hand (a 6 never reads as a 9, a 2 never as an N). Each spot's angle is written on
// the side of zero that the card's flight reaches from its starting turn (270, 180, 90 degrees for
// positions 1 to 3) without a spin the long way round.
inline constexpr float kMaxTableCardTilt = 20;
inline constexpr std::array<LandingSpot, 4> k4LandingSpots{
    {{{0, -104, 0}, 0}, {{-118, 0, 0}, 352}, {{0, 100, 0}, 4}, {{118, 0, 0}, 8}}};
inline constexpr std::array<LandingSpot, 5> k5LandingSpots{
    {{{0, -104, 0}, 0}, {{-136, -14, 0}, 352}, {{-76, 96, 0}, 4}, {{76, 96, 0}, 10}, {{136, -14, 0}, 8}}};

// The hand's parent; anchor 0 (single row, lower row, landing of dealt cards) and anchor 1 (upper row).
// The lower row sits low enough that the upper one, a row gap above, stays clear of the played cards.
inline constexpr engine::Vec3 kHandParent{0, -298, 0};
inline constexpr engine::Vec3 kHandAnchor0{0, 0, 0};
inline constexpr engine::Vec3 kHandAnchor1{0, kHandRowGap, 0};

inline constexpr engine::Vec3 kDeckPosition{0, 0, 0};
// The pot's area sits right of the played cards, clear of the top seat's name and of every landing
// spot; the chip stack, the caption and the amount lie inside it.
inline constexpr engine::Vec3 kPotAreaPosition{330, 0, 0};
inline constexpr engine::Vec2 kPotAreaSize{228, 100};
inline constexpr engine::Vec3 kPotChipPosition{262, 0, 0};
inline constexpr engine::Vec3 kPotLabelPosition{362, -18, 0};
inline constexpr engine::Vec3 kBetCaptionPosition{362, 22, 0};
inline constexpr engine::Vec2 kPotTextSize{148, 38};
// Boot chips leave from beside their seat's chips, on the side that faces the middle: from the
// seat's centre, past its name (72 units each side at the seat's scale) and half a chip label.
inline constexpr float kBootChipBesideX = 125;
inline constexpr float kBootChipBesideY = -87;
// The suit of the first card of the hand, in the middle of the landing spots.
inline constexpr engine::Vec3 kLedSuitPosition{0, 0, 0};
inline constexpr float kLedSuitSize = 56;
// The local player's turn, written above his seat (which is position 0 in both layouts).
inline constexpr engine::Vec3 kYourTurnPosition{-470, -130, 0};
inline constexpr engine::Vec2 kYourTurnSize{210, 44};
// A gone-out seat's place ("1st" ...) on a badge across its picture, in the seat's units.
inline constexpr engine::Vec2 kPlaceBadgeSize{88, 34};
inline constexpr engine::Vec2 kPlaceTextSize{84, 34};
// The seconds of a turn, drawn inside the seat's ring.
inline constexpr float kSeatSecondsFont = 36;
static_assert(kSeatSecondsFont * kSeatScale >= style::kFontHeading);
inline constexpr engine::Vec3 kStatusPanelPosition{0, -132, 0};
