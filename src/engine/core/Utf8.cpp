#include "engine/core/Utf8.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace engine::utf8 {

namespace {

// Length of the well-formed sequence at text[i], or 0 when it is ill-formed (overlong forms,
// surrogates and values above U+10FFFF included).
std::size_t sequenceAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

std::string sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceAt(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

bool valid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::size_t codePoints(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
    std::vector<std::size_t> bounds{0};
    if (text.empty()) return bounds;
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_SUCCESS(status)) ubrk_setUText(it, ut, &status);
    if (U_SUCCESS(status)) {
        for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it))
            bounds.push_back(static_cast<std::size_t>(b));
    }
    if (it) ubrk_close(it);
    if (ut) utext_close(ut);
    if (bounds.back() != text.size()) {
        // Without ICU's answer every code point counts as one character.
        bounds = {0};
        for (std::size_t i = 1; i <= text.size(); ++i)
            if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) bounds.push_back(i);
    }
    return bounds;
}

std::size_t graphemeCount(std::string_view text) {
    return graphemeBoundaries(text).size() - 1;
}

std::size_t previousGrapheme(std::string_view text, std::size_t at) {
    const auto bounds = graphemeBoundaries(text);
    auto it = std::lower_bound(bounds.begin(), bounds.end(), at);
    return it == bounds.begin() ? 0 : *std::prev(it);
}

std::size_t nextGrapheme(std::string_view text, std::size_t at) {
    const auto bounds = graphemeBoundaries(text);
    auto it = std::upper_bound(bounds.begin(), bounds.end(), at);
    return it == bounds.end() ? text.size() : *it;
}

std::string_view prefixWithin(std::string_view text, std::size_t limit) {
    // Past 4 bytes a code point the limit is reached, so a huge paste is looked at only that far.
    const std::string_view head = text.substr(0, std::min(text.size(), 4 * (limit + 1)));
    std::size_t end = 0, counted = 0, last = 0;
    for (std::size_t b : graphemeBoundaries(head)) {
        counted += codePoints(head.substr(last, b - last));
        last = b;
        if (counted > limit) break;
        end = b;
    }
    return text.substr(0, end);
}

}  // namespace engine::utf8
