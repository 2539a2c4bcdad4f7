// A first start, the preferences GS reads and writes, sounds and music, the screen and language
// switches.
#include <gtest/gtest.h>

#include "core/AlertUI.h"
#include "core/LoginUI.h"
#include "core/NetworkPreLoader.h"
#include "core/PreLoader.h"
#include "engine/audio/SoundSource.h"
#include "engine/io/Files.h"
#include "engine/scene/Label.h"
#include "support/ClientWorld.h"

namespace {

// The fallback -1 passed to getInt tells a missing key from a stored one: reading 0 here means the
// language was really written, while hasKey shows that the session and sound were not.
TEST(StartUp, FirstStartWithNoPreferences) {
    ClientWorld world;
    GS& gs = world.gs();
    EXPECT_TRUE(gs.isSound);
    EXPECT_TRUE(gs.isMusic);
    EXPECT_TRUE(gs.isVibrate);
    EXPECT_EQ(gs.gameLanguage, GameLanguage::English);
    EXPECT_EQ(gs.session, GameSession::None);
    // Only the language is written at creation.
    EXPECT_EQ(world.prefs().getInt("gameLanguage", -1), 0);
    EXPECT_FALSE(world.prefs().hasKey("session"));
    EXPECT_FALSE(world.prefs().hasKey("sound"));
    EXPECT_EQ(gs._localData.Alert.OK, "OK");
    // With no stored kind the login screen opens once connected, and nothing is sent.
    EXPECT_EQ(gs.currentState, UIState::Login);
    EXPECT_TRUE(world.requests().empty());
    // A screen counts as open at x scale 1 and as closed at 0, so opening the login screen and
    // closing the splash show up as this pair of scales.
    EXPECT_EQ(world.find("LoginUI")->localScale().x, 1);
    EXPECT_EQ(world.find("splashUI")->localScale().x, 0);
    EXPECT_TRUE(gs.isFromSplash);
    EXPECT_EQ(gs._deviceType, "Android");
}

}  // namespace

