#pragma once
// The table's random draws (the throwing hint, the advert chance, the coin burst); tests replace
// `range` to make a draw certain.
#include <functional>

struct TableRandom {
    // An integer from lo to hi, both included; empty: `shared`.
    std::function<int(int lo, int hi)> range;
    // What every table draws when its own `range` is empty; empty: a generator seeded at start.
    // The screenshot scenes set it so that a scene looks the same at every run.
    static std::function<int(int lo, int hi)> shared;

    int Range(int lo, int hi) const;
};
