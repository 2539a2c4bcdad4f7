#pragma once
// Parsing and printing JSON text at the edges of the server link, and the number rules of the
// defaulting readers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/Json.h"

namespace net {

inline constexpr int kMaxJsonDepth = 64;

// Parses one JSON document; nothing when it does not parse or nests deeper than kMaxJsonDepth
// (JsonParse.cpp).
// Invalid UTF-8 and unpaired "\uD800"-style escapes inside it are read as U+FFFD.
// `error` (optional) receives the reason.
std::optional<Json> parseJson(std::string_view text, std::string* error = nullptr);

// Compact JSON text; never throws (bad UTF-8 is replaced).
std::string compactText(const Json& value);
// Indented JSON text (4 spaces), for debug lines.
std::string indentedText(const Json& value);

// The text of a single value with the double quotes at both of its ends removed: a string's
// content, a number's digits, an object's or array's compact text.
std::string unquotedText(const Json& value);
// `text` without the double quotes at both of its ends.
std::string_view unquoted(std::string_view text);

// Whole-text parses with surrounding white space and a leading sign allowed.
std::optional<int32_t> parseInt32(std::string_view text);
std::optional<int64_t> parseInt64(std::string_view text);
// Decimal point ".", exponent and "," digit grouping allowed.
std::optional<double> parseDouble(std::string_view text);
// "true" or "false" in any case, surrounding white space allowed.
std::optional<bool> parseBool(std::string_view text);

}  // namespace net
