// Text entry: UTF-8 repair, whole characters (our grapheme rules, checked against ICU's) for the
// caret and backspace, the input method's composition, paste and the character limit.
#include <gtest/gtest.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <cstdio>
#include <map>
#include <random>

#include "engine/core/GraphemeBreak.h"
#include "engine/core/Utf8.h"
#include "engine/input/InputDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/TextField.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// "कि" is one character on screen (two code points), "ਪੰਜਾਬੀ" is three, the family emoji one.
const std::string kKi = "\xE0\xA4\x95\xE0\xA4\xBF";
// Six code points in 18 bytes: each of the three letters carries one dependent sign.
const std::string kPanjabi = "\xE0\xA8\xAA\xE0\xA9\xB0\xE0\xA8\x9C\xE0\xA8\xBE\xE0\xA8\xAC\xE0\xA9\x80";
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";

TEST(Utf8, BrokenSequencesBecomeReplacementCharacters) {
    struct Case {
        std::string in, out;
    };
    const std::string r = "\xEF\xBF\xBD";
    // The literal with FF and b is split because a hex escape swallows every hex digit after it,
    // and b is one. Bad bytes are replaced one for one: the two bytes of the cut sequence give two
    // replacement characters.
    const Case cases[] = {
        {"plain", "plain"},
        {kKi, kKi},
        {"a\xFF" "b", "a" + r + "b"},
        {"\xC0\xAF", r + r},                  // overlong slash
        {"\xED\xA0\x80", r + r + r},          // a surrogate half
        {"\xE0\xA4", r + r},                  // cut in the middle
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8::sanitize(c.in), c.out);
        EXPECT_EQ(utf8::valid(c.in), c.in == c.out);
    }
}

TEST(Utf8, GraphemesOfTheGamesScripts) {
    EXPECT_EQ(utf8::graphemeCount(kKi), 1u);
    EXPECT_EQ(utf8::graphemeCount(kPanjabi), 3u);
    EXPECT_EQ(utf8::graphemeCount(kFamily), 1u);
    EXPECT_EQ(utf8::graphemeCount("e\xCC\x81x"), 2u);  // e with a combining accent, x
    // A prefix within a code-point limit never splits a character.
    EXPECT_EQ(utf8::prefixWithin("ab" + kKi, 3), "ab");
    // The limit counts code points, and the string has four: 3 would end between the letter and
    // its vowel sign, so both are left out, while 4 takes everything.
    EXPECT_EQ(utf8::prefixWithin("ab" + kKi, 4), "ab" + kKi);
}

std::string utf8Of(std::u32string_view cps) {
    std::string out;
    for (char32_t c : cps) utf8::append(out, c);
    return out;
}

// The text of the clusters and the boundaries between them.
std::pair<std::string, std::vector<std::size_t>> joined(const std::vector<std::string>& clusters) {
    // Boundaries are byte offsets with both ends included: clusters of 1, 3 and 1 bytes give 0, 1,
    // 4, 5.
    std::pair<std::string, std::vector<std::size_t>> out{"", {0}};
    for (const std::string& c : clusters) {
        out.first += c;
        out.second.push_back(out.first.size());
    }
    return out;
}

std::vector<std::size_t> icuBoundaries(std::string_view text) {
    std::vector<std::size_t> bounds{0};
    UErrorCode status = U_ZERO_ERROR;
    // UText reads the bytes in place, so text must stay alive until utext_close. Over UTF-8 its
    // positions are byte offsets, so they compare directly with ours.
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    ubrk_setUText(it, ut, &status);
    // ICU calls do nothing once status holds a failure, so one check covers all three. ASSERT_TRUE
    // would not compile in a function that returns a value.
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it)) bounds.push_back(static_cast<std::size_t>(b));
    ubrk_close(it);
    utext_close(ut);
    return bounds;
}

