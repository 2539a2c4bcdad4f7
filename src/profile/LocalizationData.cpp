/*
 * Fills a record of interface texts from a JSON language document, looks texts up by section and
 * key, and builds the few lines that combine texts with values. Constant tables pair each JSON key
 * with the string member it fills, and forEachSection walks them for reading, listing and lookup
 * alike. A new text therefore needs a struct member and a table entry, and a new section also a
 * line in forEachSection. Loading goes from loadFile through fromJsonText to readJson, which
 * overwrites just the texts it finds and leaves the others as they were.
 */
#include "profile/LocalizationData.h"

#include "engine/io/Files.h"
#include "engine/io/Log.h"

#include <nlohmann/json.hpp>

#include <array>
#include <iterator>

namespace {

// One JSON key and the member it fills. A pointer to member belongs to no particular record, so
// the same constant table serves every record, const or not.
template <class Section>
struct Field {
    // Made from the member's own spelling, case included, so renaming a member also renames the
    // key expected in the documents.
    const char* key;
    std::string Section::*member;
};

// clang-format off
#define FIELD(Section, name) Field<loc::Section>{#name, &loc::Section::name}
// clang-format on

constexpr std::array kAlertFields{
    FIELD(Alert, Areyousure),
    FIELD(Alert, AreyousureLeave),
    FIELD(Alert, Youwanttoquitthegame),
    FIELD(Alert, Pleasecheckyour),
    FIELD(Alert, OK),
    FIELD(Alert, NO),
    FIELD(Alert, YES),
    FIELD(Alert, WatchVideo),
    FIELD(Alert, Watchvideoandgetfreechips),
    FIELD(Alert, Watch),
    FIELD(Alert, Cancel),
    FIELD(Alert, alert),
    FIELD(Alert, Continue),
    FIELD(Alert, MicrophoneCamerapermissionsaremandatoryforbetteruserexperiences),
    FIELD(Alert, Permissions),
    FIELD(Alert, msg1),
    FIELD(Alert, msg2),
    FIELD(Alert, msg3),
    FIELD(Alert, Allow),
    FIELD(Alert, Deny),
    FIELD(Alert, Loading),
    FIELD(Alert, Connectingtoserver),
};

// The order of entries does not affect reading or lookup, but it is the order in which allKeys
// lists them.
constexpr std::array kDashboardFields{
    FIELD(dashboard, BUDDIES), FIELD(dashboard, LEADERBOARD), FIELD(dashboard, RATE),
    FIELD(dashboard, SHARE),   FIELD(dashboard, GETCHIPS),    FIELD(dashboard, FREESPIN),
    FIELD(dashboard, READYIN), FIELD(dashboard, ShareCopied),
    FIELD(dashboard, PLAYNOW), FIELD(dashboard, PRIVATETABLE), FIELD(dashboard, LEVEL),
};

// GamestartinginXseconD and NewGameStartingInX are templates: withSeconds puts the number where
// their text has a capital X.
constexpr std::array kPlayingFields{
    FIELD(playing, Searchingforaplayer),
    FIELD(playing, GamestartinginXseconD),
    FIELD(playing, Waitforthenextround),
    FIELD(playing, Collectingbootamount),
    FIELD(playing, Dealingthecards),
    FIELD(playing, Bet),
    FIELD(playing, Tokens),
    FIELD(playing, WAITING),
    FIELD(playing, SCORES),
    FIELD(playing, CardsLeft),
    FIELD(playing, OUT),
    FIELD(playing, WonLost),
    FIELD(playing, LastHand),
    FIELD(playing, PickedUp),
    FIELD(playing, LeadsNext),
    FIELD(playing, YOUWON),
    FIELD(playing, GAMEOVER),
    FIELD(playing, CONTINUE),
    FIELD(playing, EXIT),
    FIELD(playing, LeftWithCards),
    FIELD(playing, NewGameStartingInX),
    FIELD(playing, CODE),
    FIELD(playing, INVITE),
    FIELD(playing, YourTurn),
    FIELD(playing, Place1st),
    FIELD(playing, Place2nd),
    FIELD(playing, Place3rd),
    FIELD(playing, Place4th),
    FIELD(playing, Place5th),
};

constexpr std::array kStoreFields{
    FIELD(store, SHOP),
    FIELD(store, Nolistavailable),
    FIELD(store, GETFREECHIPS),
};

// Keys are unique only within a section: BUDDIES is also in the dashboard table, so a lookup
// always needs the section name.
constexpr std::array kBuddiesFields{
    FIELD(buddies, BUDDIES),   FIELD(buddies, ONLINE),          FIELD(buddies, ALLFRIENDS),
    FIELD(buddies, REQUESTS),  FIELD(buddies, BLOCK),           FIELD(buddies, UNBLOCK),
    FIELD(buddies, NoBuddies), FIELD(buddies, NoOnlineBuddies), FIELD(buddies, NoRequests),
    FIELD(buddies, ACCEPT),    FIELD(buddies, DECLINE),
};

constexpr std::array kLeaderboardFields{
    FIELD(leaderboard, TOPEARNERS),
    FIELD(leaderboard, WINTOLOSSRATIO),
    FIELD(leaderboard, NoRecords),
};

constexpr std::array kChatFields{
    FIELD(chat, CHATMESSAGES),  FIELD(chat, Entertext), FIELD(chat, SEND),
    FIELD(chat, INVITEFRIENDS), FIELD(chat, NoFriends), FIELD(chat, searchusername),
    FIELD(chat, Gifts),         FIELD(chat, SendGift),  FIELD(chat, SendGifttoAll),
};

constexpr std::array kProfileFields{
    FIELD(profile, GamePlayed),  FIELD(profile, GameWon),     FIELD(profile, Audio),
    FIELD(profile, Video),       FIELD(profile, REMOVEBUDDY), FIELD(profile, ADDBUDDY),
    FIELD(profile, REPORTISSUE), FIELD(profile, CameraMask),  FIELD(profile, AbusingLanguage),
    FIELD(profile, Spam),        FIELD(profile, Porn),        FIELD(profile, UPDATEPROFILEPICTURE),
    FIELD(profile, CAMERA),      FIELD(profile, GALLERY),
};

// The key is "Langauge", exactly as the member is spelled; a document using another spelling
// leaves this text unchanged.
constexpr std::array kSettingsFields{
    FIELD(settings, Langauge), FIELD(settings, LogOut),   FIELD(settings, Sound),
    FIELD(settings, Vibrate),  FIELD(settings, SETTINGS), FIELD(settings, Version),
};

constexpr std::array kPrivateTableFields{
    FIELD(privateTable, CreateTable),           FIELD(privateTable, JoinTable),   FIELD(privateTable, Close),
    FIELD(privateTable, SELECTTABLE),           FIELD(privateTable, Buyinamount), FIELD(privateTable, PLAYER),
    FIELD(privateTable, ENTERPRIVATETABLECODE), FIELD(privateTable, TableCode),
};

constexpr std::array kWelComeFields{
    FIELD(welCome, Welcome),
    FIELD(welCome, msg),
};

constexpr std::array kLoginFields{
    FIELD(login, PlayasGuest),
    FIELD(login, SigninwithFacebook),
    FIELD(login, SigninwithGoogle),
    FIELD(login, SigninwithApple),
};

#undef FIELD

// A section whose struct grew a field that its table lacks would never be filled from a document.
template <class Section, std::size_t N>
constexpr bool coversEveryField(const std::array<Field<Section>, N>&) {
    // Works because a section holds nothing but strings, so its size is the number of members
    // times the size of one string. It compares counts, so each entry must name a different
    // member. A member of another type would break the calculation.
    return sizeof(Section) == N * sizeof(std::string);
}
// Each table needs its own line here; a struct with four strings and a table of three entries then
// stops the build.
static_assert(coversEveryField(kAlertFields));
static_assert(coversEveryField(kDashboardFields));
static_assert(coversEveryField(kPlayingFields));
static_assert(coversEveryField(kStoreFields));
static_assert(coversEveryField(kBuddiesFields));
static_assert(coversEveryField(kLeaderboardFields));
static_assert(coversEveryField(kChatFields));
static_assert(coversEveryField(kProfileFields));
static_assert(coversEveryField(kSettingsFields));
static_assert(coversEveryField(kPrivateTableFields));
static_assert(coversEveryField(kWelComeFields));
static_assert(coversEveryField(kLoginFields));

// Calls visit(sectionName, sectionRecord, fieldTable) for every section, in record order.
// Data is LocalizationData or const LocalizationData.
template <class Data, class Visit>
void forEachSection(Data& data, Visit&& visit) {
    // The quoted name is both the section's key in the document and the name find expects, and its
    // case matters. A section without a line here would be neither read, listed nor found.
    visit("Alert", data.Alert, kAlertFields);
    visit("dashboard", data.dashboard, kDashboardFields);
    visit("playing", data.playing, kPlayingFields);
    visit("store", data.store, kStoreFields);
    visit("buddies", data.buddies, kBuddiesFields);
    visit("leaderboard", data.leaderboard, kLeaderboardFields);
    visit("chat", data.chat, kChatFields);
    visit("profile", data.profile, kProfileFields);
    visit("settings", data.settings, kSettingsFields);
    visit("privateTable", data.privateTable, kPrivateTableFields);
    visit("welCome", data.welCome, kWelComeFields);
    visit("login", data.login, kLoginFields);
}

// Returns a pointer into the record itself, or null when the section or the key is unknown. The
// pointer is good only while that record lives.
template <class Data>
auto findField(Data& data, std::string_view section, std::string_view key) {
    using Result = decltype(&data.Alert.OK);
    Result found = nullptr;
    forEachSection(data, [&](std::string_view name, auto& record, const auto& fields) {
        // The walk cannot be stopped early, so once a text is found the remaining sections are
        // passed over here.
        if (found || name != section) return;
        for (const auto& field : fields) {
            if (key == field.key) {
                found = &(record.*field.member);
                return;
            }
        }
    });
    return found;
}

// The position is the language number and the name is also the document's file name. When
// kLanguageCount grows, a name must be added here, because a missing one still compiles, as an
// empty string.
constexpr std::array<std::string_view, kLanguageCount> kLanguageNames{"English", "Panjabi", "Hindi"};

}  // namespace

