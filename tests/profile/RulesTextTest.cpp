/*
 * Checks the rules pages at two levels: the shipped documents, loaded for each language, and the
 * reader, fed with small JSON texts. The shipped translations are compared with English by page
 * count and then tested text by text against their script's Unicode block. The reader tests settle
 * which pages are kept and what a broken document gives.
 */
#include "ScriptCheck.h"
#include "profile/LocalizationData.h"
#include "profile/RulesText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RulesDocuments, LoadInEveryLanguageWithTheScreensPageCount) {
    for (int language = 0; language < kLanguageCount; ++language) {
        const auto rules = RulesText::load(language);
        // Stops here on a wrong count, since the screen is built for exactly kPageCount pages.
        ASSERT_EQ(rules.pages.size(), static_cast<std::size_t>(RulesText::kPageCount))
            << languageName(language);
        for (const auto& page : rules.pages) {
            EXPECT_FALSE(page.title.empty()) << languageName(language);
            EXPECT_FALSE(page.body.empty()) << languageName(language) << " " << page.title;
        }
    }
}

TEST(RulesDocuments, TranslationsAreInTheirScriptsPageForPage) {
    const auto english = RulesText::load(0);
    // Pairs each language number with its script: 1 with Gurmukhi, 2 with Devanagari.
    for (auto [language, block] : {std::pair{1, scriptcheck::kGurmukhi}, {2, scriptcheck::kDevanagari}}) {
        const auto rules = RulesText::load(language);
        ASSERT_EQ(rules.pages.size(), english.pages.size());
        for (std::size_t i = 0; i < rules.pages.size(); ++i) {
            for (const std::string* text : {&rules.pages[i].title, &rules.pages[i].body}) {
                // Passing false means no number placeholder is expected, so even a lone "X" counts
                // as a Latin letter and fails the page.
                const auto verdict = scriptcheck::checkScript(*text, block, false);
                EXPECT_TRUE(verdict.ok) << languageName(language) << " page " << i << ": " << verdict.reason;
            }
        }
    }
}

TEST(RulesReader, ReadsPagesInOrder) {
    const auto rules = RulesText::fromJsonText(
        R"({"pages": [{"title": "One", "body": "First\nline"}, {"title": "Two", "body": "Second"}]})");
    ASSERT_EQ(rules.pages.size(), 2u);
    EXPECT_EQ(rules.pages[0].title, "One");
    EXPECT_EQ(rules.pages[0].body, "First\nline");
    EXPECT_EQ(rules.pages[1].title, "Two");
}

TEST(RulesReader, SkipsPagesWithoutTitleAndBodyText) {
    // Of seven entries two survive. Title and body must both be strings, but an empty string is
    // enough, as "Also kept" shows.
    const auto rules = RulesText::fromJsonText(R"({"pages": [
        {"title": "Kept", "body": "yes"}, {"title": "No body"}, {"body": "No title"},
        {"title": 1, "body": "number title"}, "a string", null, {"title": "Also kept", "body": ""}]})");
    ASSERT_EQ(rules.pages.size(), 2u);
    EXPECT_EQ(rules.pages[0].title, "Kept");
    EXPECT_EQ(rules.pages[1].title, "Also kept");
}

TEST(RulesReader, BrokenDocumentGivesNoPages) {
    // Includes valid JSON of the wrong shape: an object under "pages", and a misspelled key.
    for (const char* broken : {"", "{", "[]", R"({"pages": {"title": "x"}})", R"({"page": []})", "null"})
        EXPECT_TRUE(RulesText::fromJsonText(broken).pages.empty()) << broken;
    EXPECT_TRUE(RulesText::load(0, "/nonexistent").pages.empty());
}

TEST(RulesReader, DocumentsAreNamedAfterTheLanguage) {
    // File names match those of the localization documents; only the folder differs.
    EXPECT_EQ(RulesText::documentPath(0, "/a"), "/a/rules/English.json");
    EXPECT_EQ(RulesText::documentPath(1, "/a"), "/a/rules/Panjabi.json");
    EXPECT_EQ(RulesText::documentPath(2, "/a"), "/a/rules/Hindi.json");
}

}  // namespace
