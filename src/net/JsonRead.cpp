#include "net/JsonRead.h"

#include <cmath>
#include <limits>
#include <optional>

#include "net/JsonText.h"

namespace net {

namespace {

const Json* findKey(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// A number is read as it is held, never through its text; a string by the text rules. A
// fraction, a boolean, null, an object or an array reads as no integer, as their texts would.
template <typename Int>
std::optional<Int> integerOf(const Json& value) {
    using Limits = std::numeric_limits<Int>;
    if (value.is_number_unsigned()) {
        uint64_t n = value.get<uint64_t>();
        if (n > static_cast<uint64_t>(Limits::max())) return std::nullopt;
        return static_cast<Int>(n);
    }
    if (value.is_number_integer()) {
        int64_t n = value.get<int64_t>();
        if (n < Limits::min() || n > Limits::max()) return std::nullopt;
        return static_cast<Int>(n);
    }
    if (!value.is_string()) return std::nullopt;
    std::string_view text = unquoted(value.get_ref<const std::string&>());
    if constexpr (sizeof(Int) == sizeof(int32_t)) {
        return parseInt32(text);
    } else {
        return parseInt64(text);
    }
}

std::optional<double> doubleOf(const Json& value) {
    if (value.is_number()) {
        double n = value.get<double>();
        return std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    return parseDouble(unquoted(value.get_ref<const std::string&>()));
}

}  // namespace

std::string checkSTRINGParseAndGetValue(const Json& obj, std::string_view key, const std::string& def) {
    const Json* value = findKey(obj, key);
    return value ? unquotedText(*value) : def;
}

int32_t checkINTParseAndGetValue(const Json& obj, std::string_view key, int32_t def) {
    const Json* value = findKey(obj, key);
    return value ? integerOf<int32_t>(*value).value_or(0) : def;
}

int64_t checkLONGParseAndGetValue(const Json& obj, std::string_view key, int64_t def) {
    const Json* value = findKey(obj, key);
    return value ? integerOf<int64_t>(*value).value_or(0) : def;
}

double checkDOUBLEParseAndGetValue(const Json& obj, std::string_view key, double def) {
    const Json* value = findKey(obj, key);
    return value ? doubleOf(*value).value_or(0) : def;
}

bool checkBOOLParseAndGetValue(const Json& obj, std::string_view key, bool def) {
    const Json* value = findKey(obj, key);
    // Only a JSON boolean: the text of any other value (a string "true" keeps its quotes) is no boolean.
    return value ? value->is_boolean() && value->get<bool>() : def;
}

}  // namespace net
