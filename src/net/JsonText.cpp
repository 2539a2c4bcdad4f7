/*
 * Prints JSON values as text and parses text into numbers and booleans. A value usually passes
 * through unquotedText first, and the resulting text then goes to one of the parsers. Those must
 * consume the whole text and report failure as an empty optional, leaving the fallback to the
 * caller. Both integer widths share one template, while doubles have their own rules.
 */
#include "net/JsonText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace net {
namespace {

std::string_view trimSpace(std::string_view text) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

template <typename Int>
std::optional<Int> parseInteger(std::string_view text) {
    text = trimSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The empty test is needed because all_of is true for an empty range, as after a lone "-". A
    // second sign, a comma or a fraction also stops here.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Parse the magnitude as unsigned so the most negative value fits.
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    using Limits = std::numeric_limits<Int>;
    if (negative) {
        // The negative side reaches one further: for int32_t, 2147483648 passes here and becomes
        // -2147483648.
        if (magnitude > static_cast<uint64_t>(Limits::max()) + 1) return std::nullopt;
        // Subtracting 1 before negating avoids forming +2^63, which int64_t cannot hold. For "-5"
        // this is -(4) - 1 = -5; for "-0" the unsigned wrap gives -(-1) - 1 = 0.
        return static_cast<Int>(-static_cast<int64_t>(magnitude - 1) - 1);
    }
    if (magnitude > static_cast<uint64_t>(Limits::max())) return std::nullopt;
    return static_cast<Int>(magnitude);
}

}  // namespace

std::string compactText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string indentedText(const Json& value) {
    return value.dump(4, ' ', false, Json::error_handler_t::replace);
}

// Strips the whole run of quotes at each end, not one matched pair, and keeps inner ones. The
// result points into the caller's characters, so these must outlive it.
std::string_view unquoted(std::string_view text) {
    size_t begin = text.find_first_not_of('"');
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of('"');
    return text.substr(begin, end - begin + 1);
}

std::string unquotedText(const Json& value) {
    if (value.is_string()) return std::string(unquoted(value.get_ref<const std::string&>()));
    // The copy is made while the temporary from compactText still exists; returning the view
    // itself would dangle.
    return std::string(unquoted(compactText(value)));
}

std::optional<int32_t> parseInt32(std::string_view text) {
    return parseInteger<int32_t>(text);
}

std::optional<int64_t> parseInt64(std::string_view text) {
    return parseInteger<int64_t>(text);
}

std::optional<double> parseDouble(std::string_view text) {
    text = trimSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digit grouping: commas are allowed in the integer part only.
    std::string cleaned;
    cleaned.reserve(text.size());
    bool inIntegerPart = true;
    for (char c : text) {
        if (c == '.' || c == 'e' || c == 'E') inIntegerPart = false;
        if (c == ',') {
            // A comma needs a digit before it, but group sizes are not checked: "1,234.5" gives
            // 1234.5 and "1,2" gives 12.
            if (!inIntegerPart || cleaned.empty()) return std::nullopt;
            continue;
        }
        cleaned.push_back(c);
    }
    // Without this test from_chars would accept "inf", "nan" or a second minus sign.
    if (cleaned.empty() ||
        !(std::isdigit(static_cast<unsigned char>(cleaned.front())) || cleaned.front() == '.'))
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(cleaned.data(), cleaned.data() + cleaned.size(), value);
    // Trailing characters fail here, and so does a value out of range such as "1e999".
    if (ec != std::errc() || end != cleaned.data() + cleaned.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<bool> parseBool(std::string_view text) {
    text = trimSpace(text);
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

}  // namespace net
