// Sign-in: the four buttons, the request for each kind, the remembered sign-in, the login answer
// in its branches, "UC" and the forced sign-outs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/AlertUI.h"
#include "core/LoginUI.h"
#include "core/NetworkPreLoader.h"
#include "core/PreLoader.h"
#include "engine/scene/Label.h"
#include "support/ClientWorld.h"

namespace {

using Prefs = std::map<std::string, engine::Preferences::Value>;

// Returns the keys in the object's own iteration order. Callers compare the result with lists that
// are not alphabetical, such as en, did, token, data, so a test fails on a reordered key as well
// as on a missing or extra one.
std::vector<std::string> keysOf(const Json& obj) {
    std::vector<std::string> keys;
    for (auto it = obj.begin(); it != obj.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Records the screen switch and the dashboard hooks the login answer calls.
struct Recorder {
    // Holds screen names alone, for tests that care which screens opened; `calls` mixes the same
    // names with the hook calls, so one comparison can check their relative order.
    std::vector<std::string> screens;
    std::vector<std::string> calls;
    // The hooks are assigned, so a recorder takes the place of whatever was set there, while the
    // `OnOpenUI` connections are added beside the existing listeners and the real screens still
    // switch. The lambdas capture `this`, so a recorder has to stay alive and at its address while
    // the world emits events.
    explicit Recorder(GS& gs) {
        gs.OnOpenUI.connect([this](const std::string& s) { screens.push_back(s); });
        gs.hooks.StartCollectChipTimer = [this](int s) { calls.push_back("timer " + std::to_string(s)); };
        gs.hooks.DashboardDataUI = [this] { calls.push_back("DashboardDataUI"); };
        gs.hooks.OpenDailyBonus = [this] { calls.push_back("OpenDailyBonus"); };
        gs.OnOpenUI.connect([this](const std::string& s) { calls.push_back("screen " + s); });
    }
};

// The plain successful answer. It leaves out `ult`, `lang`, `tbid`, `bonus` and `avatars`, so a
// test using it unchanged checks the defaults for those, and the others add just the field whose
// branch they want.
Json loginAnswer() {
    return Json{{"_id", "u-1"}, {"userName", "asha"}, {"email", "asha@example.org"}, {"chips", 125000},
                {"pp", "3"},    {"fid", "fb-9"},      {"referralCode", "REF42"},     {"new", true},
                {"level", 7},   {"xp", 45},           {"remainTimer", 120}};
}

// Follows one guest click through to the request. The outer key list pins the envelope and the
// inner one the payload. The token is still empty because no login answer has arrived yet.
TEST(LoginButtons, GuestSendsTheGuestRequestBehindTheLoader) {
    ClientWorld world;
    ASSERT_TRUE(world.click("LoginUI/GuestBtn"));
    EXPECT_TRUE(PreLoader::Inst->isShown());
    auto sent = world.requestsNamed("GAME_LOGIN");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(keysOf(sent[0]), (std::vector<std::string>{"en", "did", "token", "data"}));
    EXPECT_EQ(sent[0]["did"], "test-device-0001");
    EXPECT_EQ(sent[0]["token"], "");
    const Json& p = sent[0]["data"];
    EXPECT_EQ(keysOf(p), (std::vector<std::string>{"un", "ue", "ult", "det", "DeviceId", "SerialNumber", "av",
                                                   "iv", "firebaseTokenId"}));
    EXPECT_EQ(p["un"], "Guest");
    EXPECT_EQ(p["ue"], "EN");
    EXPECT_EQ(p["ult"], "guest");
    EXPECT_EQ(p["det"], "Android");
    EXPECT_EQ(p["DeviceId"], "test-device-0001");
    EXPECT_EQ(p["SerialNumber"], "test-device-0001");
    EXPECT_EQ(p["av"], "1.0.0");
    EXPECT_EQ(p["iv"], "1.0.0");
    EXPECT_EQ(p["firebaseTokenId"], "");
    // The sign-in limit is 1000 seconds: still up long after an ordinary request's.
    world.advance(999);
    EXPECT_TRUE(PreLoader::Inst->isShown());
    // 999 + 1.5 = 1000.5 seconds, just past the limit, so together the two checks fix it from both
    // sides.
    world.advance(1.5);
    EXPECT_FALSE(PreLoader::Inst->isShown());
}

// A plain `ClientWorld` has no Apple provider, so the button has to end in the toast. The absent
// indicator matters: no answer would ever come to take it down.
TEST(LoginButtons, AppleWithoutAProviderToastsAndSendsNothing) {
    ClientWorld world;
    ASSERT_TRUE(world.click("LoginUI/AppleBtn"));
    ASSERT_EQ(world.phone().toasts.size(), 1u);
    EXPECT_EQ(world.phone().toasts[0].text, "Unsupported Platform!");
    EXPECT_EQ(world.phone().toasts[0].durationCode, 2);
    EXPECT_FALSE(PreLoader::Inst->isShown());
    EXPECT_TRUE(world.requests().empty());
}

// Counters replace the three provider hooks, so no real flow runs and what is seen of the
// indicator comes from the button handlers alone.
TEST(LoginButtons, ProvidersRunTheirFlowAndAppleGetsTheShortLimit) {
    ClientWorld world;
    int facebook = 0, google = 0, apple = 0;
    world.gs().hooks.FacebookLoginCall = [&] { ++facebook; };
    world.gs().hooks.GoogleSignIn = [&] { ++google; };
    world.gs().hooks.signInWithApple = [&] { ++apple; };
    ASSERT_TRUE(world.click("LoginUI/FacebookBtn"));
    EXPECT_EQ(facebook, 1);
    EXPECT_FALSE(PreLoader::Inst->isShown());  // the Facebook flow shows it itself
    ASSERT_TRUE(world.click("LoginUI/GoogleBtn"));
    EXPECT_EQ(google, 1);
    EXPECT_TRUE(PreLoader::Inst->isShown());
    // Google's indicator is removed first; otherwise the one seen after the Apple click could be
    // left over from Google, with the wrong time limit.
    PreLoader::Inst->DisablePreloader();
    world.frame();
    ASSERT_TRUE(world.click("LoginUI/AppleBtn"));
    EXPECT_EQ(apple, 1);
    // 59.9 seconds is still inside Apple's limit and 59.9 + 0.2 = 60.1 is past it, which places
    // the limit at about 60 seconds against 1000 for the guest button.
    world.advance(59.9);
    EXPECT_TRUE(PreLoader::Inst->isShown());
    world.advance(0.2);
    EXPECT_FALSE(PreLoader::Inst->isShown());
    // Every button plays the click.
    int clicks = 0;
    // Each comparison adds 0 or 1, so other sounds played in this world do not disturb the count.
    for (const auto& play : world.audio().plays) clicks += play.clip.name == "sfx/button";
    EXPECT_EQ(clicks, 3);
}

// One stored sign-in kind: the preferences present before the start, and what the request built
// from them must contain.
struct KindCase {
    // The number stored under "session". The cases tie 1 to guest, 2 to fb, 3 to gmail and 4 to
    // apple through the `ult` they expect.
    int session;
    Prefs identity;
    // Just the keys that belong to the kind, in order; the test appends the device keys that
    // follow them in every request.
    std::vector<std::string> keys;
    Json expected;  // the payload's leading keys
};

TEST(LoginRequest, EachStoredKindBuildsItsRequestFromTheRememberedIdentity) {
    // The tail shared by all kinds. For session 2 the full list is 4 + 6 = 10 keys, for the guest
    // 3 + 6 = 9.
    const std::vector<std::string> device{"det", "DeviceId", "SerialNumber", "av", "iv", "firebaseTokenId"};
    const KindCase cases[] = {
        {2,
         {{"_un", std::string("Asha")}, {"_email", std::string("a@x.org")}, {"_fid", std::string("F1")}},
         {"un", "ue", "fid", "ult"},
         {{"un", "Asha"}, {"ue", "a@x.org"}, {"fid", "F1"}, {"ult", "fb"}}},
        {3,
         {{"gid", std::string("G1")},
          {"gun", std::string("Ravi")},
          {"gemail", std::string("r@x.org")},
          {"gpp", std::string("https://pics/r.png")}},
         {"gid", "un", "ue", "pp", "ult"},
         {{"gid", "G1"}, {"un", "Ravi"}, {"ue", "r@x.org"}, {"pp", "https://pics/r.png"}, {"ult", "gmail"}}},
        {4,
         {{"apple_id", std::string("A1")},
          {"apple_un", std::string("Mira")},
          {"apple_email", std::string("m@x.org")}},
         {"aid", "un", "ue", "ult"},
         {{"aid", "A1"}, {"un", "Mira"}, {"ue", "m@x.org"}, {"ult", "apple"}}},
        // A preference that is not set is sent empty.
        {2,
         {{"_un", std::string("Asha")}},
         {"un", "ue", "fid", "ult"},
         {{"un", "Asha"}, {"ue", ""}, {"fid", ""}, {"ult", "fb"}}},
        {1, {}, {"un", "ue", "ult"}, {{"un", "Guest"}, {"ue", "EN"}, {"ult", "guest"}}},
    };
    for (const auto& c : cases) {
        Prefs prefs = c.identity;
        prefs["session"] = static_cast<long long>(c.session);
        // Constructing the world already runs the start-up with these preferences, so the login
        // request is sent without a click.
        ClientWorld world({.preferences = prefs});
        SCOPED_TRACE("session " + std::to_string(c.session));
        // The remembered sign-in sent it once the connection was up; the cover stays.
        auto sent = world.requestsNamed("GAME_LOGIN");
        ASSERT_EQ(sent.size(), 1u);
        std::vector<std::string> keys = c.keys;
        keys.insert(keys.end(), device.begin(), device.end());
        EXPECT_EQ(keysOf(sent[0]["data"]), keys);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(sent[0]["data"][it.key()], it.value());
        // Scale 1 means shown and 0 hidden. The server has not answered yet, so the cover is still
        // up, no screen has been opened, and the remembered sign-in shows no indicator of its own.
        EXPECT_EQ(world.find("splashUI")->localScale().x, 1);
        EXPECT_EQ(world.gs().currentState, UIState::None);
        EXPECT_FALSE(PreLoader::Inst->isShown());
    }
}

// With `startUp` off the test performs the steps itself: configuration first, then the accepted
// connection. Five seconds with a configuration but no connection must send nothing, and the
// request must then go out once, within 0.1 seconds of the accept.
TEST(RememberLogin, WaitsForTheConnection) {
    ClientWorld world({.preferences = {{"session", 1LL}}, .startUp = false});
    world.configure(ClientWorld::defaultConfig());
    world.advance(5);
    EXPECT_TRUE(world.requestsNamed("GAME_LOGIN").empty());
    world.accept();
    world.advance(0.1);
    EXPECT_EQ(world.requestsNamed("GAME_LOGIN").size(), 1u);
}

// The main path of a login answer, checked from the session flags through the player's data to the
// order of the dashboard calls.
TEST(LoginAnswer, FillsThePlayerAndOpensTheDashboard) {
    ClientWorld world({.preferences = {{"session", 1LL}}});
    Recorder rec(world.gs());
    GS& gs = world.gs();
    // Raised beforehand so that the check below proves the answer clears them; at their starting
    // values a handler that ignored them could pass too.
    gs.isSocketDisconnect = gs.onceTry = gs.isReloginCalled = true;
    const int saves = world.prefs().saveCount();
    // The token travels beside the data, in the third argument, and not among the player's fields.
    world.serverSends("GAME_LOGIN", loginAnswer(), {{"token", "tok-1"}});

    EXPECT_EQ(world.find("splashUI")->localScale().x, 0);
    EXPECT_FALSE(gs.isSocketDisconnect || gs.onceTry || gs.isReloginCalled);
    EXPECT_EQ(gs._tmpToken, "tok-1");
    EXPECT_EQ(gs._myDetail._id, "u-1");
    EXPECT_EQ(gs._myDetail.username, "asha");
    EXPECT_EQ(gs._myDetail.email, "asha@example.org");
    EXPECT_EQ(gs._myDetail.chips, 125000);
    EXPECT_EQ(gs._myDetail.profilePicUrl, "3");
    EXPECT_EQ(gs._myDetail.fb_id, "fb-9");
    EXPECT_EQ(gs.referalCode, "REF42");
    EXPECT_TRUE(gs.isNew);
    EXPECT_EQ(gs.levelBonus.level, 7);
    EXPECT_EQ(gs.levelBonus.xp, 45);
    EXPECT_EQ(gs.levelBonus.chips, 0);
    // The answer carries neither `bonus` nor `avatars`; their absence must leave no daily bonus
    // and an empty avatar list.
    EXPECT_FALSE(gs.isDailyBonus);
    EXPECT_TRUE(gs.PurchasedAvatarList.empty());
    EXPECT_EQ(gs.session, GameSession::Guest);
    // The default of -1 tells a value that was not written from a stored kind. Here the kind is
    // already readable although, as the next check shows, no save has happened.
    EXPECT_EQ(world.prefs().getInt("session", -1), 1);
    EXPECT_EQ(world.prefs().saveCount(), saves);  // saved with the next save of the store
    EXPECT_TRUE(world.requestsNamed("RJT").empty());
    // The order is part of the contract: the timer gets its 120 from `remainTimer` and the
    // dashboard data is refreshed before the screen opens, so the screen does not appear with old
    // values.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"timer 120", "DashboardDataUI", "screen Dashboard"}));
    EXPECT_EQ(world.find("LoginUI")->localScale().x, 0);
    EXPECT_FALSE(PreLoader::Inst->isShown());
    // Later requests carry the token.
    world.gs().SocketHandler_OnSocketEmit("levelBonus", Json::object());
    EXPECT_EQ(world.requestsNamed("levelBonus").back()["token"], "tok-1");
}

// The match is exact and case-sensitive: "FB" and "Apple" count as guest, just like a missing
// `ult`. A null in the table means the field is left out, not sent as null.
TEST(LoginAnswer, SignInKindFromUlt) {
    const std::pair<Json, GameSession> cases[] = {
        {Json(), GameSession::Guest},        {Json("guest"), GameSession::Guest},
        {Json("FB"), GameSession::Guest},    {Json("fb"), GameSession::fb},
        {Json("gmail"), GameSession::gmail}, {Json("apple"), GameSession::apple},
        {Json("Apple"), GameSession::Guest}};
    for (const auto& [ult, kind] : cases) {
        ClientWorld world;
        Json data = loginAnswer();
        if (!ult.is_null()) data["ult"] = ult;
        world.serverSends("GAME_LOGIN", data);
        EXPECT_EQ(world.gs().session, kind) << "ult " << ult.dump();
        // The stored number is the enum's own value, and the next start reads it to choose the
        // request. Changing the enum's numbers would therefore make existing preferences mean
        // another kind.
        EXPECT_EQ(world.prefs().getInt("session", -1), static_cast<int>(kind)) << "ult " << ult.dump();
    }
}

TEST(LoginAnswer, RemembersTheIdentityOfItsKind) {
    struct Case {
        const char* ult;
        std::map<std::string, std::string> stored;  // what its next remembered sign-in sends
    };
    // For fb the `_fid` is taken from the answer's `fid`, "fb-9". For gmail and apple the answer
    // brings no id of theirs, so `gid` and `apple_id` are expected to stay unset.
    const Case cases[] = {
        {"fb", {{"_un", "asha"}, {"_email", "asha@example.org"}, {"_fid", "fb-9"}}},
        {"gmail", {{"gun", "asha"}, {"gemail", "asha@example.org"}, {"gpp", "3"}}},
        {"apple", {{"apple_un", "asha"}, {"apple_email", "asha@example.org"}}},
        {"guest", {}},
    };
    // Every identity key any kind stores; the provider's own ids come from its flow, not the answer.
    const char* identityKeys[] = {"_un",        "_email", "_fid",     "gid",         "gun",
                                  "gemail",     "gpp",    "apple_id", "apple_un",    "apple_email"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("ult ") + c.ult);
        ClientWorld world;
        Json data = loginAnswer();
        data["ult"] = c.ult;
        world.serverSends("GAME_LOGIN", data);
        // Checks all ten keys for each kind, so writing to another kind's keys fails as surely as
        // forgetting one of its own. A guest answer must store none of them.
        for (const char* key : identityKeys) {
            auto it = c.stored.find(key);
            if (it == c.stored.end()) {
                EXPECT_FALSE(world.prefs().hasKey(key)) << key;
            } else {
                EXPECT_EQ(world.prefs().getString(key), it->second) << key;
            }
        }
    }
}

// A missing `lang` gives English, but an unknown or empty one gives Hindi, so Hindi is the
// fallback for values that are present and not recognised.
TEST(LoginAnswer, LanguageFromLang) {
    const std::pair<Json, GameLanguage> cases[] = {
        {Json(), GameLanguage::English},     {Json("en"), GameLanguage::English},
        {Json("pa"), GameLanguage::Panjabi}, {Json("hi"), GameLanguage::Hindi},
        {Json("xx"), GameLanguage::Hindi},   {Json(""), GameLanguage::Hindi}};
    // The expected texts are read from the language documents, 2 for Hindi and 1 for Panjabi, so
    // rewording a translation does not break the test.
    const LocalizationData hindi = LocalizationData::loadFile(languageDocumentPath(2));
    const LocalizationData panjabi = LocalizationData::loadFile(languageDocumentPath(1));
    for (const auto& [lang, language] : cases) {
        ClientWorld world;
        Json data = loginAnswer();
        if (!lang.is_null()) data["lang"] = lang;
        world.serverSends("GAME_LOGIN", data);
        SCOPED_TRACE("lang " + lang.dump());
        EXPECT_EQ(world.gs().gameLanguage, language);
        // The stored language is the settings screen's, not the server's.
        EXPECT_EQ(world.prefs().getInt("gameLanguage", -1), 0);
        // The screens listening to the language switch show the new texts.
        const std::string ok = world.findComponent<engine::Label>("AlertUI/BG/bgAlert/OKBtn/OK")->text();
        const std::string expected = language == GameLanguage::Hindi     ? hindi.Alert.OK
                                     : language == GameLanguage::Panjabi ? panjabi.Alert.OK
                                                                         : std::string("OK");
        EXPECT_EQ(ok, expected);
    }
}

// An empty `tbid` counts as no table, while a filled one sends the rejoin request. Both cases open
// the dashboard.
TEST(LoginAnswer, TableIdStartsARejoinAndStillOpensTheDashboard) {
    {
        // The inner scope ends this world before the next one is built, so the two never exist
        // together and the indicator checked below belongs to the second.
        ClientWorld world;
        Recorder rec(world.gs());
        Json data = loginAnswer();
        data["tbid"] = "";
        world.serverSends("GAME_LOGIN", data);
        EXPECT_TRUE(world.requestsNamed("RJT").empty());
        EXPECT_FALSE(world.gs().isRejoin);
        // The dashboard clears it when it opens.
        EXPECT_FALSE(world.gs().isFromSplash);
        EXPECT_EQ(rec.screens, (std::vector<std::string>{"Dashboard"}));
    }
    ClientWorld world;
    Recorder rec(world.gs());
    Json data = loginAnswer();
    data["tbid"] = "table-77";
    world.serverSends("GAME_LOGIN", data);
    // The `_id` in the rejoin comes from the same answer, so the player's data has to be filled in
    // before this request is built.
    EXPECT_EQ(world.lastPayload("RJT"), (Json{{"_id", "u-1"}, {"tbid", "table-77"}}));
    EXPECT_TRUE(world.gs().isRejoin);
    EXPECT_FALSE(world.gs().isFromSplash);
    EXPECT_EQ(rec.screens, (std::vector<std::string>{"Dashboard"}));
    // The indicator waits for the rejoin's answer; other events leave it up.
    EXPECT_TRUE(PreLoader::Inst->isShown());
    world.serverSends("UC", {{"chips", 10}});
    EXPECT_TRUE(PreLoader::Inst->isShown());
    // An empty answer is enough to finish the rejoin: its arrival, not its content, hides the
    // indicator and clears `isRejoin`.
    world.serverSends("RJT", Json::object());
    EXPECT_FALSE(PreLoader::Inst->isShown());
    EXPECT_FALSE(world.gs().isRejoin);
}

// The wheel's hook must come last, after the dashboard screen has opened, while the bonus values
// are copied from the `bonus` object of the answer.
TEST(LoginAnswer, DailyBonusOpensTheWheelAfterTheDashboard) {
    ClientWorld world;
    Recorder rec(world.gs());
    Json data = loginAnswer();
    data["bonus"] = {{"total_chips", 2500}, {"bonus_index", 3}, {"day_bonus", 500}, {"day", 4}};
    world.serverSends("GAME_LOGIN", data);
    GS& gs = world.gs();
    EXPECT_TRUE(gs.isDailyBonus);
    EXPECT_EQ(gs.total_chips, 2500);
    EXPECT_EQ(gs.bonus_index, 3);
    EXPECT_EQ(gs.DAY_BONUS, 500);
    EXPECT_EQ(gs.DAY, 4);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"timer 120", "DashboardDataUI", "screen Dashboard",
                                                   "OpenDailyBonus"}));
}

