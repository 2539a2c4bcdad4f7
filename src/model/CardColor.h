#pragma once
// Card tints as eight-digit hexadecimal strings: red, green, blue, alpha.
#include <string>

#include "model/TableColor.h"

struct CardColor {
    std::string Normal = "FFFFFFFF";
    std::string NormalDisable = "BABABAFF";
    std::string Selected = "A7FFFFFF";
    std::string Trump = "A7FFBDFF";
};

// "RRGGBBAA" as a colour with channels in 0..1; opaque white and a logged warning when it does not parse.
TableColor HexToColor(const std::string& hex);
