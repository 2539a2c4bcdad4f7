#pragma once
// One seat's score row. No table event fills it; it stays all zero.
#include <cstdint>

struct HandData {
    int32_t Bid = 0;
    int32_t Made = 0;
    int32_t RoundBags = 0;
    int32_t Bonus = 0;
    int32_t RoundPoints = 0;
    int32_t BagPenalty = 0;
    int32_t TotalBags = 0;
    int32_t TotalPoints = 0;
};
