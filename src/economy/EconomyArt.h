#pragma once
// The economy's own pictures, drawn by code in the palette of core/Style.h: the prize wheel and
// its pointer, growing chip piles, coins, the page dot and the white swatch texture.
#include "engine/scene/Sprite.h"

namespace economy {

inline constexpr int kWheelSegments = 8;
inline constexpr int kChipPileCount = 5;
inline constexpr int kCoinCount = 3;

// Registers every picture ("economy/wheel", "economy/chips-0", ...) that is not registered yet.
void registerEconomyArt(engine::SpriteCatalog& catalog);

}  // namespace economy
