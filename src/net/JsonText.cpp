#include "net/JsonText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace net {
namespace {

// Rejects deep nesting before the parser sees it, so hostile input never builds a deep tree.
bool depthWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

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
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Parse the magnitude as unsigned so the most negative value fits.
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    using Limits = std::numeric_limits<Int>;
    if (negative) {
        if (magnitude > static_cast<uint64_t>(Limits::max()) + 1) return std::nullopt;
        return static_cast<Int>(-static_cast<int64_t>(magnitude - 1) - 1);
    }
    if (magnitude > static_cast<uint64_t>(Limits::max())) return std::nullopt;
    return static_cast<Int>(magnitude);
}

void appendReplacement(std::string& out) {
    out += "\xEF\xBF\xBD";
}

// Length of the well-formed UTF-8 sequence at `i`, or 0 when the bytes there are not one.
size_t utf8Length(std::string_view t, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(t[k]); };
    auto cont = [&](size_t k) { return k < t.size() && (b(k) & 0xC0) == 0x80; };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(i + 1) || !cont(i + 2)) return 0;
        if (c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
        if (c == 0xED && b(i + 1) >= 0xA0) return 0;  // an encoded surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        if (c == 0xF0 && b(i + 1) < 0x90) return 0;
        if (c == 0xF4 && b(i + 1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

// The UTF-16 unit of a "\uXXXX" escape starting at `i`, when there is one.
std::optional<unsigned> unicodeEscape(std::string_view t, size_t i) {
    if (i + 6 > t.size() || t[i] != '\\' || t[i + 1] != 'u') return std::nullopt;
    unsigned v = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
        char c = t[k];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + unsigned(d);
    }
    return v;
}

// Invalid UTF-8 bytes and unpaired surrogate escapes become U+FFFD, so one bad character in a
// string costs that character and not the whole document. Everything else is copied as it is.
std::string repairText(std::string_view t) {
    std::string out;
    out.reserve(t.size() + 16);
    bool inString = false;
    size_t i = 0;
    while (i < t.size()) {
        char c = t[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            size_t n = utf8Length(t, i);
            if (n == 0) {
                appendReplacement(out);
                ++i;
            } else {
                out.append(t.substr(i, n));
                i += n;
            }
            continue;
        }
        if (!inString) {
            if (c == '"') inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '"') {
            inString = false;
            out += c;
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= t.size()) {
            out += c;
            ++i;
            continue;
        }
        auto unit = unicodeEscape(t, i);
        if (!unit) {
            out.append(t.substr(i, 2));
            i += 2;
            continue;
        }
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            auto low = unicodeEscape(t, i + 6);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                out.append(t.substr(i, 12));
                i += 12;
            } else {
                out += "\\uFFFD";
                i += 6;
            }
        } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
            out += "\\uFFFD";
            i += 6;
        } else {
            out.append(t.substr(i, 6));
            i += 6;
        }
    }
    return out;
}

}  // namespace

std::optional<Json> parseJson(std::string_view text, std::string* error) {
    if (!depthWithin(text, kMaxJsonDepth)) {
        if (error) *error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        // Only a failed parse pays for the repair pass.
        std::string repaired = repairText(text);
        if (repaired != text) value = Json::parse(repaired, nullptr, /*allow_exceptions=*/false);
    }
    if (value.is_discarded()) {
        if (error) *error = "not JSON";
        return std::nullopt;
    }
    return value;
}

std::string compactText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string indentedText(const Json& value) {
    return value.dump(4, ' ', false, Json::error_handler_t::replace);
}

std::string unquotedText(const Json& value) {
    std::string text = value.is_string() ? value.get<std::string>() : compactText(value);
    size_t begin = text.find_first_not_of('"');
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of('"');
    return text.substr(begin, end - begin + 1);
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
            if (!inIntegerPart || cleaned.empty()) return std::nullopt;
            continue;
        }
        cleaned.push_back(c);
    }
    if (cleaned.empty() ||
        !(std::isdigit(static_cast<unsigned char>(cleaned.front())) || cleaned.front() == '.'))
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(cleaned.data(), cleaned.data() + cleaned.size(), value);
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
