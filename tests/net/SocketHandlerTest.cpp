// Start-up, heartbeat, drops and reconnection of the server link, on the test world's clock.
#include <gtest/gtest.h>

#include <thread>

#include "NetFixture.h"
#include "NodePeer.h"
#include "net/socketio/SocketIOClient.h"

namespace {

using namespace std::chrono_literals;

// Tears down the link the base fixture has built, so that each test can start its own through
// start() with its own settings and watch Start() from the first moment.
class LinkStartTest : public NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        gs.reset();
        handler.reset();
    }
    void start(BuildSettings s, bool reachable = true) {
        build(false, false, s);
        gs->isReachable = reachable;
        gs->openScreen = [this](const std::string& name) { screens.push_back(name); };
        gs->rememberLogin = [this] { ++rememberCalls; };
        gs->showLoadingText = [this](const std::string& text) { loadingTexts.push_back(text); };
        // Start() comes last because in direct mode it opens the login screen before it returns; a
        // hook set after it would miss that call.
        handler->Start();
    }
    // Frames of manual time while the real network answers.
    bool pumpUntil(const std::function<bool()>& done, double maxGameSeconds = 60) {
        // Two clocks limit the wait: game time, which moves by frames, and real time, which the
        // server's answers take. Whichever runs out first ends the wait with false.
        auto realLimit = std::chrono::steady_clock::now() + 60s;  // a loaded machine answers slowly
        double until = world.clock().realTime() + maxGameSeconds;
        while (!done()) {
            if (world.clock().realTime() > until || std::chrono::steady_clock::now() > realLimit)
                return false;
            std::this_thread::sleep_for(2ms);
            world.frame();
        }
        return true;
    }
    std::vector<std::string> screens;
    std::vector<std::string> loadingTexts;
    int rememberCalls = 0;
};

TEST_F(LinkStartTest, DirectModeOpensLoginAtOnceAndConnectsOneSecondLater) {
    BuildSettings s = testSettings(false);
    s.isDirect = true;
    start(s);
    EXPECT_EQ(screens, std::vector<std::string>{"LoginUI"});
    EXPECT_EQ(fake->url(), s._serverUrls[0]);
    // The two steps bracket the one-second mark: nothing at 0.98 s, one call by 1.03 s.
    world.advance(0.98);
    EXPECT_EQ(fake->connectCalls(), 0);
    world.advance(0.05);
    EXPECT_EQ(fake->connectCalls(), 1);
    EXPECT_FALSE(gs->_config);
    EXPECT_EQ(rememberCalls, 0);
    // Comparing the full list also catches an event registered twice or missing.
    EXPECT_EQ(fake->registrationOrder(), (std::vector<std::string>{"open", "error", "close", "res", "hb"}));
}

TEST_F(LinkStartTest, StartWaitsForANetworkInHalfSecondSteps) {
    BuildSettings s = testSettings(false);
    s.isDirect = true;
    phoneHasNetwork = false;
    start(s, false);
    world.advance(3);
    EXPECT_TRUE(screens.empty());
    gs->isReachable = true;  // either check is enough
    // One half-second step plus a little slack for the frame on which it falls due.
    world.advance(0.52);
    EXPECT_EQ(screens, std::vector<std::string>{"LoginUI"});
}

TEST_F(LinkStartTest, FallbackDelayGrowsToThirtySeconds) {
    // The delay doubles from one second: attempt 5 waits 16 s, attempt 6 would wait 32 s and is
    // held at 30. Attempt 1000 shows that the doubling does not overflow into a wrong delay.
    const std::pair<int, double> cases[] = {{1, 1},  {2, 2},  {3, 4},  {4, 8},
                                            {5, 16}, {6, 30}, {7, 30}, {1000, 30}};
    for (auto [attempt, delay] : cases)
        EXPECT_DOUBLE_EQ(SocketHandler::fallbackDelay(attempt), delay) << attempt;
}

