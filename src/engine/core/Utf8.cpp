/*
 * Walks UTF-8 text one sequence at a time and answers in byte offsets. sequenceAt() judges the
 * bytes; sanitize() and valid() use its verdict directly, while decodeAt() turns it into code
 * points for the grapheme rules. The grapheme queries build the full list of boundaries from the
 * start of the text on every call, so their cost grows with its length; prefixWithin() first cuts
 * the text down to avoid that.
 */
#include "engine/core/Utf8.h"

#include <algorithm>
#include <utility>

#include "engine/core/GraphemeBreak.h"

namespace engine::utf8 {

namespace {

struct Sequence {
    std::size_t length;  // of the sequence, or of the longest start of one when ill-formed (at least 1)
    bool wellFormed;
};

// The sequence at text[i]; overlong forms, surrogates and values above U+10FFFF are ill-formed.
Sequence sequenceAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return {1, true};
    std::size_t n = 0;
    // The permitted range of the second byte; the special leads below narrow it, while later bytes
    // need just the 10xxxxxx form.
    unsigned char lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 could start only overlong forms, so they end in the last branch with stray
    // continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // A smaller second byte would encode a value below 0x800, which is overlong; 0xF0 has the
        // same limit for values below 0x10000.
        if (c == 0xE0) lo = 0xA0;
        // A larger second byte would give a surrogate, from U+D800 on.
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        // A larger second byte would pass U+10FFFF.
        if (c == 0xF4) hi = 0x8F;
    } else {
        return {1, false};
    }
    std::size_t k = 1;
    for (; k < n && i + k < text.size(); ++k) {
        const unsigned char b = byte(i + k);
        if (k == 1 ? b < lo || b > hi : (b & 0xC0) != 0x80) break;
    }
    // Text that ends early stops the loop too: a final E2 82 gives length 2, ill-formed.
    return {k, k == n};
}

// The code point at text[i] and its length. An ill-formed start of a sequence reads as one
// U+FFFD, as ICU's UTF-8 reader takes it, so broken text splits into the characters it did when
// ICU found the boundaries.
std::pair<char32_t, std::size_t> decodeAt(std::string_view text, std::size_t i) {
    const Sequence s = sequenceAt(text, i);
    if (!s.wellFormed) return {U'\uFFFD', s.length};
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // The mask strips the length marker from the lead byte. E2 82 AC gives 2, then 0x82, then
    // 0x20AC.
    char32_t cp = static_cast<unsigned char>(text[i]) & kLeadBits[s.length];
    for (std::size_t k = 1; k < s.length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return {cp, s.length};
}

}  // namespace

std::string sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Sequence s = sequenceAt(text, i);
        if (!s.wellFormed) {
            out += "\xEF\xBF\xBD";
            // Steps one byte, not s.length, so a cut-off E2 82 becomes two replacement characters
            // where decodeAt() reads one.
            ++i;
        } else {
            out.append(text.substr(i, s.length));
            i += s.length;
        }
    }
    return out;
}

bool valid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Sequence s = sequenceAt(text, i);
        if (!s.wellFormed) return false;
        i += s.length;
    }
    return true;
}

// Does not check cp: the caller must pass neither a surrogate nor a value above U+10FFFF.
void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t codePoints(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
    std::vector<std::size_t> bounds{0};
    // One object sees the code points in order, as a boundary depends on what came before.
    GraphemeRules rules;
    for (std::size_t i = 0; i < text.size();) {
        const auto [cp, length] = decodeAt(text, i);
        if (rules.breakBefore(breakClassOf(cp))) bounds.push_back(i);
        i += length;
    }
    // Empty text keeps the single 0, which makes graphemeCount() 0.
    if (!text.empty()) bounds.push_back(text.size());
    return bounds;
}

std::size_t graphemeCount(std::string_view text) {
    return graphemeBoundaries(text).size() - 1;
}

std::size_t previousGrapheme(std::string_view text, std::size_t at) {
    const auto bounds = graphemeBoundaries(text);
    // Finds the first boundary not below `at`, so the one before it is strictly smaller. With
    // boundaries 0, 3, 7, both 5 and 7 lead to 3.
    auto it = std::lower_bound(bounds.begin(), bounds.end(), at);
    return it == bounds.begin() ? 0 : *std::prev(it);
}

std::size_t nextGrapheme(std::string_view text, std::size_t at) {
    const auto bounds = graphemeBoundaries(text);
    // Strictly greater, so a caret on a boundary moves on: with 0, 3, 7, offset 3 gives 7.
    auto it = std::upper_bound(bounds.begin(), bounds.end(), at);
    return it == bounds.end() ? text.size() : *it;
}

std::string_view prefixWithin(std::string_view text, std::size_t limit) {
    // Past 4 bytes a code point the limit is reached, so a huge paste is looked at only that far.
    const std::string_view head = text.substr(0, std::min(text.size(), 4 * (limit + 1)));
    // In well-formed text a shortened head still holds at least limit + 1 code points, so the loop
    // breaks before accepting a cluster split by the cut.
    std::size_t end = 0, counted = 0, last = 0;
    for (std::size_t b : graphemeBoundaries(head)) {
        counted += codePoints(head.substr(last, b - last));
        last = b;
        // A cluster is taken whole or not at all: with limit 3 and two clusters of 2 code points,
        // only the first stays.
        if (counted > limit) break;
        end = b;
    }
    return text.substr(0, end);
}

}  // namespace engine::utf8
