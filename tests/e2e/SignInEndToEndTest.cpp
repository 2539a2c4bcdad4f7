// A guest signs in against the local server; the client restarts and signs in again by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DevServer.h"
#include "app/Client.h"
#include "support/TestWorld.h"

namespace {

// Runs frames in real time until the condition holds or the seconds have passed.
bool runUntil(TestWorld& world, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        world.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return done();
}

ClientOptions optionsFor(const DevServer& server) {
    ClientOptions o;
    o.build = BuildSettings::load(BuildSettings::defaultPath());
    server.address().applyTo(o.build);
    o.build.isDirect = false;
    return o;
}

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