// Runs the start-up against a real HTTP server in a Node process, which gives out the scripted
// answers for /config in order. Game time is still advanced by hand, through pumpUntil().
class ConfigServerTest : public LinkStartTest {
  protected:
    void SetUp() override {
        LinkStartTest::SetUp();
        if (NodePeer::nodeProgram().empty() || !NodePeer::packagesInstalled()) GTEST_SKIP() << "no node peer";
        peer = std::make_unique<NodePeer>(std::vector<std::string>{});
        ASSERT_TRUE(peer->started());
    }
    // Also runs after a skipped SetUp(), when there is no peer; resetting an empty pointer does
    // nothing. The link goes first, so that it is gone before its server.
    void TearDown() override {
        handler.reset();
        peer.reset();
        LinkStartTest::TearDown();
    }
    void answer(const Json& list) {
        peer->send({{"cmd", "answers"}, {"path", "/config"}, {"list", list}});
        // Waits for the peer's confirmation, since a request sent earlier could arrive before the
        // script is in place.
        ASSERT_TRUE(peer->waitForEvent("answersSet", 5s));
    }
    BuildSettings settings() {
        BuildSettings s = testSettings(false);
        s._versionUrls[0] = "http://127.0.0.1:" + std::to_string(peer->port()) + "/config";
        return s;
    }
    std::unique_ptr<NodePeer> peer;
};

TEST_F(ConfigServerTest, ConfigurationIsAppliedThenInitAndRememberedSignIn) {
    Json config = {
        {"host", "127.0.0.1"}, {"port", "7"}, {"proto", "http"}, {"NRT", 5}, {"PRIVATE_WAGER", {1, "x", 3}}};
    answer(Json::array({{{"status", 200}, {"body", config.dump()}}}));
    start(settings());
    ASSERT_TRUE(pumpUntil([&] { return gs->_config.has_value(); }));
    EXPECT_EQ(gs->_config->NRT, 5);
    // The "x" in PRIVATE_WAGER is not a number and is skipped, while the values around it stay in
    // order.
    EXPECT_EQ(gs->_BetValues, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(fake->url(), "ws://127.0.0.1:7/socket.io/?EIO=4&transport=websocket");
    EXPECT_EQ(handler->_serverUrls[0], fake->url());
    EXPECT_EQ(rememberCalls, 1);
    EXPECT_EQ(fake->connectCalls(), 0);
    // The configuration alone opens nothing: the connect call follows about a second later, as in
    // direct mode.
    world.advance(1.02);
    EXPECT_EQ(fake->connectCalls(), 1);
    EXPECT_TRUE(screens.empty());
}

TEST_F(ConfigServerTest, FailedRequestFallsBackAndRetriesWithGrowingDelay) {
    Json config = {{"host", "127.0.0.1"}, {"port", "7"}};
    answer(Json::array({{{"status", 500}, {"body", ""}},
                        {{"status", 503}, {"body", ""}},
                        {{"status", 200}, {"body", ""}},  // empty body: not an answer yet
                        {{"status", 200}, {"body", "{not json"}},
                        {{"status", 200}, {"body", config.dump()}}}));
    std::vector<double> requestTimes;
    // Drains the peer's request reports without waiting and stamps each with the game time of the
    // current frame, so the gaps measured below are in game time.
    auto seenRequests = [&] {
        while (peer->waitFor([](const Json& r) { return r.value("ev", "") == "http"; }, 0ms))
            requestTimes.push_back(world.clock().realTime());
        return requestTimes.size();
    };
    start(settings());
    ASSERT_TRUE(pumpUntil([&] {
        seenRequests();
        return gs->_config.has_value();
    }));
    // The last report may reach us after its answer did; no frame has passed since.
    if (requestTimes.size() < 5 && peer->waitFor([](const Json& r) { return r.value("ev", "") == "http"; }, 10s))
        requestTimes.push_back(world.clock().realTime());
    // One request for each scripted answer: four that fail in different ways and a fifth that
    // succeeds.
    ASSERT_EQ(requestTimes.size(), 5u);
    // The engine's request, then the fallback after 1, 2, 4 and 8 seconds. The frames run on while
    // the real server answers, so a gap may be longer by that answer's time, never shorter; a busy
    // machine stretches it further, so the upper bound only tells doubling from a faster growth.
    const double expected[] = {1, 2, 4, 8};
    for (size_t i = 0; i < 4; ++i) {
        double gap = requestTimes[i + 1] - requestTimes[i];
        EXPECT_GE(gap, expected[i] - 0.1) << "gap " << i;
        // For the gap of 4 s the bound is 6.75 s, so a delay that tripled, 1, 3, 9, would fail
        // there.
        EXPECT_LT(gap, expected[i] * 1.5 + 0.75) << "gap " << i;
    }
    EXPECT_EQ(gs->_config->host, "127.0.0.1");
    EXPECT_FALSE(loadingTexts.empty());
    EXPECT_EQ(loadingTexts.back(), "Connecting to server");
    bool logged = false;
    for (const auto& l : logLines) logged |= l.rfind("### ChooseServer ### Err : ", 0) == 0;
    EXPECT_TRUE(logged);
}

using HeartbeatTest = NetFixture;

// The first three bodies are valid JSON with status 200, but have an object or a script address as
// host, or an object as port. If one of them were accepted, _config would be set early and the
// peer would report fewer than four requests.
TEST_F(ConfigServerTest, AnUnusableServerAddressIsRetriedLikeAFailedRequest) {
    Json good = {{"host", "127.0.0.1"}, {"port", "7"}};
    answer(Json::array({{{"status", 200}, {"body", Json{{"host", {{"a", 1}}}, {"port", "7"}}.dump()}},
                        {{"status", 200}, {"body", Json{{"host", "javascript:alert(1)"}}.dump()}},
                        {{"status", 200}, {"body", Json{{"host", "127.0.0.1"}, {"port", {{"p", 7}}}}.dump()}},
                        {{"status", 200}, {"body", good.dump()}}}));
    start(settings());
    ASSERT_TRUE(pumpUntil([&] { return gs->_config.has_value(); }));
    EXPECT_EQ(peer->reports("http").size(), 4u);
    EXPECT_EQ(gs->_config->host, "127.0.0.1");
    EXPECT_EQ(fake->url(), "ws://127.0.0.1:7/socket.io/?EIO=4&transport=websocket");
    ASSERT_FALSE(loadingTexts.empty());
    EXPECT_EQ(loadingTexts.back(), "Connecting to server");
}

TEST_F(HeartbeatTest, BeatsEveryThreeSecondsAndCountsMissesWithoutDroppingTheLink) {
    build(true);  // the beat is never enciphered
    // The first beat falls between 3.9 and 4.1 s after the link is built, later than the
    // three-second rhythm that follows.
    world.advance(3.9);
    EXPECT_TRUE(fake->emittedNamed("hb").empty());
    world.advance(0.2);
    auto beats = fake->emittedNamed("hb");
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0].argument, Json::object());
    EXPECT_FALSE(handler->isPongReceived);
    world.advance(3);
    // Each beat first looks at whether the one before was answered. The second finds no reply and
    // counts one miss, yet is sent all the same.
    EXPECT_EQ(handler->pingMissCounter, 1);
    EXPECT_EQ(fake->emittedNamed("hb").size(), 2u);
    // The reply lands between two beats, so the next beat puts the counter back to 0. That beat
    // gets no reply itself, which starts the series below.
    fake->push("hb", Json::object());
    world.advance(3);
    EXPECT_EQ(handler->pingMissCounter, 0);
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i) {
        world.advance(3);
        counts.push_back(handler->pingMissCounter);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 0, 1}));  // passing 3 only starts counting again
    EXPECT_FALSE(gs->isSocketDisconnect);
    EXPECT_TRUE(fake->isConnected());
}

