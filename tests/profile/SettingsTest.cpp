// The settings screen and the rating popup on the whole client: opened from the dashboard and the
// table, switches, languages, table looks, sign-out, and the rating sent to the server.
#include <gtest/gtest.h>

#include "engine/audio/SoundSource.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/TextField.h"
#include "lobby/DashboardUI.h"
#include "lobby/RulesScript.h"
#include "profile/RateUI.h"
#include "profile/SettingUI.h"
#include "profile/SettingsArt.h"
#include "profile/TableLook.h"
#include "support/ClientWorld.h"
#include "table/PlayUI.h"
#include "table/TableArt.h"

namespace {

// Drives the client from outside: server events arrive through serverSends, presses go to node
// paths, and the tests read the results from singletons, preferences, the phone and the recorded
// requests. The calls build on each other: signIn first, then openTable if a table is wanted, then
// openSettings.
class SettingsWorld : public ClientWorld {
  public:
    // Preferences go in through the constructor so that stored values are already there when the
    // client starts; it must be given them before signIn.
    explicit SettingsWorld(std::map<std::string, engine::Preferences::Value> prefs = {})
        : ClientWorld(setupWith(std::move(prefs))) {}
    // Static because it runs while the base class is still being constructed, when no member of
    // this object may be used.
    static Setup setupWith(std::map<std::string, engine::Preferences::Value> prefs) {
        Setup s;
        s.preferences = std::move(prefs);
        return s;
    }

    // The id u1 is the one openTable puts in seat 0, so the two must stay equal for the signed-in
    // player to be sitting at the table.
    void signIn(const std::string& lang = "en", const std::string& ult = "guest") {
        serverSends("GAME_LOGIN",
                    Json{{"_id", "u1"}, {"userName", "asha"}, {"chips", 2000}, {"ult", ult}, {"lang", lang}},
                    {{"token", "tok"}});
    }
    // Seats two players, the signed-in user in seat 0 and a robot in seat 1, which is enough to
    // bring up the table screen.
    void openTable() {
        Json pi = Json::array();
        for (int si = 0; si < 2; ++si)
            pi.push_back(Json{{"_id", si == 0 ? "u1" : "p1"}, {"si", si}, {"name", si == 0 ? "asha" : "Robot"},
                              {"pp", "3"}, {"chips", 2000}, {"isRobot", si != 0}, {"s", ""}});
        serverSends("GT", Json{{"_id", "table-1"}, {"tblBootedAmount", 100}, {"ms", 4}, {"privateTableCode", ""},
                               {"_ip", 0}, {"pi", pi}});
    }
    // Opens the settings from the dashboard and waits out the tap guard.
    void openSettings(const char* from = "Dashboard/settingBtn") {
        EXPECT_TRUE(click(from));
        // Without this wait the next press would be dropped, because the screen ignores its
        // buttons until the guard has run out.
        advance(SettingUI::kTapGuard);
    }
    ::testing::AssertionResult press(const std::string& button) {
        // Success means only that the button was hit: a press dropped by the guard, or made on the
        // disabled sign-out button, also returns success. Tests must check the effect separately.
        return click("SettingUI/panelRect/" + button);
    }
    SettingUI& settings() { return *SettingUI::Inst; }
    // A missing label gives a marker text, so a wrong path fails the comparison with a readable
    // message instead of dereferencing null.
    std::string text(std::string_view path) const {
        auto* l = findComponent<engine::Label>(path);
        return l ? l->text() : "<none>";
    }
    // Counts every button sound since the world was made, so callers take the count before a press
    // and compare it afterwards.
    size_t clicksHeard() const {
        size_t n = 0;
        for (const auto& p : const_cast<SettingsWorld*>(this)->audio().plays) n += p.clip.name == "sfx/button";
        return n;
    }
};

// Reads the expected words straight from the language file, so the tests hold no translations. A
// missing key returns a marker that names it, which then shows up in the failed comparison.
std::string catalogueText(const std::string& language, const std::string& section, const std::string& key) {
    const LocalizationData data =
        LocalizationData::loadFile(std::string(CARDGAME_ASSET_DIR) + "/lang/" + language + ".json");
    const std::string* text = data.find(section, key);
    return text ? *text : "<missing " + section + "." + key + ">";
}

}  // namespace

