/*
 * Checks the record of localized texts from its table of keys up to the shipped English document.
 * The tests build a JSON document or set fields by hand, run the reader or a text builder, then
 * compare the result through find() or the fields themselves. allKeys() drives several of them, so
 * a field added to the record is covered as soon as it is in that table. Where a problem must be
 * reported, LogCapture stands in for the sink of the global engine log until its scope ends.
 */
#include "profile/LocalizationData.h"

#include "engine/io/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>

namespace {

// Collects the warnings written while it lives.
class LogCapture {
  public:
    // setSink() hands back the sink it replaces, which is kept for the destructor. The new sink
    // captures this, so the object has to stay where it was built for as long as the sink is
    // installed.
    LogCapture() {
        previous_ = engine::log().setSink([this](engine::LogLevel level, std::string_view line) {
            // Lines below Warn are dropped, so empty() means that no warning was written, not that
            // nothing was logged. The line is copied because a string_view does not own its
            // characters.
            if (level >= engine::LogLevel::Warn) lines_.emplace_back(line);
        });
    }
    // Restoring the old sink also removes the lambda that points at this object. Nested captures
    // must end in reverse order, which block scope ensures.
    ~LogCapture() { engine::log().setSink(std::move(previous_)); }
    bool contains(std::string_view fragment) const {
        for (const auto& line : lines_)
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }
    bool empty() const { return lines_.empty(); }

  private:
    engine::Log::Sink previous_;
    std::vector<std::string> lines_;
};

// A document in which every field's text is "<section>.<key>".
nlohmann::json documentNamingEveryField() {
    nlohmann::json doc = nlohmann::json::object();
    // operator[] creates a missing section on first use, so no section has to be set up
    // beforehand. Section "Alert" with key "OK" gives doc["Alert"]["OK"] = "Alert.OK".
    for (const auto& k : LocalizationData::allKeys())
        doc[std::string(k.section)][std::string(k.key)] = std::string(k.section) + "." + std::string(k.key);
    return doc;
}

TEST(LocalizationKeys, ListEverySectionWithItsFieldsInRecordOrder) {
    // Order and counts are both fixed here, so adding, removing or moving a section's field in the
    // record means changing its number in this list.
    const std::vector<std::pair<std::string, int>> expected{
        {"Alert", 22},   {"dashboard", 11},   {"playing", 29}, {"store", 3},
        {"buddies", 11}, {"leaderboard", 3},  {"chat", 9},    {"profile", 14},
        {"settings", 6}, {"privateTable", 8}, {"welCome", 2}, {"login", 4},
    };
    std::vector<std::pair<std::string, int>> actual;
    std::set<std::pair<std::string_view, std::string_view>> unique;
    for (const auto& k : LocalizationData::allKeys()) {
        // A new entry starts whenever the section differs from the previous key's. A section whose
        // keys are not contiguous would therefore appear twice in actual and fail the comparison,
        // even if its total were right.
        if (actual.empty() || actual.back().first != k.section)
            actual.emplace_back(std::string(k.section), 0);
        ++actual.back().second;
        EXPECT_TRUE(unique.insert({k.section, k.key}).second) << k.section << "." << k.key << " listed twice";
    }
    EXPECT_EQ(actual, expected);
}

TEST(LocalizationKeys, KeepTheDocumentsOddSpellings) {
    // The first element is spelled std::pair to give the list its type; the bare braces after it
    // are converted to that type.
    for (auto [section, key] :
         {std::pair{"settings", "Langauge"},
          {"playing", "GamestartinginXseconD"},
          {"welCome", "Welcome"},
          {"chat", "searchusername"},
          {"Alert", "alert"},
          {"Alert", "MicrophoneCamerapermissionsaremandatoryforbetteruserexperiences"}}) {
        const LocalizationData data;
        EXPECT_NE(data.find(section, key), nullptr) << section << "." << key;
    }
    const LocalizationData data;
    // Lookup is exact: a corrected spelling, another case of the section or another case of the
    // key all give a null pointer, not an empty text.
    EXPECT_EQ(data.find("settings", "Language"), nullptr);
    EXPECT_EQ(data.find("Settings", "Langauge"), nullptr);
    EXPECT_EQ(data.find("welcome", "Welcome"), nullptr);
    EXPECT_EQ(data.find("Alert", "ok"), nullptr);
}

TEST(LocalizationReader, FillsEveryFieldByItsOwnName) {
    // Each text names its own section and key, so two fields swapped in the table would show up as
    // a mismatch.
    const auto data = LocalizationData::fromJsonText(documentNamingEveryField().dump());
    for (const auto& k : LocalizationData::allKeys()) {
        const std::string* text = data.find(k.section, k.key);
        // Stops the test before a null pointer is dereferenced below.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(*text, std::string(k.section) + "." + std::string(k.key));
    }
    // Same field names in different sections land in their own section.
    EXPECT_EQ(data.dashboard.BUDDIES, "dashboard.BUDDIES");
    EXPECT_EQ(data.buddies.BUDDIES, "buddies.BUDDIES");
    EXPECT_EQ(data.store.GETFREECHIPS, "store.GETFREECHIPS");
    EXPECT_EQ(data.settings.Langauge, "settings.Langauge");
    EXPECT_EQ(data.Alert.OK, "Alert.OK");
    EXPECT_EQ(data.welCome.msg, "welCome.msg");
    EXPECT_EQ(data.privateTable.ENTERPRIVATETABLECODE, "privateTable.ENTERPRIVATETABLECODE");
}

TEST(LocalizationReader, MissingSectionLeavesItsTextsEmptyAndLoadsTheRest) {
    auto doc = documentNamingEveryField();
    // One whole section and one single key are removed, to cover both kinds of gap. Their
    // neighbours, such as settings.Sound, must still load.
    doc.erase("welCome");
    doc["settings"].erase("Version");
    const auto data = LocalizationData::fromJsonText(doc.dump());
    EXPECT_EQ(data.welCome.Welcome, "");
    EXPECT_EQ(data.welCome.msg, "");
    EXPECT_EQ(data.settings.Version, "");
    EXPECT_EQ(data.settings.Sound, "settings.Sound");
    EXPECT_EQ(data.Alert.Deny, "Alert.Deny");
}

TEST(LocalizationReader, ReadingIntoARecordKeepsFieldsTheDocumentDoesNotName) {
    LocalizationData data;
    data.Alert.OK = "kept";
    data.chat.SEND = "old";
    // readJson() merges into the existing record: a named field is overwritten and an unnamed one
    // keeps its value, even when its whole section is absent.
    ASSERT_TRUE(data.readJson(R"({"chat": {"SEND": "new"}})"));
    EXPECT_EQ(data.Alert.OK, "kept");
    EXPECT_EQ(data.chat.SEND, "new");
}

TEST(LocalizationReader, IgnoresNamesTheRecordDoesNotHave) {
    // The near misses sit beside the right names, so a reader that ignored case or accepted
    // similar spellings could overwrite "Fine" or fill settings.Sound.
    const auto data = LocalizationData::fromJsonText(R"({
        "Alert": {"OK": "Fine", "Okay": "x", "ok": "y"},
        "settings": {"Language": "wrong spelling", "Langauge": "right spelling"},
        "Settings": {"Sound": "wrong case"},
        "extraSection": {"OK": "z"}
    })");
    EXPECT_EQ(data.Alert.OK, "Fine");
    EXPECT_EQ(data.settings.Langauge, "right spelling");
    EXPECT_EQ(data.settings.Sound, "");
}

