// Arbitrary bytes through the link's JSON parser beside nlohmann's own: whatever both accept must
// come out the same tree, with the same kind of every number and the same order of keys.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/JsonText.h"

namespace {

bool sameKinds(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        auto x = a.begin(), y = b.begin();
        for (; x != a.end() && y != b.end(); ++x, ++y)
            if (x.key() != y.key() || !sameKinds(x.value(), y.value())) return false;
        return x == a.end() && y == b.end();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameKinds(a[i], b[i])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto ours = net::parseJson(text);
    Json theirs = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    // Ours refuses only what nests too deep; it reads bad UTF-8 that nlohmann refuses.
    if (!ours || theirs.is_discarded()) return 0;
    if (*ours != theirs || !sameKinds(*ours, theirs)) __builtin_trap();
    return 0;
}