// Walks one opening and one closing along the clock. The press at 0.5 s is still ignored and the
// guard is down by 0.6 s; closing raises it again, and 0.3 + 0.3 s later the screen is hidden.
TEST(Settings, OpensFromTheDashboardAndIgnoresPressesDuringItsGuard) {
    SettingsWorld world;
    world.signIn();
    EXPECT_FALSE(world.settings().isOpen());
    ASSERT_TRUE(world.click("Dashboard/settingBtn"));
    EXPECT_TRUE(world.settings().isOpen());
    // resetTap is true while presses are being dropped, and false once the buttons work.
    EXPECT_TRUE(world.settings().resetTap);

    // A press within the guard is dropped without a sound.
    const size_t heard = world.clicksHeard();
    world.advance(0.5);
    ASSERT_TRUE(world.press("soundBtn"));
    EXPECT_TRUE(world.gs().isSound);
    EXPECT_EQ(world.clicksHeard(), heard);

    world.advance(0.1);
    EXPECT_FALSE(world.settings().resetTap);
    ASSERT_TRUE(world.press("closeBtn"));
    EXPECT_TRUE(world.settings().resetTap);
    world.advance(0.3);
    ASSERT_TRUE(world.press("soundBtn"));  // still drawn while it fades, but guarded
    EXPECT_TRUE(world.gs().isSound);
    world.advance(0.3);
    EXPECT_FALSE(world.settings().isOpen());
    // Once hidden, the node has to sit at the sibling index held in childIndex.
    EXPECT_EQ(world.settings().node()->siblingIndex(), world.settings().childIndex);
    // Closing a hidden screen does nothing (the forced sign-outs call it at any time).
    world.settings().CloseSetting();
    // Had the call started a second closing, the guard would be up again here.
    EXPECT_FALSE(world.settings().resetTap);
}

TEST(Settings, SwitchesTakeEffectAtOnceAndSoundOffIsSilent) {
    SettingsWorld world;
    world.signIn();
    world.openSettings();
    ASSERT_TRUE(world.press("soundBtn"));
    EXPECT_FALSE(world.gs().isSound);
    EXPECT_FALSE(world.find("SoundOnOff")->activeSelf());
    // With the sound off every later press is silent.
    const size_t heard = world.clicksHeard();
    ASSERT_TRUE(world.press("musicBtn"));
    EXPECT_FALSE(world.gs().isMusic);
    EXPECT_TRUE(world.gs().BgSfx->mute());
    ASSERT_TRUE(world.press("vibrateBtn"));
    EXPECT_FALSE(world.gs().isVibrate);
    EXPECT_FALSE(world.find("VibrateOnOff")->activeSelf());
    EXPECT_EQ(world.clicksHeard(), heard);

    ASSERT_TRUE(world.press("musicBtn"));
    EXPECT_FALSE(world.gs().BgSfx->mute());
    EXPECT_TRUE(world.find("musicOnOff")->activeSelf());
    // The switches reach the store at the next pause, as the game's other switches do.
    world.gs().OnApplicationPause(true);
    // Each default is the opposite of the expected value, so a key that was never written fails:
    // sound expects 0 and falls back to 1, music expects 1 and falls back to 0.
    EXPECT_EQ(world.prefs().getInt("sound", 1), 0);
    EXPECT_EQ(world.prefs().getInt("vibrate", 1), 0);
    EXPECT_EQ(world.prefs().getInt("music", 0), 1);
}

// Steps from English to Hindi to Panjabi and back once. Each step must change the language in
// memory and the server must hear of it; the first step also checks the store and the visible
// labels.
TEST(Settings, LanguageArrowsRelayOpenScreensAndTellTheServer) {
    SettingsWorld world;
    world.signIn();
    world.openSettings();
    EXPECT_EQ(world.text("SettingUI/panelRect/langauageType"), "En");
    world.clearRequests();

    ASSERT_TRUE(world.press("nextBtn"));
    EXPECT_EQ(world.gs().gameLanguage, GameLanguage::Hindi);
    EXPECT_EQ(world.text("SettingUI/panelRect/langauageType"), "Hi");
    EXPECT_EQ(world.lastPayload("LANG"), (Json{{"lang", "hi"}}));
    // Unlike the switches, the language is stored by the press itself, with no pause needed. Hindi
    // is stored as 2.
    EXPECT_EQ(world.prefs().getInt("gameLanguage", 0), 2);
    // The dashboard behind and the settings themselves are in Hindi at once.
    EXPECT_EQ(world.text("buddiesLbl"), catalogueText("Hindi", "dashboard", "BUDDIES"));
    EXPECT_EQ(world.text("SettingUI/panelRect/SETTINGS"), catalogueText("Hindi", "settings", "SETTINGS"));

    ASSERT_TRUE(world.press("nextBtn"));
    EXPECT_EQ(world.gs().gameLanguage, GameLanguage::Panjabi);
    EXPECT_EQ(world.lastPayload("LANG"), (Json{{"lang", "pa"}}));
    ASSERT_TRUE(world.press("prevBtn"));
    EXPECT_EQ(world.gs().gameLanguage, GameLanguage::Hindi);
}

