/*
 * Checks the language documents on disk against the keys LocalizationData lists and, for the two
 * translations, against the English texts. Each parameterised test reads its document afresh
 * through readDocument, so the tests share no state and may run in any order. One suite covers
 * languages 0, 1 and 2 for keys and countdowns; the other covers 1 and 2 for script and
 * formatting. Key and type errors are reported by the first suite, and the second steps over them.
 * The last test feeds fixed strings to the script checker itself.
 */
#include "ScriptCheck.h"
#include "profile/LocalizationData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {

// A file that can't be opened is recorded by EXPECT_TRUE, which doesn't stop the function. The
// parse of the empty text then throws, so the calling test ends there instead of going on with an
// empty document.
nlohmann::json readDocument(int language) {
    std::ifstream in(languageDocumentPath(language), std::ios::binary);
    EXPECT_TRUE(in) << languageDocumentPath(language);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

// Gives nullopt when the section is absent or not an object, or the key is absent or not a string.
// It looks up with find, which adds nothing and tolerates absent keys.
std::optional<std::string> textAt(const nlohmann::json& doc, const std::string& section,
                                  const std::string& key) {
    const auto fields = doc.find(section);
    if (fields == doc.end() || !fields->is_object()) return std::nullopt;
    const auto value = fields->find(key);
    if (value == fields->end() || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

using KeySet = std::set<std::pair<std::string, std::string>>;

// The set merges repeated keys and keeps them sorted, which set_difference relies on.
KeySet recordKeys() {
    KeySet keys;
    for (const auto& k : LocalizationData::allKeys()) keys.emplace(k.section, k.key);
    return keys;
}

// The countdowns whose capital X the screens replace by the seconds left.
constexpr std::pair<const char*, const char*> kCountdowns[] = {{"playing", "GamestartinginXseconD"},
                                                               {"playing", "NewGameStartingInX"}};

// Both halves of the pair must match. The comparison is std::string against a C string, so it
// compares characters, not pointers.
bool isCountdown(const std::string& section, const std::string& key) {
    return std::any_of(std::begin(kCountdowns), std::end(kCountdowns),
                       [&](const auto& c) { return section == c.first && key == c.second; });
}

class LanguageDocument : public testing::TestWithParam<int> {};

TEST_P(LanguageDocument, CarriesExactlyTheRecordsKeysWithTexts) {
    const auto doc = readDocument(GetParam());
    ASSERT_TRUE(doc.is_object());
    KeySet found;
    for (const auto& [section, fields] : doc.items()) {
        // ASSERT leaves the test at once, so sections after a malformed one are not examined in
        // that run.
        ASSERT_TRUE(fields.is_object()) << section;
        for (const auto& [key, value] : fields.items()) {
            // Recorded before the type check, so a key with a non-text value is reported once as
            // such and not a second time as missing.
            found.emplace(section, key);
            if (!value.is_string()) {
                ADD_FAILURE() << section << "." << key << " is not a text";
                continue;
            }
            // An empty string and one made only of spaces and newlines, such as " \n ", both give
            // npos and fail.
            EXPECT_NE(value.get<std::string>().find_first_not_of(" \n"), std::string::npos)
                << section << "." << key << " is empty";
        }
    }
    const KeySet expected = recordKeys();
    KeySet missing, extra;
    // Two one-way differences tell a forgotten key from a surplus or misspelt one; a misspelt key
    // shows up in both.
    std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                        std::inserter(extra, extra.end()));
    for (const auto& [s, k] : missing) ADD_FAILURE() << "missing " << s << "." << k;
    for (const auto& [s, k] : extra) ADD_FAILURE() << "not in the record: " << s << "." << k;
}

TEST_P(LanguageDocument, CountdownHoldsOneNumberPlaceholder) {
    const auto doc = readDocument(GetParam());
    for (const auto& [section, key] : kCountdowns) {
        const auto text = doc[section][key].get<std::string>();
        // Only the capital X counts. Bytes of multi-byte UTF-8 characters are all above 127, so
        // none of them can be mistaken for it.
        EXPECT_EQ(std::count(text.begin(), text.end(), 'X'), 1) << key << ": " << text;
        // The count alone would accept an X inside a word. Here the helper must find a placeholder
        // to remove, otherwise it returns the text unchanged and the check fails.
        EXPECT_NE(scriptcheck::withoutNumberPlaceholder(text), text)
            << "the X is not a word of its own: " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageDocument, testing::Values(0, 1, 2),
                         [](const auto& info) { return std::string(languageName(info.param)); });

struct ScriptCase {
    int language;
    scriptcheck::Block block;

    // GoogleTest finds this friend by argument-dependent lookup and prints the language name as
    // the parameter, instead of the raw bytes of the struct.
    friend void PrintTo(const ScriptCase& c, std::ostream* out) { *out << languageName(c.language); }
};

class TranslatedDocument : public testing::TestWithParam<ScriptCase> {};

TEST_P(TranslatedDocument, IsWrittenInItsOwnScript) {
    const auto doc = readDocument(GetParam().language);
    for (const auto& [section, fields] : doc.items()) {
        for (const auto& [key, value] : fields.items()) {
            if (!value.is_string()) continue;  // reported by CarriesExactlyTheRecordsKeysWithTexts
            const auto verdict = scriptcheck::checkScript(value.get<std::string>(), GetParam().block,
                                                          isCountdown(section, key));
            EXPECT_TRUE(verdict.ok) << section << "." << key << " \"" << value.get<std::string>() << "\" "
                                    << verdict.reason;
        }
    }
}

// Line breaks, colour spans and the spacing at either end are read by code that joins texts
// (msg2 + msg3, "Are you sure" + " \n " + ...), so a translation must keep them as English has them.
TEST_P(TranslatedDocument, KeepsTheFormattingOfTheEnglishTexts) {
    const auto english = readDocument(0);
    const auto doc = readDocument(GetParam().language);
    for (const auto& [section, fields] : english.items()) {
        for (const auto& [key, value] : fields.items()) {
            // Missing keys and non-texts are reported by CarriesExactlyTheRecordsKeysWithTexts.
            const auto enText = textAt(english, section, key);
            const auto trText = textAt(doc, section, key);
            if (!enText || !trText) continue;
            const std::string& en = *enText;
            const std::string& tr = *trText;
            // front() and back() below are undefined on an empty string, so this skip has to come
            // before them.
            if (en.empty() || tr.empty()) continue;
            const auto context = section + "." + key + " \"" + tr + "\"";
            EXPECT_EQ(std::count(tr.begin(), tr.end(), '\n'), std::count(en.begin(), en.end(), '\n'))
                << context;
            EXPECT_EQ(scriptcheck::colourTags(tr), scriptcheck::colourTags(en)) << context;
            // Compares only whether a space is present, not how many: two leading spaces match
            // one.
            EXPECT_EQ(tr.front() == ' ', en.front() == ' ') << context;
            EXPECT_EQ(tr.back() == ' ', en.back() == ' ') << context;
        }
    }
}

// The language number and its script block must be paired correctly here, since the script test
// takes its expected block from this case alone.
INSTANTIATE_TEST_SUITE_P(Translations, TranslatedDocument,
                         testing::Values(ScriptCase{1, scriptcheck::kGurmukhi},
                                         ScriptCase{2, scriptcheck::kDevanagari}),
                         [](const auto& info) { return std::string(languageName(info.param.language)); });

TEST(ScriptCheck, AcceptsTextsOfTheScriptAndRejectsOthers) {
    using scriptcheck::checkScript;
    using scriptcheck::kDevanagari;
    using scriptcheck::kGurmukhi;
    EXPECT_TRUE(checkScript("ਠੀਕ ਹੈ", kGurmukhi, false).ok);
    EXPECT_TRUE(checkScript("ਕਿਰਪਾ ਕਰਕੇ ਜਾਂਚੋ।", kGurmukhi, false).ok);  // Devanagari danda is shared
    EXPECT_TRUE(checkScript("<color=#ffcc00>52</color> पत्ते...", kDevanagari, false).ok);
    // The same text passes with the countdown flag and fails without it on the next line, so the
    // flag alone excuses the Latin X.
    EXPECT_TRUE(checkScript("गेम X सेकंड में", kDevanagari, true).ok);
    EXPECT_FALSE(checkScript("गेम X सेकंड में", kDevanagari, false).ok);
    EXPECT_FALSE(checkScript("OK", kDevanagari, false).ok);
    EXPECT_FALSE(checkScript("ठीक है", kGurmukhi, false).ok);
    EXPECT_FALSE(checkScript("ਠੀਕ ਹੈ", kDevanagari, false).ok);
    EXPECT_FALSE(checkScript("ਠੀਕ OK", kGurmukhi, false).ok);
    // Digits and punctuation alone are not enough: the text holds no letter of the script.
    EXPECT_FALSE(checkScript("123 ...", kGurmukhi, false).ok);
    // The first two bytes of a three-byte UTF-8 sequence, so a truncated character must be
    // rejected.
    EXPECT_FALSE(checkScript("\xe0\xa8", kGurmukhi, false).ok);
}

}  // namespace
