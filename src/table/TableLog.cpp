#include "table/TableLog.h"

#include <iostream>

void tableLog(std::string_view line) { std::cerr << "[table] " << line << '\n'; }
