// Writes the grapheme break table (argv[1]): the BreakClass of every code point as the build's
// ICU sees it, as sorted ranges without Other. Built and run by the build
// (src/engine/CMakeLists.txt), so the programs need no ICU at run time (core/GraphemeBreak.h).
//
// The sets are the ones ICU's character break rules use, written the same way, so a new ICU
// moves the table with it; a code point whose roles no class stands for stops the build.
#include <unicode/uchar.h>
#include <unicode/uclean.h>
#include <unicode/uset.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GraphemeBreak.h"

using engine::utf8::BreakClass;
using engine::utf8::BreakRange;

namespace {

const char* nameOf(BreakClass c) {
    switch (c) {
        case BreakClass::Other: return "Other";
        case BreakClass::CR: return "CR";
        case BreakClass::LF: return "LF";
        case BreakClass::Control: return "Control";
        case BreakClass::Extend: return "Extend";
        case BreakClass::ExtendMark: return "ExtendMark";
        case BreakClass::Virama: return "Virama";
        case BreakClass::ZWJ: return "ZWJ";
        case BreakClass::RegionalIndicator: return "RegionalIndicator";
        case BreakClass::Prepend: return "Prepend";
        case BreakClass::SpacingMark: return "SpacingMark";
        case BreakClass::L: return "L";
        case BreakClass::V: return "V";
        case BreakClass::T: return "T";
        case BreakClass::LV: return "LV";
        case BreakClass::LVT: return "LVT";
        case BreakClass::Pictographic: return "Pictographic";
        case BreakClass::LinkingConsonant: return "LinkingConsonant";
    }
    return "?";
}

USet* openSet(const char* pattern) {
    std::u16string text(pattern, pattern + std::char_traits<char>::length(pattern));
    UErrorCode status = U_ZERO_ERROR;
    USet* set = uset_openPattern(text.c_str(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "grapheme-table: bad set %s: %s\n", pattern, u_errorName(status));
        return nullptr;
    }
    return set;
}

struct IndicSets {
    USet* virama;
    USet* consonant;
};

// The class of one code point, or nothing when it has roles no class stands for.
std::optional<BreakClass> classify(UChar32 cp, const IndicSets& indic) {
    const auto gcb = static_cast<UGraphemeClusterBreak>(u_getIntPropertyValue(cp, UCHAR_GRAPHEME_CLUSTER_BREAK));
    const bool pictograph = u_hasBinaryProperty(cp, UCHAR_EXTENDED_PICTOGRAPHIC);
    const bool virama = uset_contains(indic.virama, cp);
    const bool consonant = uset_contains(indic.consonant, cp);
    const bool mark = gcb == U_GCB_EXTEND && u_getCombiningClass(cp) != 0;
    if (pictograph + virama + consonant > 1) return std::nullopt;
    if ((pictograph || consonant) && gcb != U_GCB_OTHER) return std::nullopt;
    if (virama) return mark ? std::optional(BreakClass::Virama) : std::nullopt;
    if (pictograph) return BreakClass::Pictographic;
    if (consonant) return BreakClass::LinkingConsonant;
    switch (gcb) {
        case U_GCB_OTHER: return BreakClass::Other;
        case U_GCB_CR: return BreakClass::CR;
        case U_GCB_LF: return BreakClass::LF;
        case U_GCB_CONTROL: return BreakClass::Control;
        case U_GCB_EXTEND: return mark ? BreakClass::ExtendMark : BreakClass::Extend;
        case U_GCB_ZWJ: return BreakClass::ZWJ;
        case U_GCB_REGIONAL_INDICATOR: return BreakClass::RegionalIndicator;
        case U_GCB_PREPEND: return BreakClass::Prepend;
        case U_GCB_SPACING_MARK: return BreakClass::SpacingMark;
        case U_GCB_L: return BreakClass::L;
        case U_GCB_V: return BreakClass::V;
        case U_GCB_T: return BreakClass::T;
        case U_GCB_LV: return BreakClass::LV;
        case U_GCB_LVT: return BreakClass::LVT;
        default: return std::nullopt;  // the emoji classes Unicode 11 retired
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: grapheme-table OUT.cpp\n");
        return 2;
    }
    // ICU's character break rules name the conjunct-forming letters this way.
    const char* scripts = "[\\p{Gujr}\\p{sc=Telu}\\p{sc=Mlym}\\p{sc=Orya}\\p{sc=Beng}\\p{sc=Deva}";
    const IndicSets indic{openSet((std::string(scripts) + "&\\p{Indic_Syllabic_Category=Virama}]").c_str()),
                          openSet((std::string(scripts) + "&\\p{Indic_Syllabic_Category=Consonant}]").c_str())};
    if (!indic.virama || !indic.consonant) return 1;

    std::vector<BreakRange> ranges;
    for (UChar32 cp = 0; cp <= 0x10FFFF; ++cp) {
        const auto cls = classify(cp, indic);
        if (!cls) {
            std::fprintf(stderr, "grapheme-table: U+%04X has roles no BreakClass stands for\n", static_cast<unsigned>(cp));
            return 1;
        }
        if (*cls == BreakClass::Other) continue;
        const auto c = static_cast<char32_t>(cp);
        if (!ranges.empty() && ranges.back().cls == *cls && ranges.back().last + 1 == c) ranges.back().last = c;
        else ranges.push_back({c, c, *cls});
    }
    uset_close(indic.virama);
    uset_close(indic.consonant);

    std::ostringstream out;
    out << "// Generated by scripts/grapheme-table.cpp from ICU " << U_ICU_VERSION << " (Unicode " << U_UNICODE_VERSION
        << "). Do not edit.\n#include \"engine/core/GraphemeBreak.h\"\n\nnamespace engine::utf8 {\n\nnamespace {\n\n"
        << "using enum BreakClass;\n\nconstexpr BreakRange kRanges[] = {\n";
    char line[80];
    for (const BreakRange& r : ranges) {
        std::snprintf(line, sizeof line, "    {0x%04X, 0x%04X, %s},\n", static_cast<unsigned>(r.first),
                      static_cast<unsigned>(r.last), nameOf(r.cls));
        out << line;
    }
    out << "};\n\n}  // namespace\n\nstd::span<const BreakRange> breakRanges() { return kRanges; }\n\n"
        << "}  // namespace engine::utf8\n";
    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    u_cleanup();
    return file.good() ? 0 : 1;
}