// The arrows wrap round: from Panjabi, the last language, next leads to English and then on to
// Hindi. The starting language comes from the lang field of the server's login answer.
TEST(Settings, FromPanjabiNextGivesEnglishThenHindi) {
    SettingsWorld world;
    world.signIn("pa");
    world.openSettings();
    EXPECT_EQ(world.text("SettingUI/panelRect/langauageType"), "Pa");
    ASSERT_TRUE(world.press("nextBtn"));
    EXPECT_EQ(world.lastPayload("LANG"), (Json{{"lang", "en"}}));
    EXPECT_EQ(world.gs().gameLanguage, GameLanguage::English);
    ASSERT_TRUE(world.press("nextBtn"));
    EXPECT_EQ(world.lastPayload("LANG"), (Json{{"lang", "hi"}}));
}

TEST(Settings, AtTheTableTheLanguageChangesTheTableAndSignOutIsOff) {
    SettingsWorld world;
    world.signIn();
    world.openTable();
    ASSERT_EQ(world.gs().currentState, UIState::Play);
    world.openSettings("PlayUI/Buttons/settingBtn");
    EXPECT_TRUE(world.settings().isOpen());
    EXPECT_FALSE(world.settings().logOutBtn->interactable());
    ASSERT_TRUE(world.press("nextBtn"));
    EXPECT_EQ(PlayUI::Inst->Bet->text(), catalogueText("Hindi", "playing", "Tokens"));

    // The click still lands on the disabled button, so the checks below prove that nothing came of
    // it.
    ASSERT_TRUE(world.press("logOutBtn"));
    EXPECT_EQ(world.gs().currentState, UIState::Play);
    // Sign-out stores 0 under this key, so any other value, or no value at all, shows that the
    // session was kept.
    EXPECT_NE(world.prefs().getInt("session", -1), 0);
}

TEST(Settings, SignOutForgetsTheKindAndOpensTheLoginScreen) {
    SettingsWorld world;
    world.signIn("en", "gmail");
    int googleSignOuts = 0, facebookLogOuts = 0;
    // Counters take the place of the two providers' sign-out calls, so the test can tell that each
    // ran exactly once. Both run although this user signed in with gmail.
    world.settings().googleSignOut = [&] { ++googleSignOuts; };
    world.settings().facebookLogOut = [&] { ++facebookLogOuts; };
    world.openSettings();
    world.clearRequests();
    ASSERT_TRUE(world.press("logOutBtn"));
    EXPECT_EQ(googleSignOuts, 1);
    EXPECT_EQ(facebookLogOuts, 1);
    EXPECT_EQ(world.gs().session, GameSession::None);
    EXPECT_EQ(world.prefs().getInt("session", -1), 0);
    EXPECT_EQ(world.gs().currentState, UIState::Login);
    // Signing out is purely local: since the requests were cleared before the press, an empty list
    // shows that the server was told nothing.
    EXPECT_TRUE(world.requests().empty());
    world.advance(0.6);
    EXPECT_FALSE(world.settings().isOpen());
}

// The server's multiLogin event must close the settings without any press; the wait lets the fade
// finish.
TEST(Settings, ForcedSignOutClosesAnOpenSettingsScreen) {
    SettingsWorld world;
    world.signIn();
    world.openSettings();
    world.serverSends("multiLogin", Json::object(), {{"message", "elsewhere"}});
    world.advance(0.6);
    EXPECT_FALSE(world.settings().isOpen());
}

TEST(Settings, TableLooksAreStoredAndPaintTheOpenTable) {
    SettingsWorld world;
    world.signIn();
    world.openTable();
    world.openSettings("PlayUI/Buttons/settingBtn");
    // Looks the sprite up afresh on each call, because a new table look replaces it.
    auto felt = [&] { return world.findComponent<engine::Image>("PlayUI/Background")->sprite()->name(); };
    EXPECT_EQ(felt(), kArtTableFelt);

    ASSERT_TRUE(world.press("tableLook1"));
    EXPECT_EQ(world.prefs().getInt(kTableSelectKey, -1), 1);
    // Look 1 turns on the four-colour deck, and look 2 below turns it off again and brings the
    // blue felt.
    EXPECT_TRUE(fourColourDeck());
    EXPECT_TRUE(world.find("tableLook1/selected")->activeSelf());
    EXPECT_FALSE(world.find("tableLook0/selected")->activeSelf());

    ASSERT_TRUE(world.press("tableLook2"));
    EXPECT_FALSE(fourColourDeck());
    EXPECT_EQ(felt(), kArtFeltBlue);
    EXPECT_EQ(world.prefs().getInt(kTableSelectKey, -1), 2);
}

