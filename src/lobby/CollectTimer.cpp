#include "lobby/CollectTimer.h"

#include <cstdio>

namespace {

// Two digits at least, a leading minus for negative components (the "00" custom format).
std::string twoDigits(int64_t value) {
    char buf[32];
    if (value < 0) {
        std::snprintf(buf, sizeof buf, "-%02lld", static_cast<long long>(-value));
    } else {
        std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(value));
    }
    return buf;
}

}  // namespace

std::string formatCollectTimer(int64_t totalSeconds) {
    // Components truncate toward zero, so a negative span has negative components.
    const int64_t hours = (totalSeconds / 3600) % 24;
    const int64_t minutes = (totalSeconds / 60) % 60;
    const int64_t seconds = totalSeconds % 60;
    if (hours <= 0) return twoDigits(minutes) + ":" + twoDigits(seconds);
    return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
}