namespace {

// Each switch gets a different stored number, so that a mix-up between keys would show: sound 0 is
// off, vibrate 1 is on, language 2 is Hindi and session 3 is gmail.
TEST(StartUp, StoredSwitchesAndLanguageAreRead) {
    ClientWorld world(
        {.preferences = {
             {"sound", 0LL}, {"music", 2LL}, {"vibrate", 1LL}, {"gameLanguage", 2LL}, {"session", 3LL}}});
    GS& gs = world.gs();
    EXPECT_FALSE(gs.isSound);
    EXPECT_FALSE(gs.isMusic);  // only exactly 1 is on
    EXPECT_TRUE(gs.isVibrate);
    EXPECT_EQ(gs.gameLanguage, GameLanguage::Hindi);
    // The expected text is loaded from document 2 instead of being spelled out here, so the check
    // still holds when a translation is reworded.
    EXPECT_EQ(gs._localData.Alert.OK, LocalizationData::loadFile(languageDocumentPath(2)).Alert.OK);
    EXPECT_EQ(gs.session, GameSession::gmail);
}

// A language of 7 falls back to English and the stored value is replaced too, which is why the
// preference reads 0 afterwards and not 7. A session of 9 becomes None, so the start ends on the
// login screen just as with no stored kind.
TEST(StartUp, StoredValuesOutsideTheirRangeCountAsMissing) {
    ClientWorld world({.preferences = {{"gameLanguage", 7LL}, {"session", 9LL}}});
    EXPECT_EQ(world.gs().gameLanguage, GameLanguage::English);
    EXPECT_EQ(world.prefs().getInt("gameLanguage", -1), 0);
    EXPECT_EQ(world.gs().session, GameSession::None);
    EXPECT_EQ(world.gs().currentState, UIState::Login);
}

// The size assertions come before the indexed checks, so a short catalogue stops the test instead
// of being read past its end. The sampled prices rise with the position: avatar 0 costs 200 and
// avatar 2 costs 600, gift 0 costs 100 and gift 1 costs 200.
TEST(StartUp, CataloguesAndDefaults) {
    ClientWorld world;
    GS& gs = world.gs();
    ASSERT_EQ(gs.AvatarVoList.size(), gs.playerProfileList.size());
    ASSERT_GE(gs.AvatarVoList.size(), 3u);
    EXPECT_EQ(gs.AvatarVoList[0].price, 200);
    EXPECT_EQ(gs.AvatarVoList[2].price, 600);
    EXPECT_EQ(gs.AvatarVoList[2].id, 2);
    EXPECT_EQ(gs.AvatarVoList[2].state, AvatarStat::Free);
    // The avatar entry holds the same sprite as the profile list at that index, so the two lists
    // have to keep the same order.
    EXPECT_EQ(gs.AvatarVoList[2].ImgSprite, gs.playerProfileList[2]);
    ASSERT_EQ(gs.GiftVoList.size(), gs.GiftSprites.size());
    ASSERT_GE(gs.GiftVoList.size(), 2u);
    EXPECT_EQ(gs.GiftVoList[0].price, 100);
    EXPECT_EQ(gs.GiftVoList[1].price, 200);
    EXPECT_EQ(gs._MinValues, (std::vector<int32_t>{-10, -20, -50, -100, -150, -200, -300}));
    EXPECT_EQ(gs._MaxValues, (std::vector<int32_t>{10, 20, 50, 100, 150, 200, 300}));
    EXPECT_EQ(gs._BagAmount, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(gs._BetValues, (std::vector<int32_t>{5, 10, 25, 50, 150, 300, 500, 1000}));
    EXPECT_TRUE(gs.tableList.empty());
    EXPECT_EQ(gs._tableInfo.boot_amount, 10);
    EXPECT_EQ(gs.GameIconPath, (world.folders().temporaryCachePath() / "icon.png").string());
}

// Covers both directions: a start with music off is muted and can be turned on later, and a start
// without preferences plays at once in a loop. The field has to be set before ApplyMusicSetting,
// which carries it over to the source.
TEST(Music, MutedExactlyWhenTheSettingIsOff) {
    ClientWorld off({.preferences = {{"music", 0LL}}});
    EXPECT_TRUE(off.gs().BgSfx->mute());
    off.gs().isMusic = true;
    off.gs().ApplyMusicSetting();
    EXPECT_FALSE(off.gs().BgSfx->mute());
    EXPECT_TRUE(off.gs().BgSfx->isPlaying());

    ClientWorld on;
    EXPECT_FALSE(on.gs().BgSfx->mute());
    EXPECT_TRUE(on.gs().BgSfx->isPlaying());
    EXPECT_TRUE(on.gs().BgSfx->loop());
}

// Effects are picked by their index in globalClips. The play count taken after two good calls must
// survive both refused ones: index 99 lies outside the list, and index 0 is played with the sound
// switched off.
TEST(SoundEffects, PlayByIndexWhenSoundIsOn) {
    ClientWorld world;
    GS& gs = world.gs();
    gs.PlaySFX(3);
    ASSERT_FALSE(world.audio().plays.empty());
    EXPECT_EQ(world.audio().plays.back().clip, gs.globalClips[3]);
    // A new effect cuts off the one still playing on the source.
    gs.PlaySFX(4);
    EXPECT_EQ(world.audio().plays.back().clip, gs.globalClips[4]);
    EXPECT_FALSE(world.audio().stops.empty());
    const size_t plays = world.audio().plays.size();
    gs.PlaySFX(99);  // a caller's error: ignored with a log line
    EXPECT_EQ(world.audio().plays.size(), plays);
    // Index 0 is used with the switch off because it is a valid clip, so the unchanged count can
    // come only from the switch.
    gs.isSound = false;
    gs.PlaySFX(0);
    EXPECT_EQ(world.audio().plays.size(), plays);
}

// Changing a field stores nothing by itself; the pause event writes sound, music and vibrate
// together with a single save. Music was not touched, so it is written as 1 from its default.
TEST(PauseAndQuit, WriteTheThreeSwitches) {
    ClientWorld world;
    GS& gs = world.gs();
    gs.isSound = false;
    gs.isVibrate = false;
    // The settings change only the fields.
    EXPECT_FALSE(world.prefs().hasKey("sound"));
    // Saves are counted from here, because starting the client may already have saved.
    const int saves = world.prefs().saveCount();
    world.engine().input().applicationPause(true);
    world.frame();
    EXPECT_EQ(world.prefs().getInt("sound", -1), 0);
    EXPECT_EQ(world.prefs().getInt("music", -1), 1);
    EXPECT_EQ(world.prefs().getInt("vibrate", -1), 0);
    EXPECT_EQ(world.prefs().saveCount(), saves + 1);
    // Coming back from a pause writes as well: the sound changed while paused is stored as 1 and
    // the count goes up by one more.
    gs.isSound = true;
    world.engine().input().applicationPause(false);
    world.frame();
    EXPECT_EQ(world.prefs().getInt("sound", -1), 1);
    EXPECT_EQ(world.prefs().saveCount(), saves + 2);
}

// The listener joins after the client has started, so it hears the three switches made here and
// none from the start. A name that fits no screen still reaches the listeners, but leaves the
// login screen closed.
TEST(ScreenSwitch, EachScreenOpensForItsNameOnly) {
    ClientWorld world;
    std::vector<std::string> heard;
    world.gs().OnOpenUI.connect([&](const std::string& s) { heard.push_back(s); });
    GS::OpenScreenUI("Dashboard");
    EXPECT_EQ(world.find("LoginUI")->localScale().x, 0);
    EXPECT_EQ(world.gs().currentState, UIState::Dashboard);  // the dashboard sets its own state
    GS::OpenScreenUI("Nowhere");
    EXPECT_EQ(world.find("LoginUI")->localScale().x, 0);
    GS::OpenScreenUI("LoginUI");
    EXPECT_EQ(world.find("LoginUI")->localScale().x, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"Dashboard", "Nowhere", "LoginUI"}));
}

