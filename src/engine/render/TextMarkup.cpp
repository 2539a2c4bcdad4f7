/*
 * Turns label markup into coloured text spans, and UTF-8 into code points. parseColorMarkup()
 * makes one pass with a stack of colours whose top applies to the text being gathered;
 * stripColorMarkup() runs the same parser and keeps just the text, so both agree on what counts as
 * a tag.
 */
#include "engine/render/TextMarkup.h"

#include <optional>

namespace engine {

namespace {

std::optional<Rgba> parseHexColor(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : hex) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    // Six digits get an opaque alpha appended, so FF8000 becomes FF8000FF and both forms unpack
    // alike.
    if (hex.size() == 6) v = (v << 8) | 0xFF;
    return Rgba{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

}  // namespace

std::vector<ColorSpan> parseColorMarkup(std::string_view markup, Rgba base) {
    std::vector<ColorSpan> spans;
    std::vector<Rgba> stack{base};
    std::string current;
    // Must run before the stack changes, as the gathered text takes the colour on top.
    // Neighbouring text of equal colour joins the previous span.
    auto flush = [&] {
        if (current.empty()) return;
        if (!spans.empty() && spans.back().color == stack.back())
            spans.back().text += current;
        else
            spans.push_back({current, stack.back()});
        current.clear();
    };
    size_t i = 0;
    while (i < markup.size()) {
        // Entities are decoded once and stepped over, so "&amp;lt;" comes out as the text "&lt;"
        // and not as "<".
        if (markup.substr(i).starts_with("&lt;")) {  // escaped outside text (engine::escapeMarkup)
            current += '<';
            i += 4;
            continue;
        }
        if (markup.substr(i).starts_with("&amp;")) {
            current += '&';
            i += 5;
            continue;
        }
        if (markup[i] == '<') {
            size_t close = markup.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = markup.substr(i + 1, close - i - 1);
                if (tag.starts_with("color=#")) {
                    if (auto c = parseHexColor(tag.substr(7))) {
                        flush();
                        stack.push_back(*c);
                        i = close + 1;
                        continue;
                    }
                } else if (tag == "/color") {
                    flush();
                    // The base colour stays at the bottom. A surplus closing tag is swallowed
                    // without effect.
                    if (stack.size() > 1) stack.pop_back();
                    i = close + 1;
                    continue;
                }
            }
        }
        // Also takes a "<" that opened no known tag; the rest of that tag then follows as ordinary
        // text.
        current += markup[i++];
    }
    flush();
    return spans;
}

std::string stripColorMarkup(std::string_view markup) {
    std::string out;
    for (const auto& s : parseColorMarkup(markup, {})) out += s.text;
    return out;
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length; 0 marks a byte that can't start a character.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Steps over one byte only, so what follows a broken sequence survives: C3 41 gives
            // U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

}  // namespace engine
