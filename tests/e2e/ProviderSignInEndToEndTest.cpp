// The provider sign-ins against the local server's test identity provider, driven by a browser
// without a person: each provider signs in, a restart signs in again by the remembered kind, the
// settings sign out; cancel and bad redirects leave the login screen up.
#include <gtest/gtest.h>

#include "LocalClient.h"
#include "app/Client.h"
#include "core/FacebookManager.h"
#include "core/GoogleSignIn.h"
#include "core/OAuthFlow.h"
#include "core/PreLoader.h"
#include "engine/scene/Label.h"
#include "lobby/DashboardUI.h"
#include "profile/SettingUI.h"
#include "support/TestBrowser.h"
#include "support/TestWorld.h"

namespace {

// A phone that granted the microphone and the camera: no permission alert over the dashboard.
void grantPermissions(TestWorld& world) {
    world.phone().granted = {DashboardUI::kMicrophone, DashboardUI::kCamera};
}

struct Provider {
    const char* button;
    GameSession kind;
    const char* idKey;
    const char* id;
};

class ProviderSignIn : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = DevServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
        server_ = std::make_unique<DevServer>();
        ASSERT_TRUE(server_->started()) << server_->log();
        TestBrowser::trust(server_->address().caFile);
    }
    void TearDown() override { TestBrowser::trust(""); }
    std::unique_ptr<DevServer> server_;
};

// The login screen is up and the button pressed; the address the browser was sent to.
std::string press(TestWorld& world, GS& gs, const char* button) {
    EXPECT_TRUE(runUntil(world, [&] { return gs.currentState == UIState::Login; }, 20));
    const size_t opened = world.phone().openedUrls.size();
    // The loading indicator of the connection may still fade over the screen.
    EXPECT_TRUE(runUntil(world, [&] { return world.click(std::string("LoginUI/") + button); }, 5));
    world.frame();
    return world.phone().openedUrls.size() > opened ? world.phone().openedUrls.back() : std::string();
}

TEST_F(ProviderSignIn, EachProviderSignsInARestartRemembersItAndTheSettingsSignOut) {
    for (const Provider& p : {Provider{"GoogleBtn", GameSession::gmail, "gid", "g-2001"},
                              Provider{"FacebookBtn", GameSession::fb, "_fid", "fb-1001"},
                              Provider{"AppleBtn", GameSession::apple, "apple_id", "a-3001.apple"}}) {
        SCOPED_TRACE(p.button);
        std::map<std::string, engine::Preferences::Value> stored;
        std::string accountId;
        {
            TestWorld world;
            grantPermissions(world);
            Client client(world.engine(), optionsFor(*server_));
            GS& gs = client.gs();
            const std::string url = press(world, gs, p.button);
            ASSERT_FALSE(url.empty());
            EXPECT_NE(url.find("code_challenge_method=S256"), std::string::npos);
            EXPECT_TRUE(PreLoader::Inst->isShown());
            const TestBrowser::Page answer = TestBrowser::signIn(url);
            EXPECT_EQ(answer.status, 200) << answer.body << server_->log();
            ASSERT_TRUE(runUntil(world, [&] { return gs.currentState == UIState::Dashboard; }, 20)) << server_->log();
            EXPECT_EQ(gs.session, p.kind);
            EXPECT_EQ(world.prefs().getString(p.idKey), p.id);
            EXPECT_FALSE(PreLoader::Inst->isShown());
            accountId = gs._myDetail._id;
            // Neither the code nor a token reached the log.
            const std::string code = TestBrowser::lastRedirect().substr(TestBrowser::lastRedirect().find("code=") + 5);
            for (const auto& line : world.logLines()) {
                EXPECT_EQ(line.text.find(code.substr(0, code.find('&'))), std::string::npos) << line.text;
                EXPECT_EQ(line.text.find("idToken"), std::string::npos) << line.text;
                EXPECT_EQ(line.text.find("accessToken"), std::string::npos) << line.text;
            }
            world.engine().input().applicationQuit();
            world.frame();
            stored = world.prefs().values();
        }
        TestWorld restarted({.preferences = stored});
        grantPermissions(restarted);
        Client client(restarted.engine(), optionsFor(*server_));
        GS& gs = client.gs();
        ASSERT_TRUE(runUntil(restarted, [&] { return gs.currentState == UIState::Dashboard; }, 20)) << server_->log();
        EXPECT_EQ(gs._myDetail._id, accountId);
        EXPECT_EQ(gs.session, p.kind);

        ASSERT_TRUE(restarted.click("Dashboard/settingBtn"));
        restarted.advance(SettingUI::kTapGuard);
        ASSERT_TRUE(restarted.click("SettingUI/panelRect/logOutBtn"));
        ASSERT_TRUE(runUntil(restarted, [&] { return gs.currentState == UIState::Login; }, 5));
        EXPECT_EQ(restarted.prefs().getInt("session", -1), 0);
    }
}