// The field and the argument are given the same language because they serve different ends: the
// field selects the document to load, and the argument is what the listeners receive.
TEST(LanguageSwitch, ReachesSubscribedScreens) {
    ClientWorld world;
    GS& gs = world.gs();
    std::vector<GameLanguage> heard;
    gs.OnUpdateLangauge.connect([&](GameLanguage l) { heard.push_back(l); });
    gs.gameLanguage = GameLanguage::Panjabi;
    gs.UpdateLanguage(GameLanguage::Panjabi);
    const LocalizationData panjabi = LocalizationData::loadFile(languageDocumentPath(1));
    EXPECT_EQ(gs._localData.Alert.YES, panjabi.Alert.YES);
    EXPECT_EQ(AlertUI::Inst->YES->text(), panjabi.Alert.YES);
    EXPECT_EQ(world.findComponent<engine::Label>("NetworkPreLoader/FullImage/msg1")->text(),
              panjabi.Alert.msg1);
    // The login screen's choices and the loader's texts; the link names its loader text in English.
    EXPECT_EQ(world.findComponent<engine::Label>("LoginUI/GuestBtn/Caption")->text(), panjabi.login.PlayasGuest);
    EXPECT_EQ(world.findComponent<engine::Label>("LoginUI/AppleBtn/Caption")->text(), panjabi.login.SigninwithApple);
    PreLoader::Inst->EnablePreloader(10, "");
    EXPECT_EQ(PreLoader::Inst->loadTxt->text(), panjabi.Alert.Loading);
    // The caller passes the English text and the loader shows its Panjabi counterpart, so this
    // exact English wording works as a lookup key.
    gs.showLoaderText("Connecting to server");
    EXPECT_EQ(PreLoader::Inst->loadTxt->text(), panjabi.Alert.Connectingtoserver);
    EXPECT_EQ(heard, (std::vector<GameLanguage>{GameLanguage::Panjabi}));
}

