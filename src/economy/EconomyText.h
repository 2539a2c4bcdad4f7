#pragma once
// Joins text pieces; used where a short literal leads the text, which GCC 12's -Wrestrict
// misreads in `"$" + text`.
#include <initializer_list>
#include <string>
#include <string_view>

namespace economy {

inline std::string concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out += p;
    return out;
}

}  // namespace economy
