// Signing in again after the link comes back, for each stored kind, and the forced sign-out's
// round trip through a reconnection; envelopes enciphered on the wire.
#include <gtest/gtest.h>

#include "core/AlertUI.h"
#include "core/NetworkPreLoader.h"
#include "support/ClientWorld.h"

namespace {

using Prefs = std::map<std::string, engine::Preferences::Value>;

Json answerFor(const std::string& ult) {
    return Json{{"_id", "u-5"}, {"userName", "Kiran"}, {"email", "k@x.org"}, {"fid", "F7"}, {"ult", ult}};
}

// Drops the link and lets the reconnection routine find it up again.
void dropAndReconnect(ClientWorld& world) {
    world.drop();
    world.advance(1.05);  // the first attempt
    world.accept();
    world.advance(3.0);  // the routine looks again three seconds later
}

TEST(ReSignIn, EachStoredKindSendsItsOwnRequestAgain) {
    struct Case {
        int session;
        const char* ult;
        Prefs identity;
        const char* idKey;
        const char* idValue;
    };
    const Case cases[] = {
        {1, "guest", {}, "un", "Guest"},
        {2, "fb", {{"_fid", std::string("F7")}}, "fid", "F7"},
        {3, "gmail", {{"gid", std::string("G7")}}, "gid", "G7"},
        {4,
         "apple",
         {{"apple_id", std::string("A7")},
          {"apple_un", std::string("Kiran")},
          {"apple_email", std::string("k@x.org")}},
         "aid",
         "A7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ult);
        Prefs prefs = c.identity;
        prefs["session"] = static_cast<long long>(c.session);
        ClientWorld world({.preferences = prefs});
        world.serverSends("GAME_LOGIN", answerFor(c.ult), {{"token", "first"}});
        world.gs().currentState = UIState::Dashboard;
        world.clearRequests();

        dropAndReconnect(world);
        auto again = world.requestsNamed("GAME_LOGIN");
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0]["data"]["ult"], c.ult);
        EXPECT_EQ(again[0]["data"][c.idKey], c.idValue);
        EXPECT_EQ(again[0]["token"], "first");
        // The identity the last answer remembered.
        if (std::string(c.ult) == "apple") {
            EXPECT_EQ(again[0]["data"]["un"], "Kiran");
            EXPECT_EQ(again[0]["data"]["ue"], "k@x.org");
        }
        EXPECT_TRUE(world.gs().isReloginCalled);

        // A second drop during the re-sign-in changes nothing.
        world.drop();
        world.advance(5);
        EXPECT_EQ(world.requestsNamed("GAME_LOGIN").size(), 1u);

        // The answer restores the session and, when it names a table, the table.
        Json answer = answerFor(c.ult);
        answer["tbid"] = "t-1";
        world.accept();
        world.serverSends("GAME_LOGIN", answer, {{"token", "second"}});
        EXPECT_FALSE(world.gs().isSocketDisconnect || world.gs().onceTry || world.gs().isReloginCalled);
        EXPECT_EQ(world.gs()._tmpToken, "second");
        EXPECT_EQ(world.lastPayload("RJT"), (Json{{"_id", "u-5"}, {"tbid", "t-1"}}));
    }
}

TEST(ReSignIn, OnTheLoginScreenOnlyTheFlagsClear) {
    ClientWorld world;
    ASSERT_EQ(world.gs().currentState, UIState::Login);
    dropAndReconnect(world);
    EXPECT_TRUE(world.requests().empty());
    EXPECT_FALSE(world.gs().isSocketDisconnect || world.gs().onceTry || world.gs().isReloginCalled);
    world.frame();
    EXPECT_FALSE(NetworkPreLoader::Inst->isShown());
}

TEST(ForcedSignOut, MultiLoginAtATableClosesAndReopensTheLink) {
    ClientWorld world({.preferences = {{"session", 1LL}}});
    world.serverSends("GAME_LOGIN", answerFor("guest"), {{"token", "t"}});
    world.gs().currentState = UIState::Play;
    world.clearRequests();

    world.serverSends("multiLogin", Json::object(),
                      {{"message", "Your account is in use on another device"}});
    EXPECT_EQ(AlertUI::Inst->Msg->text(), "Your account is in use on another device");
    EXPECT_EQ(world.gs().currentState, UIState::Login);
    EXPECT_FALSE(world.socket().wanted());

    // The closed client reports "close"; the link reconnects, and on the login screen the
    // re-sign-in only clears the flags.
    world.drop();
    world.frame();
    NetworkPreLoader* indicator = NetworkPreLoader::Inst;
    EXPECT_TRUE(indicator->isShown());
    EXPECT_EQ(indicator->wifiIndicator->localScale().x, 0);
    world.advance(1.05);
    EXPECT_TRUE(world.socket().wanted());
    world.accept();
    world.advance(3.0);
    EXPECT_TRUE(world.requests().empty());
    world.frame();
    EXPECT_FALSE(indicator->isShown());
    EXPECT_TRUE(world.socket().isConnected());
    world.advance(2);
    EXPECT_EQ(indicator->wifiIndicator->localScale().x, 1);
    // The player stays on the login screen with a working link; the kind stays for the next start.
    EXPECT_EQ(world.gs().currentState, UIState::Login);
    EXPECT_EQ(world.prefs().getInt("session", -1), 1);
}

TEST(Enciphered, EventsAndRequestsTravelEnciphered) {
    ClientWorld::Setup setup;
    setup.encrypt = true;
    ClientWorld world(setup);
    ASSERT_TRUE(world.link().isEncrypt);
    ASSERT_TRUE(world.click("LoginUI/GuestBtn"));
    const auto& raw = world.socket().emittedNamed("req");
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_TRUE(raw[0].argument["data"].is_string());
    EXPECT_EQ(world.requestsNamed("GAME_LOGIN").size(), 1u);
    world.serverSends("GAME_LOGIN", answerFor("guest"), {{"token", "secret"}});
    EXPECT_EQ(world.gs()._tmpToken, "secret");
    EXPECT_EQ(world.gs()._myDetail.username, "Kiran");
    // A configuration in development mode switches encryption off for the run.
    ClientWorld::Setup dev;
    dev.encrypt = true;
    dev.config["IS_DEV_MODE"] = true;
    ClientWorld clear(dev);
    EXPECT_FALSE(clear.link().isEncrypt);
    clear.serverSends("UC", {{"chips", 77}});
    EXPECT_EQ(clear.gs()._myDetail.chips, 77);
}

}  // namespace