// A change with nobody listening leaves the loaded texts alone: the field already says Hindi, yet
// OK still reads as in English.
TEST(LanguageSwitch, SkipsTheReloadWithoutSubscribers) {
    // The global state on its own: no screen listens yet.
    TestWorld world;
    GS gs;
    gs.Awake(world.engine(), GSSettings::defaults());
    ASSERT_EQ(gs.OnUpdateLangauge.size(), 0u);
    gs.gameLanguage = GameLanguage::Hindi;
    gs.UpdateLanguage(GameLanguage::Hindi);
    EXPECT_EQ(gs._localData.Alert.OK, "OK");
    // The next change made while someone listens reloads from the stored field.
    std::vector<GameLanguage> heard;
    gs.OnUpdateLangauge.connect([&](GameLanguage l) { heard.push_back(l); });
    // The argument differs from the field on purpose. The texts come from document 2, the Hindi
    // one named by the field, while the listener hears Panjabi, the argument.
    gs.UpdateLanguage(GameLanguage::Panjabi);
    EXPECT_EQ(gs._localData.Alert.OK, LocalizationData::loadFile(languageDocumentPath(2)).Alert.OK);
    EXPECT_EQ(heard, (std::vector<GameLanguage>{GameLanguage::Panjabi}));
}

// With one entry left in the list, language 2 has no document. The texts loaded before stay in use
// and a log line names the language, so the client keeps working with its earlier texts.
TEST(LanguageSwitch, AShortLanguageListIsASettingError) {
    ClientWorld world;
    GS& gs = world.gs();
    gs.languageJsonList.resize(1);
    gs.gameLanguage = GameLanguage::Hindi;
    gs.UpdateLanguage();
    EXPECT_EQ(gs._localData.Alert.OK, "OK");
    EXPECT_TRUE(world.logContains("no language document for language 2"));
}

// The clipboard, toasts and log belong to the test world, so each helper is checked by what
// arrived there.
TEST(Helpers, ClipboardToastAndAnalytics) {
    ClientWorld world;
    GS::CopyToClipboard("TBL-1234");
    EXPECT_EQ(world.phone().clipboardText, "TBL-1234");
    world.gs().ShowToastMsg("Copied", 2);
    ASSERT_EQ(world.phone().toasts.size(), 1u);
    EXPECT_EQ(world.phone().toasts[0].text, "Copied");

    world.frames(2);  // the analytics service answers its dependency check
    world.gs().CustomeEvents("DailyBonus", {{"day", 2}});
    EXPECT_TRUE(world.logContains("[Analytics] DailyBonus {\"day\":2}"));
    // Clearing the log and then reporting no network makes the last check cover just the second
    // event, which must leave no analytics line.
    world.clearLog();
    world.setNetworkReported(false);
    world.gs().CustomeEvents("Feedback");
    EXPECT_FALSE(world.logContains("[Analytics] Feedback"));
}

TEST(Helpers, ScaleTextureIsBilinear) {
    // 2 x 1: black, white. Upscaled to 4 x 1 the samples fall at 1/4 steps between the centres.
    std::vector<std::uint8_t> rgba{0, 0, 0, 255, 255, 255, 255, 255};
    auto source = engine::Sprite::pixels("strip", 2, 1, rgba);
    auto scaled = GS::ScaleTexture(source, 4, 1);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size().x, 4);
    EXPECT_EQ(scaled->size().y, 1);
    const auto& out = scaled->bytes();
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(out[0], 0);     // u = -0.5: clamped to the first pixel
    EXPECT_EQ(out[4], 0);     // u = 0: the first centre
    EXPECT_EQ(out[8], 128);   // u = 0.5: half way
    EXPECT_EQ(out[12], 255);  // u = 1: the second centre
    EXPECT_EQ(out[15], 255);  // alpha kept
    // A sprite made from a name and a size alone gives an empty result instead of a scaled
    // picture.
    EXPECT_FALSE(GS::ScaleTexture(engine::Sprite::asset("named", {10, 10}), 4, 4));
    EXPECT_EQ(GS::getSprite(source), source);
}

}  // namespace

namespace {

// The viewer's object is active when the served configuration sets FRONTEND_LOG to 1, and inactive
// in a client whose setup leaves the key out.
TEST(StartUp, TheConfigurationSwitchesTheLogViewer) {
    ClientWorld::Setup setup;
    setup.config["FRONTEND_LOG"] = 1;
    ClientWorld shown(setup);
    EXPECT_TRUE(shown.gs().reporterObj->activeSelf());
    ClientWorld hidden;
    EXPECT_FALSE(hidden.gs().reporterObj->activeSelf());
}

}  // namespace