// The expected clusters are ICU's too, so the table says what the break iterator did.
TEST(Utf8, GraphemeClustersOfEveryRule) {
    struct Case {
        const char* what;
        std::vector<std::u32string> clusters;
    };
    // The clusters of a row are concatenated before the test, so their order matters: each must
    // also stay apart from its neighbours. In the Prepend row the escape takes exactly four hex
    // digits, so the first cluster is U+0600 followed by the digit 1.
    const Case cases[] = {
        {"CR LF is one, a lone CR or LF is one", {U"a", U"\r\n", U"\n", U"\r", U"b"}},
        {"controls take no marks", {U"a", U"\t", U"\u0301\u0302", U"\u200B", U"b", U"\r", U"\u093E"}},
        {"combining marks", {U"e\u0301\u0302", U"x\u20DD", U"y"}},
        {"Devanagari conjuncts, with nukta and ZWJ; a half form before a vowel or past a vowel sign",
         {U"\u0915\u094D\u0937", U"\u0938\u094D\u0924\u094D\u0930", U"\u0915\u093C\u094D\u200D\u0937",
          U"\u0915\u094D", U"\u0905", U"\u0915\u093F", U"\u0915\u0941\u094D", U"\u0937", U"\u0915\u094D\u0941",
          U"\u0937"}},
        {"Malayalam joins, Gurmukhi's virama does not",
         {U"\u0D15\u0D4D\u0D15", U"\u0A38\u0A4D", U"\u0A30", U"\u0A2A\u0A70", U"\u0A1C\u0A3E", U"\u0A2C\u0A40"}},
        {"Hangul syllables and jamo",
         {U"\u1100\u1100\u1161\u11A8", U"\uAC00\u11A8", U"\uAC01", U"\u1161\u11A8", U"\uAC01\u11A8",
          U"\u1161\u11A8\u11A8", U"\uD55C", U"\u1100"}},
        {"flags pair from the first regional indicator of a run",
         {U"\U0001F1EB\U0001F1F7", U"\U0001F1E9\U0001F1EA", U"\U0001F1EE", U"a", U"\U0001F1EB\U0001F1F7\u0301",
          U"\U0001F1E9"}},
        {"emoji with skin tone and presentation selector", {U"\U0001F44D\U0001F3FD", U"\u2764\uFE0F", U"x"}},
        {"ZWJ joins pictographs only",
         {U"\U0001F468\u200D\U0001F469\u200D\U0001F467", U"\U0001F3F3\uFE0F\u200D\U0001F308", U"a\u200D",
          U"\U0001F469", U"\U0001F469\u200D", U"\u0915"}},
        {"Prepend joins what follows unless it is a control", {U"\u06001", U"\u0600\u0600\u0915", U"\u0600", U"\n"}},
        {"SpacingMark stays with its base", {U"\u0915\u093E", U"\u0E01\u0E33", U"\u0D15\u0D46"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> clusters;
        for (const std::u32string& cl : c.clusters) clusters.push_back(utf8Of(cl));
        const auto [text, bounds] = joined(clusters);
        EXPECT_EQ(utf8::graphemeBoundaries(text), bounds) << c.what;
        EXPECT_EQ(icuBoundaries(text), bounds) << "ICU: " << c.what;
    }
    // A broken sequence counts as one U+FFFD over its longest well-formed start.
    const std::vector<std::string> broken[] = {
        {"a", "\xFF\xCC\x81", "b"},
        {"\xE0\xA4", "a"},
        {"\xED", "\xA0", "\x80\xCC\x81"},
        {"\xF0\x9F\x91", "x"},
        {"\xC0", "\xAF"},
        {"\xF4", "\x90", "\x80"},
    };
    for (const auto& clusters : broken) {
        // Offsets count the raw bytes, not the repaired text: E0 A4 and then "a" gives 0, 2, 3.
        // After ED only 80 to 9F may follow, so ED, A0 and 80 each count alone, and the accent
        // attaches to the last of them.
        const auto [text, bounds] = joined(clusters);
        EXPECT_EQ(utf8::graphemeBoundaries(text), bounds) << utf8::sanitize(text);
        EXPECT_EQ(icuBoundaries(text), bounds) << "ICU: " << utf8::sanitize(text);
    }
}

std::string hexOf(std::string_view text) {
    std::string out;
    char b[4];
    for (char c : text) {
        // A plain char may be signed, and without the cast FF would be extended and print as
        // FFFFFFFF. Four bytes hold two digits, the space and the terminator.
        std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(c));
        out += b;
    }
    return out;
}

TEST(Utf8, GraphemeBoundariesAgreeWithIcuOnRandomText) {
    // Code points drawn from every class of the table (Other from the gaps between its ranges),
    // so every pair and triple of classes comes up; surrogates cannot be written in UTF-8.
    std::map<utf8::BreakClass, std::vector<std::pair<char32_t, char32_t>>> pools;
    // First code point that no range has covered yet. Filling the gaps this way needs the table
    // sorted and free of overlaps.
    char32_t next = 0;
    for (const utf8::BreakRange& r : utf8::breakRanges()) {
        if (r.first > next) pools[utf8::BreakClass::Other].push_back({next, r.first - 1});
        pools[r.cls].push_back({r.first, r.last});
        next = r.last + 1;
    }
    pools[utf8::BreakClass::Other].push_back({next, 0x10FFFF});
    // Takes the last enumerator plus one as the number of classes, to prove that none is without
    // code points. A class added after LinkingConsonant must be named here instead.
    ASSERT_EQ(pools.size(), static_cast<std::size_t>(utf8::BreakClass::LinkingConsonant) + 1);
    // Drawing a class first and a range second gives a class of a few code points the same chance
    // as one of thousands. The pointers stay good because pools is not changed after this.
    std::vector<const std::vector<std::pair<char32_t, char32_t>>*> classes;
    for (const auto& [cls, ranges] : pools) classes.push_back(&ranges);
    // Broken sequences and the code points the rules turn on.
    const std::string specials[] = {"\r", "\n", "a", "\xE2\x80\x8D", "\xFF", "\x80", "\xE0\xA4", "\xED\xA0\x80",
                                    "\xF0\x9F\x91", "\xE0\xA5\x8D"};

    // With a fixed seed a failing text comes back on the next run.
    std::mt19937 random(20240229);
    const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    int failures = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        for (std::size_t pieces = 1 + below(16); pieces > 0; --pieces) {
            if (below(8) == 0) {
                text += specials[below(std::size(specials))];
                continue;
            }
            const auto& ranges = *classes[below(classes.size())];
            char32_t c;
            // A surrogate causes a new draw of both the range and the code point, but within the
            // same class.
            do {
                const auto [first, last] = ranges[below(ranges.size())];
                c = static_cast<char32_t>(first + below(last - first + 1));
            } while (c >= 0xD800 && c <= 0xDFFF);
            text += utf8Of(std::u32string(1, c));
        }
        const auto ours = utf8::graphemeBoundaries(text);
        const auto icu = icuBoundaries(text);
        if (ours != icu && ++failures <= 5)
            ADD_FAILURE() << "bytes " << hexOf(text) << "\n  ours " << testing::PrintToString(ours) << "\n  ICU  "
                          << testing::PrintToString(icu);
    }
    EXPECT_EQ(failures, 0);
}