TEST(LoginAnswer, AvatarsThatCannotBeReadAreSkipped) {
    ClientWorld world;
    // Seeded with an avatar that is not in the answer; its absence afterwards shows that the list
    // is replaced and not extended.
    world.gs().PurchasedAvatarList = {9};
    Json data = loginAnswer();
    // Kept are 1, 2, 7 and 0. Skipped are the string "3", the negative -4, the fraction 5.5 and
    // 99999999999, which does not fit in an `int32_t`. Zero is valid, so a check for positive
    // numbers would be wrong.
    data["avatars"] = Json::parse(R"([1, 2, "3", -4, 5.5, 7, 99999999999, 0])");
    world.serverSends("GAME_LOGIN", data);
    EXPECT_EQ(world.gs().PurchasedAvatarList, (std::vector<int32_t>{1, 2, 7, 0}));
    // The rest of the answer is applied.
    EXPECT_EQ(world.gs()._myDetail._id, "u-1");
    EXPECT_TRUE(world.logContains("avatar element skipped"));

    // A second answer without `avatars` empties the list instead of keeping the one from before.
    world.serverSends("GAME_LOGIN", loginAnswer());
    EXPECT_TRUE(world.gs().PurchasedAvatarList.empty());
}

// The stored kind is 2 with no identity beside it, which still sends one request. Refusing it must
// leave the player with a way on: the alert, then a usable login screen.
TEST(LoginAnswer, ARefusedRememberedSignInShowsTheAlertThenTheLoginScreen) {
    ClientWorld world({.preferences = {{"session", 2LL}}});
    ASSERT_EQ(world.requestsNamed("GAME_LOGIN").size(), 1u);
    world.serverRefuses("GAME_LOGIN", "Account blocked");
    AlertUI* alert = AlertUI::Inst;
    EXPECT_TRUE(alert->bgAlert->activeSelf());
    EXPECT_EQ(alert->Msg->text(), "Account blocked");
    // Over the cover: nothing of the answer ran.
    EXPECT_EQ(world.find("splashUI")->localScale().x, 1);
    EXPECT_EQ(world.gs()._tmpToken, "");
    world.advance(0.3);
    ASSERT_TRUE(world.click("AlertUI/BG/bgAlert/OKBtn"));
    // Gives the alert time to shrink to scale 0 after OK. By then the cover is gone too, and the
    // guest button can be clicked.
    world.advance(0.35);
    EXPECT_EQ(alert->node()->localScale().x, 0);
    EXPECT_EQ(world.gs().currentState, UIState::Login);
    EXPECT_EQ(world.find("splashUI")->localScale().x, 0);
    EXPECT_TRUE(world.click("LoginUI/GuestBtn"));
}