// Returns false only when the whole document is unusable, before any text has changed. Smaller
// faults are logged and skipped: {"Alert":{"OK":"Fine","NO":5}} sets OK, leaves NO as it was and
// returns true.
bool LocalizationData::readJson(std::string_view text) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        engine::log().warn("language document does not parse; texts left unchanged");
        return false;
    }
    if (!doc.is_object()) {
        engine::log().warn("language document is not a JSON object; texts left unchanged");
        return false;
    }
    forEachSection(*this, [&](const char* name, auto& record, const auto& fields) {
        const auto section = doc.find(name);
        // A missing section, like a missing key below, is passed over without a log line, so a
        // document may hold only some of the texts.
        if (section == doc.end()) return;
        if (!section->is_object()) {
            engine::log().warn(std::string("language section \"") + name + "\" is not an object; skipped");
            return;
        }
        for (const auto& field : fields) {
            const auto value = section->find(field.key);
            if (value == section->end()) continue;
            if (!value->is_string()) {
                engine::log().warn(std::string("language text ") + name + "." + field.key +
                                   " is not a string; skipped");
                continue;
            }
            // The type was checked above, so get does not throw. An empty string in the document
            // counts as a text and replaces the old one.
            record.*field.member = value->template get<std::string>();
        }
    });
    return true;
}

