#pragma once
// Grapheme cluster boundaries: the break class of every code point and the rules that join code
// points into one user-perceived character (used by Utf8.cpp; the tests compare it with ICU).
//
// Decisions:
// - The rules are our own because ICU's libraries cost a phone-sized process about 1.7 MiB of
//   resident memory for this one job (bench/table_memory.py: the peak at a table fell by 1.4 MiB).
//   They are the ones the build's ICU (72, Unicode 15.0) applies to characters, Indic conjuncts
//   included (consonant, virama, consonant stays one character in Devanagari, Bengali, Gujarati,
//   Oriya, Telugu and Malayalam), so the text fields behave exactly as they did with ICU.
// - The classes come from a table written at build time by scripts/grapheme-table.cpp, a host
//   tool that asks the build's ICU; ICU is a build dependency only. The table is sorted ranges of
//   code points with their class (about 1,500, 18 KB), searched by bisection; Other, the class of
//   most code points, is whatever falls between ranges and takes no entries.
// - Each class is one of the combinations the rules tell apart (an Extend with a non-zero
//   combining class, a virama), so one lookup answers every rule; the tool stops the build if a
//   new ICU gives a code point two roles that no class stands for.
#include <cstdint>
#include <span>

namespace engine::utf8 {

enum class BreakClass : std::uint8_t {
    Other,
    CR,
    LF,
    Control,
    Extend,            // Extend with combining class 0 (variation selectors, skin tones, ...)
    ExtendMark,        // Extend with a non-zero combining class: may stand inside a conjunct
    Virama,            // a virama of the scripts whose conjuncts hold together (also an Extend)
    ZWJ,
    RegionalIndicator,
    Prepend,
    SpacingMark,
    L,
    V,
    T,
    LV,
    LVT,
    Pictographic,      // Extended_Pictographic
    LinkingConsonant,  // a consonant of those scripts
};

struct BreakRange {
    char32_t first, last;
    BreakClass cls;
};

// Sorted, disjoint, without Other.
std::span<const BreakRange> breakRanges();
BreakClass breakClassOf(char32_t cp);

// Fed the classes of a text's code points in order, tells whether a boundary falls before each.
class GraphemeRules {
public:
    bool breakBefore(BreakClass next);

private:
    bool joins(BreakClass next) const;

    bool started_ = false;
    BreakClass prev_ = BreakClass::Other;
    unsigned regionalRun_ = 0;     // regional indicators just before, for pairing flags
    bool pictographRun_ = false;   // the last ones are a pictograph and Extends
    bool zwjAfterPictograph_ = false;
    enum class Conjunct : std::uint8_t { None, Consonant, Virama } conjunct_ = Conjunct::None;
};

}  // namespace engine::utf8