namespace {

// Requests are counted as differences, since the start has already sent some. Nine seconds at one
// request every three seconds give 3, and five seconds at one a second give 5.
TEST(ReachabilityProbe, AsksEveryThreeSecondsAfterASuccessAndEverySecondAfterAFailure) {
    ClientWorld world;
    EXPECT_TRUE(world.gs().INTERNETAvail());
    int before = world.reachabilityRequests();
    world.advance(9.0);
    EXPECT_EQ(world.reachabilityRequests() - before, 3);
    world.setReachable(false);
    // Three seconds are enough to reach the next regular request, whose failure switches to the
    // short interval. The count is restarted after it, so that the five seconds below hold failing
    // requests alone.
    world.advance(3.0);  // the next request fails, then one a second
    EXPECT_FALSE(world.gs().INTERNETAvail());
    before = world.reachabilityRequests();
    world.advance(5.0);
    EXPECT_EQ(world.reachabilityRequests() - before, 5);
    world.setReachable(true);
    // One second is enough to notice the recovery, because the short interval is still in force.
    world.advance(1.0);
    EXPECT_TRUE(world.gs().INTERNETAvail());
}

// The test keeps the callbacks and so decides when an answer comes. Ten seconds pass without one
// and a single request is out, although the three-second interval would have fitted several; the
// wait for the next request starts at the answer.
TEST(ReachabilityProbe, AnUnansweredRequestHoldsTheProbe) {
    TestWorld world;
    GS gs;
    std::vector<std::function<void(bool)>> pending;
    gs.reachabilityRequest = [&](std::function<void(bool)> done) { pending.push_back(std::move(done)); };
    gs.Awake(world.engine(), GSSettings::defaults());
    gs.Start();
    EXPECT_TRUE(gs.isReachable);  // the phone reports a network until the first answer
    world.advance(10);
    ASSERT_EQ(pending.size(), 1u);
    pending[0](false);
    world.frame();
    EXPECT_FALSE(gs.isReachable);
    // Just over the one second that follows a failed answer, so exactly one more request is due.
    world.advance(1.05);
    EXPECT_EQ(pending.size(), 2u);
    // gs is declared after the world and is therefore destroyed first. Removing the children of
    // the root and running a frame here lets them go while gs still exists.
    world.root()->destroyChildren();
    world.frame();
}

// A file with other contents is put at the icon's path first, so the test can tell an untouched
// file from a rewritten one: it survives Start and is replaced by gameIconForShare, which returns
// the path.
TEST(StartUp, TheGameIconIsWrittenWhenTheShareSheetAsksForIt) {
    TestWorld world;
    GS gs;
    // Answers every probe at once with success, so the test depends on no network.
    gs.reachabilityRequest = [](std::function<void(bool)> done) { done(true); };
    gs.Awake(world.engine(), GSSettings::defaults());
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3};
    gs.gameIcon = engine::Sprite::encoded("icon", png);
    ASSERT_TRUE(engine::writeFileAtomic(gs.GameIconPath, "old"));
    gs.Start();
    EXPECT_EQ(engine::readFile(gs.GameIconPath), "old");  // not at start: most runs never share
    EXPECT_EQ(gs.gameIconForShare(), gs.GameIconPath);
    auto written = engine::readFile(gs.GameIconPath);
    ASSERT_TRUE(written);
    // A sprite that already carries an encoded picture is written byte for byte.
    EXPECT_EQ(*written, std::string(png.begin(), png.end()));

    // A painted icon is encoded.
    gs.gameIcon = engine::Sprite::painted("icon", 3, 2, [] { return std::vector<std::uint8_t>(3 * 2 * 4, 200); });
    gs.gameIconForShare();
    written = engine::readFile(gs.GameIconPath);
    ASSERT_TRUE(written);
    auto size = engine::pictureSize(std::vector<std::uint8_t>(written->begin(), written->end()));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->x, 3);
    EXPECT_EQ(size->y, 2);
    world.root()->destroyChildren();
    world.frame();
}

}  // namespace
