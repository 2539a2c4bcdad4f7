// A guest signs in against the local server; the client restarts and signs in again by itself.
#include <gtest/gtest.h>

#include "LocalClient.h"
#include "app/Client.h"
#include "net/SocketHandler.h"
#include "support/TestWorld.h"

namespace {

TEST(SignInEndToEnd, GuestSignsInAndARestartSignsInAgain) {
    if (auto why = DevServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    DevServer server;
    ASSERT_TRUE(server.started()) << server.log();

    std::map<std::string, engine::Preferences::Value> stored;
    std::string accountId;
    {
        TestWorld world;
        Client client(world.engine(), optionsFor(server));
        GS& gs = client.gs();
        std::vector<std::string> screens;
        gs.OnOpenUI.connect([&](const std::string& s) { screens.push_back(s); });
        // No stored kind: the login screen opens once the link is up.
        ASSERT_TRUE(runUntil(
            world, [&] { return gs.currentState == UIState::Login; }, 20))
            << server.log();
        ASSERT_TRUE(runUntil(
            world, [&] { return world.click("LoginUI/GuestBtn"); }, 5));
        ASSERT_TRUE(runUntil(
            world, [&] { return !gs._tmpToken.empty(); }, 20))
            << server.log();
        EXPECT_FALSE(gs._myDetail._id.empty());
        // The configuration fetched over TLS sent the link to the TLS port.
        EXPECT_EQ(SocketHandler::Inst->_serverUrls[0], "wss://127.0.0.1:" + std::to_string(server.tlsPort()) +
                                                          "/socket.io/?EIO=4&transport=websocket");
        EXPECT_EQ(gs._myDetail.chips, 10000);  // a new account's balance
        EXPECT_TRUE(gs.isNew);
        EXPECT_EQ(gs.session, GameSession::Guest);
        EXPECT_EQ(screens.back(), "Dashboard");
        accountId = gs._myDetail._id;
        // Quitting saves the store.
        world.engine().input().applicationQuit();
        world.frame();
        EXPECT_TRUE(world.engine().quitRequested());
        stored = world.prefs().values();
    }
    EXPECT_EQ(std::get<long long>(stored.at("session")), 1);

    TestWorld restarted({.preferences = stored});
    Client client(restarted.engine(), optionsFor(server));
    GS& gs = client.gs();
    std::vector<std::string> screens;
    gs.OnOpenUI.connect([&](const std::string& s) { screens.push_back(s); });
    ASSERT_TRUE(runUntil(
        restarted, [&] { return !gs._tmpToken.empty(); }, 20))
        << server.log();
    EXPECT_EQ(gs._myDetail._id, accountId);
    EXPECT_FALSE(gs.isNew);
    // Straight from the cover to the dashboard: the login screen never opened.
    EXPECT_EQ(screens, (std::vector<std::string>{"Dashboard"}));
    EXPECT_EQ(restarted.find("splashUI")->localScale().x, 0);
}

}  // namespace