TEST_F(HeartbeatTest, NoBeatWithoutNetwork) {
    phoneHasNetwork = false;
    world.advance(10);
    EXPECT_TRUE(fake->emittedNamed("hb").empty());
    phoneHasNetwork = true;
    // Once the network is back, the beat follows within about a second instead of waiting out a
    // full three-second step.
    world.advance(1.02);
    EXPECT_EQ(fake->emittedNamed("hb").size(), 1u);
}

class ReconnectTest : public NetFixture {
  protected:
    // Accepting is switched off before the drop so that the link's own attempts stay unanswered
    // until the test decides otherwise. The frame at the end lets the drop be handled.
    void drop(bool asError = false) {
        fake->setAutoAccept(false);
        fake->serverDrops(asError);
        world.frame();
    }
};

TEST_F(ReconnectTest, DropWhilePlayingReconnectsEveryThreeSecondsThenSignsInAgain) {
    gs->currentState = UIState::Play;
    int connects = fake->connectCalls();
    drop();
    EXPECT_TRUE(gs->isSocketDisconnect);
    EXPECT_TRUE(gs->onceTry);
    EXPECT_FALSE(gs->isReloginCalled);
    world.advance(0.95);
    EXPECT_EQ(fake->connectCalls(), connects);
    // The attempts fall at about 1, 4 and 7 s after the drop. The steps here reach 1.05, 4.05 and
    // 7.05 s, just past each of them.
    world.advance(0.1);
    EXPECT_EQ(fake->connectCalls(), connects + 1);
    world.advance(3);
    EXPECT_EQ(fake->connectCalls(), connects + 2);
    world.advance(3);
    EXPECT_EQ(fake->connectCalls(), connects + 3);
    EXPECT_EQ(loginCalls, 0);
    fake->serverAccepts();
    // The open socket is noticed at the next three-second step, and that is when the login goes
    // out.
    world.advance(3);
    EXPECT_EQ(loginCalls, 1);
    EXPECT_TRUE(gs->isReloginCalled);
    EXPECT_TRUE(gs->isSocketDisconnect);  // until the login answer
    // A flapping transport during the re-sign-in changes nothing.
    drop();
    drop(true);
    // Long enough for the one-second wait and three more attempts, so the unchanged counts show
    // that no second reconnection has started.
    world.advance(10);
    EXPECT_EQ(loginCalls, 1);
    EXPECT_EQ(fake->connectCalls(), connects + 3);
    EXPECT_TRUE(gs->isReloginCalled);
}

