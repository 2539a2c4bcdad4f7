#pragma once
// Debug lines of the table screens (events dropped, bad payloads).
#include <string_view>

void tableLog(std::string_view line);