TEST(LocalizationReader, SkipsValuesAndSectionsOfTheWrongKind) {
    LogCapture log;
    // A number, a null and an array stand where a text belongs, and a string and an array where a
    // section belongs. Each is skipped on its own: Alert.Cancel still loads after three bad
    // neighbours.
    const auto data = LocalizationData::fromJsonText(R"({
        "Alert": {"OK": 5, "YES": null, "NO": ["no"], "Cancel": "Cancel"},
        "dashboard": "not a section",
        "store": ["SHOP"],
        "chat": {"SEND": "Send"}
    })");
    EXPECT_EQ(data.Alert.OK, "");
    EXPECT_EQ(data.Alert.YES, "");
    EXPECT_EQ(data.Alert.NO, "");
    EXPECT_EQ(data.Alert.Cancel, "Cancel");
    EXPECT_EQ(data.dashboard.BUDDIES, "");
    EXPECT_EQ(data.store.SHOP, "");
    EXPECT_EQ(data.chat.SEND, "Send");
    // The warning names section and key, so a translator can find the bad entry.
    EXPECT_TRUE(log.contains("Alert.OK"));
    EXPECT_TRUE(log.contains("dashboard"));
}

TEST(LocalizationReader, BrokenDocumentChangesNothing) {
    // Covers text that does not parse as well as valid JSON whose root is not an object, such as
    // null or 42. The third document breaks off after a complete "OK" value, so assigning fields
    // while still parsing would already have replaced "before".
    for (const char* broken : {"", "{", R"({"Alert": {"OK": "ok")", "[1, 2]", R"("text")", "null", "42",
                               "\xff\xfe{}", R"({"Alert": {"OK": "ok"}} trailing)"}) {
        LocalizationData data;
        data.Alert.OK = "before";
        data.welCome.msg = "before";
        // A new capture for each document keeps one document's warning from satisfying the check
        // for the next.
        LogCapture log;
        EXPECT_FALSE(data.readJson(broken)) << broken;
        EXPECT_FALSE(log.empty()) << broken;
        EXPECT_EQ(data.Alert.OK, "before") << broken;
        EXPECT_EQ(data.welCome.msg, "before") << broken;
        EXPECT_EQ(LocalizationData::fromJsonText(broken).Alert.OK, "") << broken;
    }
}

