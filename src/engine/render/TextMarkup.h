#pragma once
// Rich-text markup of labels: `<color=#RRGGBB>` spans (nestable, `</color>` closes), "&lt;" and "&amp;"
// for "<" and "&", plain text otherwise.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Rgba&) const = default;
};

struct ColorSpan {
    std::string text;
    Rgba color;
    bool operator==(const ColorSpan&) const = default;
};

// Splits markup into spans of one color each; an unknown or malformed tag stays as literal text.
std::vector<ColorSpan> parseColorMarkup(std::string_view markup, Rgba base);

// The text with every recognised tag removed.
std::string stripColorMarkup(std::string_view markup);

// The code points of UTF-8 text, as the text code needs them; invalid bytes decode to U+FFFD
// (utf8::append writes them back).
std::u32string decodeUtf8(std::string_view text);

}  // namespace engine
