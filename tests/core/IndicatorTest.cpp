// The loading indicator's texts and limits, the rejoin gate, the network indicator over a drop
// and a reconnection.
#include <gtest/gtest.h>

#include "core/NetworkPreLoader.h"
#include "core/PreLoader.h"
#include "support/ClientWorld.h"

namespace {

// Without the start-up steps the client has no connection, so the loader stays up and can be
// watched for 40 seconds.
TEST(Loader, RotatesItsTextsUntilTheConnectionIsUp) {
    ClientWorld::Setup setup;
    setup.startUp = false;
    ClientWorld world(setup);
    PreLoader* loader = PreLoader::Inst;
    // A set ignores order and repeats: the test asks which texts appear and that no third one
    // does, not how long each stays.
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(loader->isShown());
        seen.insert(loader->loadTxt->text());
        world.advance(1.0);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Loading ...", "Connecting to server"}));
    // The configuration has to come first and be given time to start a connection; only then is
    // there something for the server to accept.
    world.configure(ClientWorld::defaultConfig());
    world.advance(1.0);
    world.accept();
    world.advance(1.0);
    EXPECT_FALSE(loader->isShown());
}

// At start the loader keeps the cover visible (no dim, no card); once a screen lies below it, it
// dims that screen as it does for a request.
TEST(Loader, LiesOverTheCoverUndimmedAndDimsAScreen) {
    ClientWorld::Setup setup;
    setup.startUp = false;
    ClientWorld world(setup);
    PreLoader* loader = PreLoader::Inst;
    // Looks the node up on each call, so it reports the state at that moment.
    const auto dimmed = [&] { return world.find("PreLoader/Loader/Dim")->activeSelf(); };
    world.advance(1.0);
    ASSERT_TRUE(loader->isShown());
    EXPECT_TRUE(loader->startUpLook());
    EXPECT_FALSE(dimmed());
    GS::OpenScreenUI("LoginUI");  // the cover goes before the connection is up
    world.advance(1.0);
    EXPECT_FALSE(loader->startUpLook());
    EXPECT_TRUE(dimmed());
}

// The limit of 10 starts at 0 and the one of 1000 at 5 seconds. The second call replaces the text
// but does not extend the first limit: the loader is still up at 9.9 and gone at 10.1.
TEST(Loader, EarliestLimitWins) {
    ClientWorld world;
    PreLoader* loader = PreLoader::Inst;
    loader->EnablePreloader(10, "");
    EXPECT_EQ(loader->loadTxt->text(), "Loading ...");
    world.advance(5);
    loader->EnablePreloader(1000, "Joining");
    EXPECT_EQ(loader->loadTxt->text(), "Joining");
    world.advance(4.9);
    EXPECT_TRUE(loader->isShown());
    world.advance(0.2);
    EXPECT_FALSE(loader->isShown());
    // The longer limit was cancelled with it.
    loader->EnablePreloader(1000, "");
    // The same rule with the short limit given last.
    loader->EnablePreloader(10, "");
    world.advance(10.1);
    EXPECT_FALSE(loader->isShown());
    // A new limit runs its full length; nothing left over from the earlier calls may hide the
    // loader before 20.
    loader->EnablePreloader(20, "");
    world.advance(19.9);
    EXPECT_TRUE(loader->isShown());
}

TEST(Loader, LimitsFollowGameTime) {
    ClientWorld world;
    PreLoader::Inst->EnablePreloader(10, "");
    // At half speed 15 seconds are 7.5 of game time, so the loader is still up; 5.1 more bring it
    // to 10.05 and past the limit.
    world.engine().clock().setTimeScale(0.5);
    world.advance(15);
    EXPECT_TRUE(PreLoader::Inst->isShown());
    world.advance(5.1);
    EXPECT_FALSE(PreLoader::Inst->isShown());
}

// The event's name has no handler, so the hiding depends on an event arriving and not on what it
// does.
TEST(Loader, AnyEventHidesItEarly) {
    ClientWorld world;
    PreLoader::Inst->EnablePreloader(10, "");
    world.serverSends("someEventNobodyHandles", Json::object());
    EXPECT_FALSE(PreLoader::Inst->isShown());
}

TEST(Loader, RejoinGateKeepsItUpUntilTheRejoinAnswers) {
    ClientWorld world;
    GS& gs = world.gs();
    gs.isRejoin = true;
    PreLoader::Inst->EnablePreloader(1000, "");
    // The gate holds back only the hiding: the event is still handled, as the new chip count
    // shows.
    world.serverSends("UC", {{"chips", 5}});
    EXPECT_TRUE(PreLoader::Inst->isShown());
    EXPECT_EQ(gs._myDetail.chips, 5);
    // A refused GT does not count as the rejoin's answer; the flag and the loader stay until RJT.
    world.serverRefuses("GT", "No such table");
    EXPECT_TRUE(PreLoader::Inst->isShown());
    EXPECT_TRUE(gs.isRejoin);
    world.serverSends("RJT", Json::object());
    EXPECT_FALSE(PreLoader::Inst->isShown());
    EXPECT_FALSE(gs.isRejoin);
    // Once the rejoin is over, every event hides it again.
    PreLoader::Inst->EnablePreloader(10, "");
    world.serverSends("UC", {{"chips", 6}});
    EXPECT_FALSE(PreLoader::Inst->isShown());
}

TEST(NetworkIndicator, FollowsADropAndTheReconnection) {
    ClientWorld world({.preferences = {{"session", 1LL}}});
    world.serverSends("GAME_LOGIN", {{"_id", "u1"}});
    // Forgets the requests made so far, so the GAME_LOGIN counted after the reconnection can only
    // be the automatic one.
    world.clearRequests();
    NetworkPreLoader* indicator = NetworkPreLoader::Inst;
    EXPECT_FALSE(indicator->isShown());
    EXPECT_FALSE(indicator->wifiIndicator->activeSelf());

    world.drop();
    // The flag changes with the drop itself, while the indicator follows it on the next frame.
    EXPECT_TRUE(world.gs().isSocketDisconnect);
    world.frame();
    EXPECT_TRUE(indicator->isShown());
    EXPECT_TRUE(indicator->wifiIndicator->activeSelf());
    EXPECT_FALSE(indicator->FullImage->activeSelf());  // the phone still has a network

    // Attempts start a second after the drop and repeat every three seconds.
    const int before = world.socket().connectCalls();
    // Just past the first attempt at 1 second; the 3.0 below reach 4.05, just past the second at
    // 4. One extra attempt in either span would fail the exact counts.
    world.advance(1.05);
    EXPECT_EQ(world.socket().connectCalls(), before + 1);
    world.advance(3.0);
    EXPECT_EQ(world.socket().connectCalls(), before + 2);
    EXPECT_TRUE(world.requestsNamed("GAME_LOGIN").empty());

    world.accept();
    world.advance(3.0);
    EXPECT_EQ(world.requestsNamed("GAME_LOGIN").size(), 1u);
    EXPECT_TRUE(indicator->isShown());  // until the answer
    world.serverSends("GAME_LOGIN", {{"_id", "u1"}});
    world.frame();
    EXPECT_FALSE(indicator->isShown());
    EXPECT_FALSE(indicator->wifiIndicator->activeSelf());
}

TEST(NetworkIndicator, FullNoticeOnlyWhenShownWithoutANetwork) {
    ClientWorld world;
    NetworkPreLoader* indicator = NetworkPreLoader::Inst;
    // Set before the drop, because the full notice depends on the network's state at the moment
    // the indicator appears.
    world.setNetworkReported(false);
    world.drop();
    world.frame();
    EXPECT_TRUE(indicator->isShown());
    EXPECT_TRUE(indicator->FullImage->activeSelf());
    EXPECT_EQ(indicator->msg1->text(), world.gs()._localData.Alert.msg1);
    EXPECT_EQ(indicator->msg2->text(), world.gs()._localData.Alert.msg2 + world.gs()._localData.Alert.msg3);

    // Losing the network while the indicator already shows does not bring up the notice.
    ClientWorld second;
    // Inst is read again because the second world has an indicator of its own; the first pointer
    // still belongs to the first world.
    NetworkPreLoader* other = NetworkPreLoader::Inst;
    second.drop();
    second.frame();
    ASSERT_TRUE(other->isShown());
    second.setNetworkReported(false);
    second.frames(5);
    EXPECT_FALSE(other->FullImage->activeSelf());
    // Clearing and setting the flag with a frame after each makes the indicator go and come back.
    // This new appearance finds no network and brings up the notice.
    second.gs().isSocketDisconnect = false;
    second.frame();
    second.gs().isSocketDisconnect = true;
    second.frame();
    EXPECT_TRUE(other->FullImage->activeSelf());
}

TEST(NetworkIndicator, TemporaryHideIconKeepsTheIndicatorState) {
    ClientWorld world;
    NetworkPreLoader* indicator = NetworkPreLoader::Inst;
    indicator->TemporaryHideIcon();
    // The icon is hidden by its scale, not by its active switch, and returns after five seconds:
    // still 0 at 4.9, back to 1 at 5.1.
    EXPECT_EQ(indicator->wifiIndicator->localScale().x, 0);
    EXPECT_FALSE(indicator->isShown());
    world.advance(4.9);
    EXPECT_EQ(indicator->wifiIndicator->localScale().x, 0);
    world.advance(0.2);
    EXPECT_EQ(indicator->wifiIndicator->localScale().x, 1);
}

}  // namespace
