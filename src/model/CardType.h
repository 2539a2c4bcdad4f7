#pragma once
// The suit of a card. `k` is spades, the suit that outranks every other one.
enum class CardType { l = 0, c = 1, f = 2, k = 3 };