// The field is focused from the start so that typed text and keys reach it. The key and backspace
// helpers flush the dispatcher themselves, so the next expectation sees the result.
struct FieldWorld {
    TestWorld world;
    TextField* field = nullptr;
    FieldWorld() {
        Node* n = world.root()->createChild("Field");
        n->setSize({400, 60});
        field = n->addComponent<TextField>();
        field->focus();
    }
    void key(EditKey k) {
        world.engine().input().editKey(k);
        world.engine().input().flush();
    }
    void backspace() {
        world.engine().input().backspace();
        world.engine().input().flush();
    }
};

TEST(TextField, CaretAndBackspaceMoveOverWholeCharacters) {
    FieldWorld f;
    f.world.typeText("a" + kKi + "b");
    EXPECT_EQ(f.field->caret(), f.field->text().size());
    f.key(EditKey::Left);  // before "b"
    f.key(EditKey::Left);  // before the conjunct, not inside it
    // The caret is a byte offset: the text is 1 + 6 + 1 = 8 bytes long, so two steps left go from
    // 8 to 7 and then over all six bytes to 1.
    EXPECT_EQ(f.field->caret(), 1u);
    f.world.typeText("X");
    EXPECT_EQ(f.field->text(), "aX" + kKi + "b");
    f.key(EditKey::Right);
    f.backspace();  // the whole conjunct goes
    EXPECT_EQ(f.field->text(), "aXb");
    f.key(EditKey::Home);
    f.key(EditKey::Delete);
    EXPECT_EQ(f.field->text(), "Xb");
    f.key(EditKey::End);
    f.world.typeText(kFamily);
    f.backspace();
    EXPECT_EQ(f.field->text(), "Xb");
    f.key(EditKey::Home);
    f.backspace();  // nothing before the caret
    EXPECT_EQ(f.field->text(), "Xb");
    EXPECT_TRUE(f.field->caretNode()->activeSelf());
    f.field->endEdit();
    EXPECT_FALSE(f.field->caretNode()->activeSelf());
}

