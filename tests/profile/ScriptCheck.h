#pragma once

// Helpers for checking that a translated text is written in its own script.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace scriptcheck {

struct Block {
    char32_t first;
    char32_t last;
    std::string_view name;
};

inline constexpr Block kGurmukhi{0x0A00, 0x0A7F, "Gurmukhi"};
inline constexpr Block kDevanagari{0x0900, 0x097F, "Devanagari"};

// Code points of a UTF-8 text, or nothing when the text is not valid UTF-8.
inline std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80           ? 0
                    : (lead >> 5) == 0x6  ? 1
                    : (lead >> 4) == 0xE  ? 2
                    : (lead >> 3) == 0x1E ? 3
                                          : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
        char32_t cp = extra == 0   ? lead
                      : extra == 1 ? (lead & 0x1F)
                      : extra == 2 ? (lead & 0x0F)
                                   : (lead & 0x07);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Colour spans ("<color=#ff0000>", "</color>") in the order they appear.
inline std::vector<std::string> colourTags(const std::string& text) {
    static const std::regex tag(R"(</?color(=#[0-9A-Fa-f]{3,8})?>)");
    std::vector<std::string> tags;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it)
        tags.push_back(it->str());
    return tags;
}

inline std::string withoutColourTags(const std::string& text) {
    static const std::regex tag(R"(</?color(=#[0-9A-Fa-f]{3,8})?>)");
    return std::regex_replace(text, tag, "");
}

// The standalone capital "X" that code replaces by a number.
inline std::string withoutNumberPlaceholder(const std::string& text) {
    static const std::regex placeholder(R"((^|[^A-Za-z])X(?=$|[^A-Za-z]))");
    return std::regex_replace(text, placeholder, "$1");
}

// Punctuation outside ASCII that any of our texts may use: dandas (shared by Gurmukhi), dashes,
// quotes, ellipsis, joiners and the no-break space.
inline bool isSharedPunctuation(char32_t cp) {
    switch (cp) {
        case 0x0964:
        case 0x0965:
        case 0x2013:
        case 0x2014:
        case 0x2018:
        case 0x2019:
        case 0x201C:
        case 0x201D:
        case 0x2026:
        case 0x200C:
        case 0x200D:
        case 0x00A0:
            return true;
        default:
            return false;
    }
}

struct Verdict {
    bool ok = true;
    std::string reason;
};

// Every letter of the text (after colour tags and, when asked, the number placeholder are taken
// out) must come from the block; ASCII digits and punctuation are free; at least one letter of the
// block must be there.
inline Verdict checkScript(const std::string& text, const Block& block, bool hasNumberPlaceholder) {
    std::string stripped = withoutColourTags(text);
    if (hasNumberPlaceholder) stripped = withoutNumberPlaceholder(stripped);
    const auto points = decodeUtf8(stripped);
    if (!points) return {false, "not valid UTF-8"};
    int inBlock = 0;
    for (char32_t cp : *points) {
        const bool asciiLetter = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
        if (asciiLetter) return {false, "holds Latin letters"};
        if (cp < 0x80 || isSharedPunctuation(cp)) continue;
        if (cp >= block.first && cp <= block.last) {
            ++inBlock;
            continue;
        }
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
        return {false, "holds " + std::string(code) + ", outside " + std::string(block.name)};
    }
    if (inBlock == 0) return {false, "has no " + std::string(block.name) + " letters"};
    return {};
}

}  // namespace scriptcheck
