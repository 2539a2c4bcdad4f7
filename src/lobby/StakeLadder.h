#pragma once
// Which stakes of the ladder the table chooser offers, and which one it opens on.
#include <cstdint>
#include <vector>

// Highest slider index: the last stake the chips cover (chips >= stake); 0 when none is covered.
int stakeSliderMax(const std::vector<int32_t>& ladder, double chips);

// Index of the first stake at least the last table's boot amount (0 when there is none),
// clamped into 0..sliderMax the way the slider clamps its value.
int stakePreselection(const std::vector<int32_t>& ladder, double bootAmount, int sliderMax);

// The stake at a slider index; 0 for an index outside the ladder (an empty ladder has no stake).
int32_t stakeAt(const std::vector<int32_t>& ladder, int index);
