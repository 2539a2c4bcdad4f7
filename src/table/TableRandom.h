#pragma once
// The table's random draws (the throwing hint, the advert chance, the coin burst); tests replace
// `range` to make a draw certain.
#include <functional>

struct TableRandom {
    // An integer from lo to hi, both included; empty: a shared generator seeded at start.
    std::function<int(int lo, int hi)> range;

    int Range(int lo, int hi) const;
};
