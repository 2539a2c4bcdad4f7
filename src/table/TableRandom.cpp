/*
 * Draws an integer from the first source that is set: the instance's own, then the shared one,
 * then a generator seeded once.
 */
#include "table/TableRandom.h"

#include <random>

std::function<int(int lo, int hi)> TableRandom::shared;

int TableRandom::Range(int lo, int hi) const {
    if (range) return range(lo, hi);
    if (shared) return shared(lo, hi);
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(lo, hi)(generator);
}