// The amount is set, not added, and fractions survive. An update without `chips` sets 0 and does
// not keep the earlier 4200.5.
TEST(SessionEvents, ChipsUpdateRefreshesTheDashboard) {
    ClientWorld world;
    Recorder rec(world.gs());
    world.serverSends("UC", {{"chips", 4200.5}});
    EXPECT_EQ(world.gs()._myDetail.chips, 4200.5);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"DashboardDataUI"}));
    world.serverSends("UC", Json::object());
    EXPECT_EQ(world.gs()._myDetail.chips, 0);
}

TEST(SessionEvents, MultiLoginAtATableReturnsToTheLoginScreen) {
    // Both events must behave alike. Each gets a fresh world, so the save and close counts start
    // anew.
    for (const char* event : {"multiLogin", "userLogout"}) {
        SCOPED_TRACE(event);
        ClientWorld world({.preferences = {{"session", 1LL}}});
        world.serverSends("GAME_LOGIN", loginAnswer(), {{"token", "t"}});
        // Set directly, without joining a table, because the state is what the test needs here.
        world.gs().currentState = UIState::Play;  // seated at a table
        int settingsClosed = 0;
        world.gs().hooks.CloseSettings = [&] { ++settingsClosed; };
        const int saves = world.prefs().saveCount();

        // The text for the alert comes from the message beside the data, which itself is empty.
        world.serverSends(event, Json::object(), {{"message", "Signed in on another phone"}});
        EXPECT_TRUE(AlertUI::Inst->bgAlert->activeSelf());
        EXPECT_EQ(AlertUI::Inst->Msg->text(), "Signed in on another phone");
        EXPECT_EQ(settingsClosed, 1);
        EXPECT_EQ(world.gs().currentState, UIState::Login);
        EXPECT_EQ(world.find("LoginUI")->localScale().x, 1);
        // Exactly one save and one close of the connection; doing either twice would fail here.
        EXPECT_EQ(world.prefs().saveCount(), saves + 1);
        EXPECT_EQ(world.socket().closeCalls(), 1);
        // The stored kind stays for the next start.
        EXPECT_EQ(world.prefs().getInt("session", -1), 1);

        // The closed link reports "close": the indicator shows, without its icon for 5 seconds.
        world.drop();
        world.frame();
        auto* indicator = NetworkPreLoader::Inst;
        EXPECT_TRUE(indicator->isShown());
        EXPECT_EQ(indicator->wifiIndicator->localScale().x, 0);
        world.advance(5.1);
        EXPECT_EQ(indicator->wifiIndicator->localScale().x, 1);
    }
}

}  // namespace
