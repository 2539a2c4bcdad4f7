#pragma once
// The four suit symbols as shapes, for every picture that draws one (card faces, backdrops, table marks).
// Coordinates are a unit box: x and y in -1..1, y growing downwards.
#include <cmath>

#include "model/CardType.h"

namespace suitshape {

inline bool inCircle(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

inline bool inHeart(double x, double y) {
    return inCircle(x, y, -0.48, -0.3, 0.5) || inCircle(x, y, 0.48, -0.3, 0.5) ||
           (y >= -0.2 && y <= 0.95 && std::abs(x) <= 0.96 * (0.95 - y) / 1.15);
}

inline bool inDiamond(double x, double y) {
    return std::abs(x) / 0.75 + std::abs(y) <= 1.0;
}

inline bool inSpade(double x, double y) {
    return inCircle(x, y, -0.46, 0.2, 0.46) || inCircle(x, y, 0.46, 0.2, 0.46) ||
           (y <= 0.3 && y >= -0.95 && std::abs(x) <= 0.92 * (y + 0.95) / 1.25) ||
           (y >= 0.3 && y <= 0.98 && std::abs(x) <= 0.35 * (y - 0.3) / 0.68);
}

inline bool inClub(double x, double y) {
    return inCircle(x, y, 0, -0.5, 0.4) || inCircle(x, y, -0.5, 0.12, 0.4) ||
           inCircle(x, y, 0.5, 0.12, 0.4) || inCircle(x, y, 0, 0.05, 0.25) ||
           (y >= 0.1 && y <= 0.98 && std::abs(x) <= 0.35 * (y - 0.1) / 0.88);
}

inline bool inSuit(CardType suit, double x, double y) {
    switch (suit) {
        case CardType::l:
            return inHeart(x, y);
        case CardType::f:
            return inDiamond(x, y);
        case CardType::k:
            return inSpade(x, y);
        case CardType::c:
        default:
            return inClub(x, y);
    }
}

}  // namespace suitshape
