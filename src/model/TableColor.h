/*
 * A colour of four float channels, opaque white unless set, compared channel by channel.
 */
#pragma once
struct TableColor {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const TableColor&) const = default;
};
