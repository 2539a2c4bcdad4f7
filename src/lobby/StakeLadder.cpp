/*
 * Pure index arithmetic over the stake ladder, without state.
 */
#include "lobby/StakeLadder.h"

#include <algorithm>

int stakeSliderMax(const std::vector<int32_t>& ladder, double chips) {
    int last = 0;
    // With stakes 100, 500 and 1000, 700 chips give index 1.
    for (size_t i = 0; i < ladder.size(); ++i)
        if (chips >= ladder[i]) last = static_cast<int>(i);
    return last;
}

int stakePreselection(const std::vector<int32_t>& ladder, double bootAmount, int sliderMax) {
    int first = 0;
    for (size_t i = 0; i < ladder.size(); ++i) {
        if (ladder[i] >= bootAmount) {
            first = static_cast<int>(i);
            break;
        }
    }
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    return std::clamp(first, 0, std::max(sliderMax, 0));
}

int32_t stakeAt(const std::vector<int32_t>& ladder, int index) {
    if (index < 0 || static_cast<size_t>(index) >= ladder.size()) return 0;
    return ladder[static_cast<size_t>(index)];
}
