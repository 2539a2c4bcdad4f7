#include "engine/core/GraphemeBreak.h"

#include <algorithm>

// breakRanges() is defined by the table the build generates (scripts/grapheme-table.cpp).

namespace engine::utf8 {

namespace {

bool isExtend(BreakClass c) {
    return c == BreakClass::Extend || c == BreakClass::ExtendMark || c == BreakClass::Virama;
}

bool isControl(BreakClass c) {
    return c == BreakClass::Control || c == BreakClass::CR || c == BreakClass::LF;
}

}  // namespace

BreakClass breakClassOf(char32_t cp) {
    const auto ranges = breakRanges();
    auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                               [](char32_t c, const BreakRange& r) { return c < r.first; });
    if (it == ranges.begin()) return BreakClass::Other;
    --it;
    return cp <= it->last ? it->cls : BreakClass::Other;
}

bool GraphemeRules::joins(BreakClass next) const {
    using enum BreakClass;
    const BreakClass prev = prev_;
    if (prev == CR && next == LF) return true;
    if (isControl(prev) || isControl(next)) return false;
    // Hangul syllables: leading, vowel and trailing jamo in their order.
    if (prev == L && (next == L || next == V || next == LV || next == LVT)) return true;
    if ((prev == LV || prev == V) && (next == V || next == T)) return true;
    if ((prev == LVT || prev == T) && next == T) return true;
    if (isExtend(next) || next == ZWJ || next == SpacingMark) return true;
    if (prev == Prepend) return true;
    if (next == LinkingConsonant && conjunct_ == Conjunct::Virama) return true;
    if (next == Pictographic && zwjAfterPictograph_) return true;
    // Flags: regional indicators pair up from the first of a run.
    return next == RegionalIndicator && regionalRun_ % 2 == 1;
}

bool GraphemeRules::breakBefore(BreakClass next) {
    using enum BreakClass;
    const bool boundary = started_ && !joins(next);
    started_ = true;

    regionalRun_ = next == RegionalIndicator ? regionalRun_ + 1 : 0;
    zwjAfterPictograph_ = next == ZWJ && pictographRun_;
    if (next == Pictographic) pictographRun_ = true;
    else if (!isExtend(next)) pictographRun_ = false;
    // A consonant, marks, a virama, marks: the next consonant joins (ZWJ counts as a mark here).
    if (next == LinkingConsonant) conjunct_ = Conjunct::Consonant;
    else if (next == Virama && conjunct_ != Conjunct::None) conjunct_ = Conjunct::Virama;
    else if (next != ExtendMark && next != ZWJ && next != Virama) conjunct_ = Conjunct::None;

    prev_ = next;
    return boundary;
}

}  // namespace engine::utf8
