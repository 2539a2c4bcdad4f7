// Text: markup, the font chain, glyph coverage, HarfBuzz shaping of Gurmukhi and Devanagari, wrapping.
// The shaping check reads rendered pixel columns (SDL_ttf exposes no clusters): a pre-base vowel sign
// must leave its stem to the left of the consonant it belongs to.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "engine/core/Utf8.h"
#include "engine/render/TextMarkup.h"
#include "engine/render/TextRenderer.h"

using namespace engine;

namespace {

TextRenderer& text() {
    static TextRenderer r;
    return r;
}

struct InkBox {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
};

InkBox inkBox(const Bitmap& b) {
    InkBox box;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.alpha(x, y) > 64) {
                box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
                box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
            }
    return box;
}

// Where the base's lower body (below the headline, where the vowel sign's hook cannot be) sits
// in the word: the column offset with the smallest pixel difference.
struct Placement {
    int offset;
    long inkBefore;  // ink of the word left of the base, lower rows
    long inkAfter;   // ink of the word right of the base, lower rows
};

Placement placeBase(const Bitmap& word, const Bitmap& base) {
    InkBox bb = inkBox(base);
    int rowLo = bb.y0 + (bb.y1 - bb.y0) * 2 / 5, rowHi = std::min(bb.y1, word.height - 1);
    long best = LONG_MAX;
    int bestDx = 0;
    for (int dx = -bb.x0; dx + bb.x1 < word.width; ++dx) {
        long sad = 0;
        for (int y = rowLo; y <= rowHi; ++y)
            for (int x = bb.x0; x <= bb.x1; ++x)
                sad += std::abs(int(word.alpha(x + dx, y)) - int(base.alpha(x, y)));
        if (sad < best) best = sad, bestDx = dx;
    }
    Placement p{bestDx, 0, 0};
    for (int y = rowLo; y <= rowHi; ++y)
        for (int x = 0; x < word.width; ++x) {
            if (x < bb.x0 + bestDx) p.inkBefore += word.alpha(x, y);
            if (x > bb.x1 + bestDx) p.inkAfter += word.alpha(x, y);
        }
    return p;
}

}  // namespace

TEST(TextMarkup, SplitsColorSpansAndKeepsUnknownTags) {
    Rgba white{255, 255, 255, 255}, red{255, 0, 0, 255}, green{0, 0x80, 0, 255};
    struct Case {
        const char* markup;
        std::vector<ColorSpan> spans;
    } cases[] = {
        {"plain", {{"plain", white}}},
        {"a<color=#FF0000>b</color>c", {{"a", white}, {"b", red}, {"c", white}}},
        {"<color=#ff0000>x<color=#008000>y</color>z</color>", {{"x", red}, {"y", green}, {"z", red}}},
        {"<b>bold</b>", {{"<b>bold</b>", white}}},
        {"<color=#GG0000>bad</color>", {{"<color=#GG0000>bad", white}}},
        {"unclosed <color=#FF0000", {{"unclosed <color=#FF0000", white}}},
        {"</color>extra close", {{"extra close", white}}},
        {"<color=#FF0000></color>", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseColorMarkup(c.markup, white), c.spans) << c.markup;
    EXPECT_EQ(stripColorMarkup("Win <color=#FFD700>500</color> chips"), "Win 500 chips");
}

TEST(TextMarkup, DecodesUtf8AndReplacesInvalidBytes) {
    EXPECT_EQ(decodeUtf8("ਕਿ"), std::u32string(U"\u0A15\u0A3F"));
    EXPECT_EQ(decodeUtf8("a\xFF"
                         "b"),
              std::u32string(U"a\uFFFDb"));
    EXPECT_EQ(decodeUtf8("\xE0\xA4"), std::u32string(U"\uFFFD\uFFFD"));  // truncated sequence
    std::string back;
    for (char32_t c : decodeUtf8("हिंदी ₹ 😀")) utf8::append(back, c);
    EXPECT_EQ(back, "हिंदी ₹ 😀");
}

TEST(FontChain, FindsTheNotoFontsAndPicksOneFontPerRunOfScript) {
    ASSERT_TRUE(text().ready()) << text().error();
    auto runs = text().itemize("Hi ਸਤ ਸ੍ਰੀ, नमस्ते 100!");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].font, ChainFont::Sans);
    EXPECT_EQ(runs[0].text, "Hi ");
    EXPECT_EQ(runs[1].font, ChainFont::Gurmukhi);
    EXPECT_EQ(runs[1].text, "ਸਤ ਸ੍ਰੀ, ");  // spaces and punctuation stay with the script around them
    EXPECT_EQ(runs[2].font, ChainFont::Devanagari);
    EXPECT_EQ(runs[2].text, "नमस्ते 100!");
    // A color span splits a run even inside one script.
    auto colored = text().itemize("ਜਿੱਤ <color=#FFD700>੫੦੦</color>");
    ASSERT_EQ(colored.size(), 2u);
    EXPECT_EQ(colored[1].font, ChainFont::Gurmukhi);
    EXPECT_EQ(colored[1].color, (Rgba{0xFF, 0xD7, 0, 0xFF}));
}