TEST_F(ProviderSignIn, TheLanguageChosenInTheSettingsReachesTheDashboardAndTheServer) {
    std::map<std::string, engine::Preferences::Value> stored;
    std::string hindi;
    {
        TestWorld world;
        grantPermissions(world);
        Client client(world.engine(), optionsFor(*server_));
        GS& gs = client.gs();
        ASSERT_EQ(TestBrowser::signIn(press(world, gs, "GoogleBtn")).status, 200);
        ASSERT_TRUE(runUntil(world, [&] { return gs.currentState == UIState::Dashboard; }, 20)) << server_->log();
        ASSERT_TRUE(world.click("Dashboard/settingBtn"));
        world.advance(SettingUI::kTapGuard);
        const std::string english = world.findComponent<engine::Label>("buddiesLbl")->text();
        ASSERT_TRUE(world.click("SettingUI/panelRect/nextBtn"));
        EXPECT_EQ(gs.gameLanguage, GameLanguage::Hindi);
        hindi = world.findComponent<engine::Label>("buddiesLbl")->text();
        EXPECT_NE(hindi, english);
        runUntil(world, [] { return false; }, 1.0);  // the "LANG" request and its answer travel
        world.engine().input().applicationQuit();
        world.frame();
        stored = world.prefs().values();
    }
    // The server kept the choice: the next login answer speaks Hindi even with English stored here.
    stored["gameLanguage"] = 0LL;
    TestWorld restarted({.preferences = stored});
    grantPermissions(restarted);
    Client client(restarted.engine(), optionsFor(*server_));
    GS& gs = client.gs();
    ASSERT_TRUE(runUntil(restarted, [&] { return gs.currentState == UIState::Dashboard; }, 20)) << server_->log();
    EXPECT_EQ(gs.gameLanguage, GameLanguage::Hindi);
    EXPECT_EQ(restarted.findComponent<engine::Label>("buddiesLbl")->text(), hindi);
}

TEST_F(ProviderSignIn, CancelAndBadRedirectsLeaveTheLoginScreenUp) {
    TestWorld world;
    Client client(world.engine(), optionsFor(*server_));
    GS& gs = client.gs();

    // The consent refused: the toast, the indicator hidden, the login screen stays.
    std::string url = press(world, gs, "FacebookBtn");
    EXPECT_EQ(TestBrowser::signIn(url, "cancel").status, 200);
    ASSERT_TRUE(runUntil(world, [&] { return !world.phone().toasts.empty(); }, 5));
    EXPECT_EQ(world.phone().toasts.back().text, "User cancel facebook login.");
    EXPECT_FALSE(PreLoader::Inst->isShown());
    EXPECT_EQ(gs.currentState, UIState::Login);

    // A second sign-in while one is open opens no second browser (the indicator covers the
    // buttons meanwhile; this is the entry point behind them).
    url = press(world, gs, "GoogleBtn");
    ASSERT_FALSE(url.empty());
    const size_t opened = world.phone().openedUrls.size();
    gs.hooks.FacebookLoginCall();
    EXPECT_EQ(world.phone().openedUrls.size(), opened);
    EXPECT_TRUE(world.logContains("already open"));

    // The listener answers only its own path; a wrong state on it is refused and ends the flow.
    const std::string redirect = GoogleSignIn::Inst->flow().redirectUri();
    const std::string origin = redirect.substr(0, redirect.find('/', 7));
    EXPECT_EQ(TestBrowser::get(origin + "/favicon.ico").status, 404);
    EXPECT_TRUE(GoogleSignIn::Inst->flow().isOpen());
    EXPECT_EQ(TestBrowser::get(redirect + "?code=stolen&state=forged").status, 200);
    ASSERT_TRUE(runUntil(world, [&] { return !GoogleSignIn::Inst->flow().isOpen(); }, 5));
    EXPECT_TRUE(world.logContains("state does not match"));
    EXPECT_EQ(gs.currentState, UIState::Login);
    EXPECT_FALSE(PreLoader::Inst->isShown());
    // The listener is closed after its one answer.
    EXPECT_EQ(TestBrowser::get(redirect + "?code=x&state=y").status, 0);
    EXPECT_FALSE(server_->logContains("tokens issued"));
}

}  // namespace