TEST(Settings, AStoredTableLookIsShownAndAppliedAtStart) {
    SettingsWorld world({{kTableSelectKey, 2LL}});
    world.signIn();
    world.openTable();
    // Checked before the settings are opened, so the stored look must reach the table without that
    // screen's help.
    EXPECT_EQ(world.findComponent<engine::Image>("PlayUI/Background")->sprite()->name(), kArtFeltBlue);
    world.openSettings("PlayUI/Buttons/settingBtn");
    EXPECT_TRUE(world.find("tableLook2/selected")->activeSelf());
}

TEST(Settings, RulesOpenOverTheCurrentScreen) {
    SettingsWorld world;
    world.signIn();
    world.openSettings();
    ASSERT_TRUE(world.press("rulesBtn"));
    ASSERT_NE(RulesScript::Inst, nullptr);
    // The rules hang under the dashboard's node rather than the settings', so they stay when the
    // settings close themselves after this press.
    EXPECT_EQ(RulesScript::Inst->node()->parent(), DashboardUI::Inst->node());
    world.advance(0.6);
    EXPECT_FALSE(world.settings().isOpen());
}

TEST(Settings, VersionLineAndTextsFollowTheCatalogue) {
    SettingsWorld world;
    // Set before the settings open, so the version line can pick it up.
    world.phone().appVersionValue = "2.3.4";
    world.signIn("hi");
    world.openSettings();
    EXPECT_EQ(world.text("SettingUI/panelRect/version"), catalogueText("Hindi", "settings", "Version") + " : 2.3.4");
    EXPECT_EQ(world.text("SettingUI/panelRect/SoundEffect"), catalogueText("Hindi", "settings", "Sound"));
    EXPECT_EQ(world.text("SettingUI/panelRect/VibrateEffect"), catalogueText("Hindi", "settings", "Vibrate"));
}

TEST(Rating, StarsFeedbackAndTheServersThanks) {
    SettingsWorld world;
    world.signIn();
    ASSERT_TRUE(world.click("Dashboard/rateBtn"));
    // Opening the popup also opens the store link, which is the first of the two addresses counted
    // further down.
    EXPECT_EQ(world.phone().openedUrls.back(), world.gs().androidAppLink);
    ASSERT_NE(RateUI::Inst, nullptr);
    EXPECT_EQ(RateUI::Inst->rating, 5);
    world.advance(RateUI::kFade);

    // Stars are numbered from 0, so star2 is the third one and gives a rating of 3: stars 0 to 2
    // take the first colour, 3 and 4 the second.
    ASSERT_TRUE(world.click("RateUI/popupObj/star2"));
    EXPECT_EQ(RateUI::Inst->rating, 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(RateUI::Inst->star[static_cast<size_t>(i)]->tint(), RateUI::Inst->_clr[i < 3 ? 0 : 1]) << i;

    world.clearRequests();
    ASSERT_TRUE(world.click("RateUI/popupObj/submitBtn"));
    EXPECT_EQ(world.lastPayload("userReview"), (Json{{"msg", ""}, {"rating", 3}}));
    EXPECT_NE(RateUI::Inst, nullptr);  // open until the server answers

    // The field is clicked first to give it the focus that typed text goes to.
    ASSERT_TRUE(world.click("RateUI/popupObj/_feedbackField"));
    world.typeText("lovely game");
    ASSERT_TRUE(world.click("RateUI/popupObj/submitBtn"));
    EXPECT_EQ(world.lastPayload("userReview")["msg"], "lovely game");

    ASSERT_TRUE(world.click("RateUI/popupObj/storeBtn"));
    EXPECT_EQ(world.phone().openedUrls.size(), 2u);

    world.serverSends("userReview", Json::object());
    ASSERT_FALSE(world.phone().toasts.empty());
    EXPECT_EQ(world.phone().toasts.back().text, "Thank you for rate us!");
    // The popup goes away only after its fade, so the clock is moved slightly past it before Inst
    // is expected to be null.
    world.advance(RateUI::kFade + 0.05);
    EXPECT_EQ(RateUI::Inst, nullptr);
}