TEST(FontChain, EveryCharacterOfTheThreeLanguagesHasAGlyphInItsFont) {
    ASSERT_TRUE(text().ready()) << text().error();
    for (const char* s : {"Play Now ₹ 1,000 — 5%", "ਖੇਡੋ ਹੁਣ। ਸ਼ੁਭ ਕਾਮਨਾਵਾਂ ੧੨੩", "अभी खेलें। क्षत्रिय ज्ञान ॥ १२३",
                          "ਪੰਜਾਬੀ (Panjabi) हिंदी"})
        EXPECT_TRUE(text().missingGlyphs(s).empty()) << s;
    // The check can fail: a character outside the chain is reported with the font it fell back to.
    auto missing = text().missingGlyphs("ok 中");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].codepoint, U'中');
}

TEST(Shaping, PreBaseVowelSignLandsBeforeItsConsonant) {
    ASSERT_TRUE(text().ready()) << text().error();
    TextStyle st;
    st.size = 64;
    struct Case {
        const char* word;
        const char* base;
    } cases[] = {
        {"कि", "क"}, {"मि", "म"}, {"स्थि", "स्थ"},  // Devanagari ि, also before a whole conjunct
        {"ਕਿ", "ਕ"}, {"ਸਿ", "ਸ"}, {"ਪ੍ਰਿ", "ਪ੍ਰ"},  // Gurmukhi ਿ, also before a subjoined ra
    };
    for (const auto& c : cases) {
        Bitmap word = text().render(c.word, st), base = text().render(c.base, st);
        ASSERT_GT(word.width, 0) << c.word;
        auto p = placeBase(word, base);
        EXPECT_GT(p.inkBefore, 4 * p.inkAfter + 255) << c.word << ": the vowel sign's stem is not left of "
                                                     << c.base << " (offset " << p.offset << ")";
    }
}

TEST(Shaping, CodepointByCodepointDrawingFailsTheSameCheck) {
    ASSERT_TRUE(text().ready()) << text().error();
    struct Case {
        const char* word;
        const char* base;
        ChainFont font;
    } cases[] = {{"कि", "क", ChainFont::Devanagari}, {"ਕਿ", "ਕ", ChainFont::Gurmukhi}};
    for (const auto& c : cases) {
        auto p =
            placeBase(text().renderUnshaped(c.word, 64, c.font), text().renderUnshaped(c.base, 64, c.font));
        EXPECT_LT(p.inkBefore, p.inkAfter) << c.word;
    }
}

TEST(Shaping, ConjunctsJoinIntoOneNarrowerCluster) {
    ASSERT_TRUE(text().ready()) << text().error();
    TextStyle st;
    st.size = 64;
    struct Case {
        const char* conjunct;
        const char* first;
        const char* second;
    } cases[] = {{"क्ष", "क", "ष"}, {"स्त", "स", "त"}, {"द्ध", "द", "ध"}, {"ਸ੍ਰ", "ਸ", "ਰ"}, {"ਪ੍ਰ", "ਪ", "ਰ"}};
    for (const auto& c : cases) {
        int joined = text().measure(c.conjunct, st).first;
        int apart = text().measure(c.first, st).first + text().measure(c.second, st).first;
        EXPECT_LT(joined, apart * 85 / 100) << c.conjunct;
    }
}

TEST(TextLayout, WrapsWordsWithinTheWidthAndAlignsLines) {
    ASSERT_TRUE(text().ready()) << text().error();
    TextStyle st;
    st.size = 20;
    const char* s = "The server owns the rules and the money ਪੰਜਾਬੀ ਖੇਡ हिंदी खेल";
    auto oneLine = text().measure(s, st);
    st.wrapWidth = 160;
    auto wrapped = text().measure(s, st);
    EXPECT_LE(wrapped.first, 160);
    EXPECT_GE(wrapped.second, 3 * oneLine.second);
    // A single word wider than the box is cut, not left overflowing.
    st.wrapWidth = 40;
    EXPECT_LE(text().measure("Supercalifragilistic", st).first, 40);

    // Centered lines: the short last line's ink is centered under the longer first line.
    st.wrapWidth = 0;
    st.align = LineAlign::Center;
    Bitmap b = text().render("WWWWWWWW\nii", st);
    int h = b.height, mid = b.width / 2;
    long left = 0, right = 0;
    for (int y = h / 2; y < h; ++y)
        for (int x = 0; x < b.width; ++x) (x < mid ? left : right) += b.alpha(x, y);
    EXPECT_GT(left, 0);
    EXPECT_NEAR(double(left) / double(left + right), 0.5, 0.15);
}

TEST(TextLayout, ColorSpansPaintTheirColorAndScaleRendersMorePixels) {
    ASSERT_TRUE(text().ready()) << text().error();
    TextStyle st;
    st.size = 30;
    Bitmap b = text().render("ab<color=#FF0000>WW</color>", st);
    int redPixels = 0, whitePixels = 0;
    for (auto p : b.pixels) {
        if ((p >> 24) < 200) continue;
        if ((p & 0xFFFFFF) == 0xFF0000) ++redPixels;
        if ((p & 0xFFFFFF) == 0xFFFFFF) ++whitePixels;
    }
    EXPECT_GT(redPixels, 20);
    EXPECT_GT(whitePixels, 20);
    Bitmap big = text().render("ab", st, 2.f), small = text().render("ab", st, 1.f);
    EXPECT_NEAR(double(big.width) / small.width, 2.0, 0.25);
    EXPECT_EQ(text().render("", st).width, 0);
}