TEST(TextField, CompositionShowsAtTheCaretUntilCommitted) {
    FieldWorld f;
    f.world.typeText("ab");
    f.key(EditKey::Left);
    f.world.engine().input().composeText("\xE0\xA4\x95");  // the input method composes क
    f.world.engine().input().flush();
    // Composed text is not part of the value: only the label shows it, inserted at the caret.
    EXPECT_EQ(f.field->text(), "ab");
    EXPECT_EQ(f.field->textLabel()->text(), "a\xE0\xA4\x95" "b");
    // Committing replaces the composition rather than adding to it, or the first letter would
    // appear twice.
    f.world.typeText(kKi);  // committed
    EXPECT_EQ(f.field->composition(), "");
    EXPECT_EQ(f.field->text(), "a" + kKi + "b");
    EXPECT_EQ(f.field->textLabel()->text(), f.field->text());
}

TEST(TextField, PasteIsCutAtTheLimitAndRepaired) {
    FieldWorld f;
    f.field->setCharacterLimit(200);
    f.world.typeText("hi ");
    f.world.typeText(std::string(100 * 1024, 'z'));
    // The limit counts code points: "hi " uses 3 of the 200, so 197 fit.
    EXPECT_EQ(f.field->text(), "hi " + std::string(197, 'z'));
    f.world.typeText("more");
    EXPECT_EQ(utf8::codePoints(f.field->text()), 200u);
    // In Panjabi the cut falls between whole characters.
    std::string paste;
    while (paste.size() < 100 * 1024) paste += kPanjabi + " ";
    f.field->setText("");
    f.world.typeText(paste);
    EXPECT_LE(utf8::codePoints(f.field->text()), 200u);
    // A word and its space are seven code points: 28 of them make 196, and two more characters
    // make 200. One less is accepted, as a cut before a character of two code points may leave one
    // unused.
    EXPECT_GE(utf8::codePoints(f.field->text()), 199u);
    EXPECT_TRUE(paste.starts_with(f.field->text()));
    // A paste that would end inside a character stops before it.
    f.field->setText("");
    f.field->setCharacterLimit(3);
    f.world.typeText("ab" + kKi);
    // kKi needs two code points and only one is left, so none of it goes in.
    EXPECT_EQ(f.field->text(), "ab");
    f.field->setCharacterLimit(0);
    f.world.typeText("\xFF");
    // Zero lifts the limit: the text already holds two code points and a third is still accepted,
    // here the replacement for the bad byte.
    EXPECT_EQ(f.field->text(), "ab\xEF\xBF\xBD");
}

}  // namespace