// The result of readJson is dropped: for an unusable document the caller gets a record with its
// initial texts, and the log alone tells of the failure.
LocalizationData LocalizationData::fromJsonText(std::string_view text) {
    LocalizationData data;
    data.readJson(text);
    return data;
}

LocalizationData LocalizationData::loadFile(const std::string& path) {
    const auto text = engine::readFile(path);
    if (!text) {
        engine::log().warn("language document " + path + " cannot be read");
        return {};
    }
    return fromJsonText(*text);
}

const std::vector<LocalizationKey>& LocalizationData::allKeys() {
    // Built on the first call and then shared, so the returned reference stays valid for later
    // callers.
    static const std::vector<LocalizationKey> keys = [] {
        std::vector<LocalizationKey> list;
        // Only gives the walk a record to visit. The listed names come from string literals, not
        // from this record, so they outlive it.
        const LocalizationData empty;
        forEachSection(empty, [&](std::string_view name, const auto&, const auto& fields) {
            for (const auto& field : fields) list.push_back({name, field.key});
        });
        return list;
    }();
    return keys;
}

// The caller can change the text through this pointer, and the change shows in this record's
// composed lines.
std::string* LocalizationData::find(std::string_view section, std::string_view key) {
    return findField(*this, section, key);
}

const std::string* LocalizationData::find(std::string_view section, std::string_view key) const {
    return findField(*this, section, key);
}