TEST_F(ReconnectTest, DropOnTheLoginScreenOnlyClearsTheFlags) {
    gs->currentState = UIState::Login;
    drop();
    // drop() has turned accepting off; turned on again before the first second is over, it lets
    // the first attempt succeed.
    fake->setAutoAccept(true);
    world.advance(1.1);
    EXPECT_TRUE(fake->isConnected());
    // The socket is back after the first attempt, but the flags are cleared at the check three
    // seconds later.
    world.advance(3.1);
    EXPECT_EQ(loginCalls, 0);
    EXPECT_FALSE(gs->isSocketDisconnect);
    EXPECT_FALSE(gs->onceTry);
    EXPECT_FALSE(gs->isReloginCalled);
}

TEST_F(ReconnectTest, WaitsForBothNetworkChecksBeforeConnecting) {
    gs->currentState = UIState::Play;
    int connects = fake->connectCalls();
    // Just one of the two checks fails here, and that is enough to hold back the attempts, while
    // at start-up one passing check is enough to go on.
    gs->isReachable = false;
    drop(true);
    world.advance(6);
    EXPECT_EQ(fake->connectCalls(), connects);
    gs->isReachable = true;
    world.advance(0.52);
    EXPECT_EQ(fake->connectCalls(), connects + 1);
}

TEST_F(ReconnectTest, CloseSendsTheDisconnectPacketOnlyOverAnOpenLink) {
    EXPECT_FALSE(fake->connectionId().empty());
    handler->Close();
    EXPECT_TRUE(fake->disconnectPacketSent());
    EXPECT_TRUE(fake->connectionId().empty());
    EXPECT_FALSE(fake->wanted());

    // A new link that has not been opened. Close() still closes the socket once, but there is no
    // connection over which to send the packet.
    build(false, false);
    handler->Close();
    EXPECT_FALSE(fake->disconnectPacketSent());
    EXPECT_EQ(fake->closeCalls(), 1);
}

// The real client, a real server and the test world's routines: the login goes out again.
TEST(ReconnectOverTheWire, ServerClosesTheLinkAndTheLoginIsSentAgain) {
    if (NodePeer::nodeProgram().empty() || !NodePeer::packagesInstalled()) GTEST_SKIP() << "no node peer";
    NodePeer peer({});
    ASSERT_TRUE(peer.started());
    TestWorld world;
    GS gs;
    gs.isReachable = true;
    gs.currentState = UIState::Play;
    BuildSettings s;
    s.isEncrypt = false;
    s._serverUrls[0] = peer.wsUrl();
    net::SocketIOOptions o;
    o.reconnectDelay = 0.2;
    SocketHandler link(&world.engine(), std::make_unique<net::SocketIOClient>(o), s, gs);
    // Stands in for the game's sign-in with a plain request, which the peer reports as "req".
    gs.loginUser = [&] { gs.SocketHandler_OnSocketEmit("GAME_LOGIN", {{"session", 1}}); };
    link.Init();
    // Manual frames that keep pace with real time.
    auto pump = [&] {
        std::this_thread::sleep_for(10ms);
        world.advance(0.01);
    };
    ASSERT_TRUE(peer.waitForEvent("connection", 8s, pump));
    peer.send({{"cmd", "disconnect"}});
    auto login = peer.waitFor([](const Json& r) { return r.value("ev", "") == "req"; }, 15s, pump);
    ASSERT_TRUE(login);
    EXPECT_EQ((*login)["arg"]["en"], "GAME_LOGIN");
    // One connection from Init() and one from the reconnection; a third would mean that the
    // socket's own loop and the link's attempts got in each other's way.
    EXPECT_EQ(peer.reports("connection").size(), 2u);
    EXPECT_TRUE(gs.isReloginCalled);
    link.Close();
}

}  // namespace