TEST(LocalizedTexts, CountdownReplacesEveryCapitalXOnly) {
    struct Case {
        const char* entry;
        int seconds;
        const char* shown;
    };
    // The match is on the character alone, not on a word: "xXx" with 0 becomes "x0x". Both
    // placeholders in "X ... X" are replaced, and the multi-byte Gurmukhi text around the number
    // stays intact.
    for (const Case& c :
         {Case{"Game starting in X seconds", 5, "Game starting in 5 seconds"},
          Case{"X ... X", 12, "12 ... 12"}, Case{"xXx", 0, "x0x"},
          Case{"no placeholder", 3, "no placeholder"}, Case{"ਗੇਮ X ਸਕਿੰਟਾਂ ਵਿੱਚ", 10, "ਗੇਮ 10 ਸਕਿੰਟਾਂ ਵਿੱਚ"}}) {
        LocalizationData data;
        data.playing.GamestartinginXseconD = c.entry;
        data.playing.NewGameStartingInX = c.entry;
        EXPECT_EQ(data.startCountdownText(c.seconds), c.shown) << c.entry;
        EXPECT_EQ(data.nextGameCountdownText(c.seconds), c.shown) << c.entry;
    }
}

TEST(LocalizedTexts, JoinedTextsUseTheirSeparators) {
    LocalizationData data;
    data.Alert.Areyousure = "Are you sure";
    data.Alert.Youwanttoquitthegame = "you want to quit the game?";
    // The trailing space belongs to the text: networkNoticeText() joins msg2 and msg3 with nothing
    // between them.
    data.Alert.msg2 = "Check. ";
    data.Alert.msg3 = "Retrying";
    data.settings.Version = "Version";
    data.dashboard.READYIN = "READY IN";
    // The line break has a space on both sides, and the comparison is exact, so trimming either
    // space fails here.
    EXPECT_EQ(data.exitAlertText(), "Are you sure \n you want to quit the game?");
    EXPECT_EQ(data.networkNoticeText(), "Check. Retrying");
    EXPECT_EQ(data.versionLine("1.4.2"), "Version : 1.4.2");
    EXPECT_EQ(data.readyInText("01:02:03"), "READY IN \n 01:02:03");
}

TEST(LocalizationFiles, AreNamedAfterTheLanguageInLanguageOrder) {
    EXPECT_EQ(languageDocumentPath(0, "/a"), "/a/lang/English.json");
    EXPECT_EQ(languageDocumentPath(1, "/a"), "/a/lang/Panjabi.json");
    EXPECT_EQ(languageDocumentPath(2, "/a"), "/a/lang/Hindi.json");
    EXPECT_EQ(
        languageDocumentPaths("/a"),
        (std::vector<std::string>{"/a/lang/English.json", "/a/lang/Panjabi.json", "/a/lang/Hindi.json"}));
    // An unknown language number is a setting error; English is read rather than nothing.
    EXPECT_EQ(languageDocumentPath(3, "/a"), "/a/lang/English.json");
    EXPECT_EQ(languageDocumentPath(-1, "/a"), "/a/lang/English.json");
}

TEST(LocalizationFiles, UnreadableFileGivesEmptyTexts) {
    LogCapture log;
    const auto data = LocalizationData::loadFile("/nonexistent/lang/English.json");
    // find() can be dereferenced without a check because the keys come from allKeys(), and the
    // record has a field for each of them.
    for (const auto& k : LocalizationData::allKeys()) EXPECT_EQ(*data.find(k.section, k.key), "");
    EXPECT_TRUE(log.contains("/nonexistent/lang/English.json"));
}

TEST(LocalizationFiles, ShippedEnglishDocumentLoadsThroughTheReader) {
    // Without a second argument the path uses the default folder, so this test needs the shipped
    // files to be reachable. The misspelled key Langauge holds the correctly spelled text
    // "Language".
    const auto data = LocalizationData::loadFile(languageDocumentPath(0));
    EXPECT_EQ(data.settings.Langauge, "Language");
    EXPECT_EQ(data.Alert.OK, "OK");
    EXPECT_EQ(data.profile.AbusingLanguage, "Abusing Language");
}

}  // namespace
