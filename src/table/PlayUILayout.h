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

inline constexpr std::array<LandingSpot, 4> k4LandingSpots{
    {{{0, -78, 0}, 0}, {{-118, 0, 0}, 280}, {{0, 78, 0}, 185}, {{118, 0, 0}, 80}}};
inline constexpr std::array<LandingSpot, 5> k5LandingSpots{
    {{{0, -82, 0}, 0}, {{-128, -12, 0}, 285}, {{-66, 74, 0}, 200}, {{66, 74, 0}, 160}, {{128, -12, 0}, 75}}};

// The hand's parent; anchor 0 (single row, lower row, landing of dealt cards) and anchor 1 (upper row).
// The lower row sits low enough that the upper one, a row gap above, stays clear of the played cards.
inline constexpr engine::Vec3 kHandParent{0, -298, 0};
inline constexpr engine::Vec3 kHandAnchor0{0, 0, 0};
inline constexpr engine::Vec3 kHandAnchor1{0, kHandRowGap, 0};

inline constexpr engine::Vec3 kDeckPosition{0, 0, 0};
// The pot sits right of the played cards, clear of the top seat's name and of every landing spot.
inline constexpr engine::Vec3 kPotChipPosition{262, 8, 0};
inline constexpr engine::Vec3 kPotLabelPosition{354, 0, 0};
inline constexpr engine::Vec3 kBetCaptionPosition{354, 32, 0};
inline constexpr engine::Vec3 kStatusPanelPosition{0, -132, 0};
