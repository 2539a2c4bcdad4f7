#pragma once
// Text of the timed-bonus countdown.
#include <cstdint>
#include <string>

// "mm:ss" while the hours component is 0 or less, otherwise "hh:mm:ss"; only the hours component
// of the span is shown, whole days are dropped (as a time span's components work).
std::string formatCollectTimer(int64_t totalSeconds);