namespace {
// Replaces every capital X, not just the first: "In X s" with 5 gives "In 5 s", and "XX" gives
// "55". A translation must therefore use that letter for the number alone; a text without it comes
// back unchanged.
std::string withSeconds(std::string_view text, int seconds) {
    const std::string number = std::to_string(seconds);
    std::string out;
    for (char c : text) {
        if (c == 'X')
            out += number;
        else
            out += c;
    }
    return out;
}
}  // namespace

std::string LocalizationData::startCountdownText(int seconds) const {
    return withSeconds(playing.GamestartinginXseconD, seconds);
}

std::string LocalizationData::nextGameCountdownText(int seconds) const {
    return withSeconds(playing.NewGameStartingInX, seconds);
}

std::string LocalizationData::exitAlertText() const {
    return Alert.Areyousure + " \n " + Alert.Youwanttoquitthegame;
}

std::string LocalizationData::networkNoticeText() const {
    // Joined with nothing between, so any space or line break has to be part of the texts
    // themselves.
    return Alert.msg2 + Alert.msg3;
}

std::string LocalizationData::versionLine(std::string_view appVersion) const {
    // With the text "Version" and "1.2" this gives "Version : 1.2".
    return settings.Version + " : " + std::string(appVersion);
}

// The time is inserted as given, so the caller formats it.
std::string LocalizationData::readyInText(std::string_view timeLeft) const {
    return dashboard.READYIN + " \n " + std::string(timeLeft);
}

// A number out of range, such as -1, is logged and answered with English, so the result can always
// be used to build a path. The view points at constant text and does not expire.
std::string_view languageName(int language) {
    if (language < 0 || language >= kLanguageCount) {
        engine::log().warn("language number " + std::to_string(language) + " is unknown; using English");
        return kLanguageNames[0];
    }
    return kLanguageNames[static_cast<std::size_t>(language)];
}

// Language 2 with "assets" gives "assets/lang/Hindi.json". The slash is added here, so the
// directory comes without one at its end. An unknown number leads to the English document.
std::string languageDocumentPath(int language, std::string_view assetDir) {
    std::string path(assetDir);
    path += "/lang/";
    path += languageName(language);
    path += ".json";
    return path;
}

// The paths are in order of language number, so a path's index in the list is its language.
std::vector<std::string> languageDocumentPaths(std::string_view assetDir) {
    std::vector<std::string> paths;
    for (int language = 0; language < kLanguageCount; ++language)
        paths.push_back(languageDocumentPath(language, assetDir));
    return paths;
}
