#pragma once

// Warnings of the text catalogue and the rules texts; one place to point at the game's log.

#include <iostream>
#include <string_view>

inline void profileLog(std::string_view line) {
    std::cerr << "[profile] " << line << '\n';
}
