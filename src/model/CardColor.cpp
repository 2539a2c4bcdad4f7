/*
 * Turns a string of hexadecimal digits into a colour, two digits to a channel.
 */
#include "model/CardColor.h"

#include "engine/io/Log.h"

namespace {
int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
}  // namespace

TableColor HexToColor(const std::string& hex) {
    float channel[4];
    for (int i = 0; i < 4; ++i) {
        size_t at = static_cast<size_t>(i) * 2;
        // A string that is too short fails here before an index can pass its end; characters after
        // the eighth are not looked at.
        bool present = at + 1 < hex.size();
        int hi = present ? hexDigit(hex[at]) : -1;
        int lo = present ? hexDigit(hex[at + 1]) : -1;
        if (hi < 0 || lo < 0) {
            engine::log().warn("[table] Something Wrong with parse string to Hex !!");
            return TableColor{};
        }
        // "BA" is 11 * 16 + 10 = 186, which gives about 0.73.
        channel[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return TableColor{channel[0], channel[1], channel[2], channel[3]};
}
