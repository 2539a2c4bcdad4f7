// Our Socket.IO client against the npm socket.io server (tests/net/peer.js).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "NodePeer.h"
#include "core/GS.h"
#include "net/JsonText.h"
#include "net/NetLog.h"
#include "net/SocketHandler.h"
#include "net/socketio/SocketIOClient.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The key and IV go both to GS and to the peer's command line. If the two sides differ, neither
// can read what the other sends.
const char* kKey = "0123456789abcdef0123456789abcdef";
const char* kIv = "fedcba9876543210";

// Drives the real client in this process against a server in a Node process. Handlers run inside
// update() on the test's thread, so linkEvents needs no lock; log lines can come from the client's
// own thread, so logLines is guarded by logMutex.
class ProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (NodePeer::nodeProgram().empty()) GTEST_SKIP() << "node is not on PATH";
        if (!NodePeer::packagesInstalled())
            GTEST_SKIP() << "tests/node_modules is missing (npm --prefix tests ci)";
        net::setLogSink([this](std::string_view line) {
            std::lock_guard lock(logMutex);
            logLines.emplace_back(line);
        });
    }
    // The sink must go before the members do: logLines and logMutex are declared after the client
    // and so destroyed before it, and a line logged while the client shuts down would otherwise
    // write to them.
    void TearDown() override { net::setLogSink({}); }

    // Records each link event by name, which count() reads later. These handlers are in place
    // before connect(), so not even the first "open" is missed.
    std::unique_ptr<net::SocketIOClient> makeClient(net::SocketIOOptions options = fastOptions()) {
        auto c = std::make_unique<net::SocketIOClient>(options);
        for (const char* name : {"open", "error", "close"})
            c->on(name, [this, name](const Json&) { linkEvents.push_back(name); });
        return c;
    }
    static net::SocketIOOptions fastOptions() {
        net::SocketIOOptions o;
        // Short enough for tests that sit through several reconnect attempts.
        o.reconnectDelay = 0.2;
        o.connectTimeout = 5;
        return o;
    }

    // Runs frames (socket updates) until `done` or the time limit.
    bool pumpUntil(net::SocketClient& c, const std::function<bool()>& done,
                   std::chrono::milliseconds limit = 8000ms) {
        auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            c.update();
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        // One more update after the limit, for an event that came in during the last sleep.
        c.update();
        return done();
    }
    int count(const std::string& name) const {
        return static_cast<int>(std::count(linkEvents.begin(), linkEvents.end(), name));
    }

    // The opening most tests share: a peer started with `args`, a client on it that `prepare`
    // gave its handlers, connected. Call it inside ASSERT_NO_FATAL_FAILURE.
    void open(std::vector<std::string> args = {}, net::SocketIOOptions options = fastOptions(),
              const std::function<void(net::SocketIOClient&)>& prepare = {}) {
        peer = std::make_unique<NodePeer>(std::move(args));
        ASSERT_TRUE(peer->started());
        client = makeClient(options);
        client->setUp(peer->wsUrl());
        // Runs before connect(), so that no event can arrive ahead of its handler.
        if (prepare) prepare(*client);
        client->connect();
        ASSERT_TRUE(pumpUntil(*client, [&] { return client->isConnected(); }));
    }

    std::unique_ptr<NodePeer> peer;
    std::unique_ptr<net::SocketIOClient> client;  // destroyed before its peer
    std::vector<std::string> linkEvents;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

TEST_F(ProtocolTest, HandshakeDeliversEventsOnTheMainThreadOnlyInUpdate) {
    NodePeer peer({});
    ASSERT_TRUE(peer.started());
    auto client = makeClient();
    client->setUp(peer.wsUrl());
    std::vector<Json> received;
    // A plain bool is enough, since the test's thread alone sets it and the handler is expected to
    // run on that same thread.
    bool inUpdate = false;
    std::thread::id mainThread = std::this_thread::get_id();
    client->on("res", [&](const Json& arg) {
        EXPECT_TRUE(inUpdate);
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        received.push_back(arg);
    });
    client->connect();
    client->connect();  // a second ask while the loop runs starts nothing new
    auto update = [&] {
        inUpdate = true;
        client->update();
        inUpdate = false;
    };
    auto connection = peer.waitForEvent("connection", 8s, update);
    ASSERT_TRUE(connection);
    // pumpUntil() calls update() without setting the flag. That does no harm, as the peer has not
    // yet been told to send a "res".
    ASSERT_TRUE(pumpUntil(*client, [&] { return count("open") == 1; }));
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(client->connectionId(), (*connection)["sid"].get<std::string>());

    Json arg = Json::parse(R"({"data":{"en":"UC","status":"success","data":{"chips":1234567890123}}})");
    peer.send({{"cmd", "emit"}, {"event", "res"}, {"arg", arg}});
    // Time for the event to reach the client's own thread. It has to wait there, because nobody
    // calls update().
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(received.empty()) << "delivered outside update()";
    auto until = Clock::now() + 5s;
    while (received.empty() && Clock::now() < until) {
        update();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], arg);
    // The number needs more than 32 bits and must arrive as an exact integer.
    EXPECT_EQ(received[0]["data"]["data"]["chips"].get<int64_t>(), 1234567890123);
    // Asks the server how many transports it sees, as the client's own events might not show a
    // second one.
    peer.send({{"cmd", "count"}});
    auto counted = peer.waitForEvent("count", 3s);
    ASSERT_TRUE(counted);
    EXPECT_EQ((*counted)["count"], 1);  // one transport despite two connect() calls
}

TEST_F(ProtocolTest, HeartbeatIsAnswered) {
    int pongs = 0;
    ASSERT_NO_FATAL_FAILURE(
        open({}, fastOptions(), [&](net::SocketIOClient& c) { c.on("hb", [&](const Json&) { ++pongs; }); }));
    client->emit("hb", Json::object());
    auto hb = peer->waitForEvent("hb", 5s, [&] { client->update(); });
    ASSERT_TRUE(hb);
    EXPECT_EQ((*hb)["arg"], Json::object());
    // The peer's report and the server's answer take different paths, so having seen the report
    // does not mean that the answer has arrived.
    EXPECT_TRUE(pumpUntil(*client, [&] { return pongs == 1; }));
}

// The whole link: GS envelope, SocketHandler cipher, the real client and Node's crypto on the other side.
class LinkTest : public ProtocolTest {
  protected:
    // Sets up by hand what the link's start-up would do. There is no engine, hence the nullptr, so
    // the test gives the address, passes "res" on to TestResponse() and connects itself. Neither
    // the heartbeat nor the reconnection routine is started.
    void build(const std::string& url, bool encrypt) {
        gs = std::make_unique<GS>();
        gs->EncKeyString = kKey;
        gs->EncIvString = kIv;
        gs->deviceId = [] { return std::string("dev-9"); };
        BuildSettings s;
        s.isEncrypt = encrypt;
        s.EncKeyString = kKey;
        s.EncIvString = kIv;
        auto c = makeClient();
        // Taken before the client is moved into the handler. The pointer is good for as long as
        // the handler lives.
        wire = c.get();
        handler = std::make_unique<SocketHandler>(nullptr, std::move(c), s, *gs);
        wire->setUp(url);
        wire->on("res", [this](const Json& arg) { handler->TestResponse(arg); });
        wire->connect();
    }
    void TearDown() override {
        // The handler was given a reference to *gs, so it goes first.
        handler.reset();
        gs.reset();
        ProtocolTest::TearDown();
    }
    std::unique_ptr<GS> gs;
    std::unique_ptr<SocketHandler> handler;
    net::SocketIOClient* wire = nullptr;  // owned by the handler
};

TEST_F(LinkTest, RequestReachesTheServerWithTheEnvelopeKeysInOrder) {
    NodePeer peer({});
    ASSERT_TRUE(peer.started());
    build(peer.wsUrl(), false);
    ASSERT_TRUE(pumpUntil(*wire, [&] { return wire->isConnected(); }));
    gs->_tmpToken = "tok";
    // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold. Passed through a
    // float it would arrive as 16777216.
    gs->SocketHandler_OnSocketEmit("GAME_LOGIN", {{"un", "Guest"}, {"chips", 16777217}});
    auto req = peer.waitForEvent("req", 5s, [&] { wire->update(); });
    ASSERT_TRUE(req);
    // The peer reports the keys as an array, so their order on the wire can be compared.
    EXPECT_EQ((*req)["keys"], Json::parse(R"(["en","did","token","data"])"));
    EXPECT_EQ((*req)["arg"]["en"], "GAME_LOGIN");
    EXPECT_EQ((*req)["arg"]["did"], "dev-9");
    EXPECT_EQ((*req)["arg"]["data"]["chips"], 16777217);
}

TEST_F(LinkTest, EncryptionInteroperatesWithNodeCryptoBothWays) {
    NodePeer peer({"--key", kKey, "--iv", kIv});
    ASSERT_TRUE(peer.started());
    build(peer.wsUrl(), true);
    ASSERT_TRUE(pumpUntil(*wire, [&] { return wire->isConnected(); }));

    // The two bytes C3 A9 are one accented letter in UTF-8. They show that the text is enciphered
    // as bytes and comes back whole on the other side.
    gs->SocketHandler_OnSocketEmit("throwCard", {{"card", "k-14"}, {"name", "caf\xC3\xA9"}});
    auto req = peer.waitForEvent("req", 5s, [&] { wire->update(); });
    ASSERT_TRUE(req);
    EXPECT_EQ((*req)["keys"], Json::parse(R"(["data"])"));
    // Stops here with the whole report as the message if the peer has no deciphered text; the
    // lookups below depend on it.
    ASSERT_TRUE(req->contains("plain")) << req->dump();
    EXPECT_EQ((*req)["plainKeys"], Json::parse(R"(["en","did","token","data"])"));
    auto plain = Json::parse((*req)["plain"].get<std::string>());
    EXPECT_EQ(plain["data"]["name"], "caf\xC3\xA9");

    // Same text, same cipher text on both sides.
    std::string text = R"({"en":"x","n":1})";
    peer.send({{"cmd", "encrypt"}, {"text", text}});
    auto enc = peer.waitForEvent("encrypted", 5s);
    ASSERT_TRUE(enc);
    // Equal cipher text means that key, IV, padding and Base64 form all agree. A round trip on one
    // side alone would not show a difference in any of them.
    EXPECT_EQ((*enc)["text"], gs->AESEncrypt(text));

    std::vector<Json> seen;
    gs->registerHandler("UC", [&](const Json& e) { seen.push_back(e); });
    // The opposite direction: Node enciphers the envelope, and TestResponse() has to decipher it
    // and route it to the handler.
    peer.send({{"cmd", "emitEnc"},
               {"envelope", {{"en", "UC"}, {"status", "success"}, {"data", {{"chips", 500}}}}}});
    ASSERT_TRUE(pumpUntil(*wire, [&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0]["data"]["chips"], 500);
}

TEST_F(ProtocolTest, BadFramesDropOneEventAndTheLinkGoesOn) {
    std::vector<Json> received;
    ASSERT_NO_FATAL_FAILURE(open({}, fastOptions(), [&](net::SocketIOClient& c) {
        c.on("res", [&](const Json& arg) { received.push_back(arg); });
    }));
    // Well-formed but nested 80 deep, so it is the depth that makes this argument unusable.
    const std::string deep = std::string(80, '[') + std::string(80, ']');
    // In a Socket.IO frame, 4 marks a message and 2 an event, so "42" should be followed by an
    // array. The six frames have no packet type, broken JSON, an object in place of the array, too
    // deep an argument, an unknown type and no content.
    for (const std::string& frame : {std::string("hello"), std::string("42[bad"), std::string("42{\"a\":1}"),
                                     "42[\"res\"," + deep + "]", std::string("9"), std::string("")}) {
        peer->send({{"cmd", "raw"}, {"frame", frame}});
    }
    // Frames on one link arrive in order, so once this event is here all the bad ones have been
    // dealt with.
    peer->send({{"cmd", "emit"}, {"event", "res"}, {"arg", {{"ok", 1}}}});
    ASSERT_TRUE(pumpUntil(*client, [&] { return !received.empty(); }));
    // Being the first event received, it also shows that the deeply nested "res" did not reach the
    // handler.
    EXPECT_EQ(received[0], Json({{"ok", 1}}));
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(count("close") + count("error"), 0);
    std::lock_guard lock(logMutex);
    EXPECT_GE(logLines.size(), 5u);
}

TEST_F(ProtocolTest, PacketsLargerThanMaxPayloadAreDropped) {
    std::vector<Json> received;
    // The server announces its limit of 2000 bytes in the handshake, and the client holds both
    // directions to it.
    ASSERT_NO_FATAL_FAILURE(open({"--maxPayload", "2000"}, fastOptions(), [&](net::SocketIOClient& c) {
        c.on("res", [&](const Json& arg) { received.push_back(arg); });
    }));
    peer->send({{"cmd", "emit"}, {"event", "res"}, {"arg", {{"big", std::string(3000, 'x')}}}});
    peer->send({{"cmd", "emit"}, {"event", "res"}, {"arg", {{"small", 1}}}});
    ASSERT_TRUE(pumpUntil(*client, [&] { return !received.empty(); }));
    EXPECT_EQ(received[0], Json({{"small", 1}}));
    EXPECT_TRUE(client->isConnected());
    // Our own oversized request is not sent either (the server would close the link for it).
    client->emit("req", {{"big", std::string(3000, 'y')}});
    // Sent after the oversized request on the same link: when the peer has this one, the missing
    // "req" was not sent, rather than being late.
    client->emit("hb", Json::object());
    ASSERT_TRUE(peer->waitForEvent("hb", 5s, [&] { client->update(); }));
    EXPECT_TRUE(peer->reports("req").empty());
    EXPECT_TRUE(client->isConnected());
}

TEST_F(ProtocolTest, LostTcpIsAnOrdinaryCloseAndFailedAttemptsRaiseOneError) {
    ASSERT_NO_FATAL_FAILURE(open());
    peer->send({{"cmd", "dropTcp"}});
    // A connection lost without a closing handshake still counts as "close"; "error" is kept for
    // attempts that fail to open.
    ASSERT_TRUE(pumpUntil(*client, [&] { return count("close") == 1; }));
    EXPECT_EQ(count("error"), 0);
    ASSERT_TRUE(pumpUntil(*client, [&] { return count("open") == 2; }));
    peer.reset();                         // killed: every attempt now fails
    std::this_thread::sleep_for(1500ms);  // several attempts at 0.2 s
    // One update hands over everything queued during the sleep, so a second "error" would be
    // counted here.
    client->update();
    EXPECT_EQ(count("error"), 1);
}

// The headless program's transport: no thread of its own, it runs in update() and runUntil().
TEST_F(ProtocolTest, WithoutAThreadOfItsOwnTheTransportRunsInTheCallersUpdateAndWaits) {
    NodePeer peer({});
    ASSERT_TRUE(peer.started());
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> woken{false};
    std::vector<std::thread::id> wakeThreads;  // before the client: its destruction still wakes
    net::SocketIOOptions options = fastOptions();
    options.ownThread = false;
    auto client = makeClient(options);
    client->setUp(peer.wsUrl());
    // Called when there is something to fetch. It keeps the calling thread's id, to show that
    // without a thread of its own the client does this work on the test's thread.
    client->setWake([&] {
        wakeThreads.push_back(std::this_thread::get_id());
        woken = true;
    });
    std::vector<Json> received;
    client->on("res", [&](const Json& arg) { received.push_back(arg); });
    client->connect();
    ASSERT_TRUE(peer.waitForEvent("connection", 8s, [&] { client->update(); }));
    ASSERT_TRUE(pumpUntil(*client, [&] { return count("open") == 1; }));

    // An event ends the wait on arrival, read on this thread.
    woken = false;
    peer.send({{"cmd", "emit"}, {"event", "res"}, {"arg", {{"n", 1}}}});
    const auto deadline = Clock::now() + 20s;
    // runUntil() reads the socket but runs no handlers. It returns when the wake callback has set
    // the flag, well before the 20 s, which are there for the failing case.
    client->runUntil(deadline, [&] { return woken.load(); });
    EXPECT_TRUE(woken);
    EXPECT_LT(Clock::now(), deadline);
    EXPECT_TRUE(received.empty()) << "handlers run in update() only";
    client->update();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["n"], 1);
    // Looked at before a second thread comes into play below.
    for (std::thread::id id : wakeThreads) EXPECT_EQ(id, mainThread);

    // Another thread cuts the wait short.
    std::atomic<bool> asked{false};
    std::thread other([&] {
        std::this_thread::sleep_for(50ms);
        // Set before the interrupt, so that the condition already holds when the waiting thread
        // looks at it. The other way round, it could find the flag still false and go back to
        // waiting.
        asked = true;
        client->interrupt();
    });
    client->runUntil(Clock::now() + 20s, [&] { return asked.load(); });
    other.join();
    EXPECT_TRUE(asked);

    // A request is written by emit() itself: the peer gets it while nothing runs the transport.
    client->emit("hb", Json{{"n", 2}});
    // No update is passed to this wait, unlike the earlier ones, so nothing but emit() can have
    // written the request.
    auto hb = peer.waitForEvent("hb", 5s);
    ASSERT_TRUE(hb);
    EXPECT_EQ((*hb)["arg"]["n"], 2);

    // The reconnect wait runs in the caller's calls too.
    peer.send({{"cmd", "disconnect"}});
    ASSERT_TRUE(pumpUntil(*client, [&] { return count("close") == 1; }));
    EXPECT_TRUE(pumpUntil(*client, [&] { return client->isConnected() && count("open") == 2; }));
}

TEST_F(ProtocolTest, ServerDisconnectRaisesCloseAndTheLoopReconnects) {
    NodePeer peer({});
    ASSERT_TRUE(peer.started());
    auto client = makeClient();
    client->setUp(peer.wsUrl());
    client->connect();
    ASSERT_TRUE(peer.waitForEvent("connection", 8s, [&] { client->update(); }));
    peer.send({{"cmd", "disconnect"}});
    ASSERT_TRUE(pumpUntil(*client, [&] { return count("close") == 1; }));
    // No connect() is called after the disconnect, so this second connection comes from the
    // client's own loop.
    ASSERT_TRUE(peer.waitForEvent("connection", 8s, [&] { client->update(); }));
    // The server reports the connection before the client has handed out its "open", hence one
    // more wait.
    EXPECT_TRUE(pumpUntil(*client, [&] { return client->isConnected() && count("open") == 2; }));
}

TEST_F(ProtocolTest, ARefusedUpgradeEndsTheAttemptAtOnce) {
    NodePeer peer({});
    ASSERT_TRUE(peer.started());
    net::SocketIOOptions options = fastOptions();
    options.connectTimeout = 30;  // a refused attempt that waited for its time limit would show
    auto client = makeClient(options);
    client->setUp(peer.wsUrl());
    client->connect();
    ASSERT_TRUE(pumpUntil(*client, [&] { return client->isConnected(); }));
    auto dropped = Clock::now();
    peer.send({{"cmd", "refuseUpgrades"}, {"count", 2}});
    // Two refused attempts and the third one opens, each after the reconnect delay (0.2 s).
    EXPECT_TRUE(pumpUntil(*client, [&] { return count("open") == 2; }, 20s));
    // The three delays add up to about 0.6 s. A single refused attempt that sat out its 30 s limit
    // would go far past this bound.
    EXPECT_LT(Clock::now() - dropped, 15s);
    EXPECT_EQ(peer.reports("upgradeRefused").size(), 2u);
    EXPECT_EQ(count("error"), 1);  // one error for the streak of refusals
}

TEST_F(ProtocolTest, ServerKilledAndStartedAgainOnTheSamePort) {
    ASSERT_NO_FATAL_FAILURE(open());
    // The client keeps its address, so the new server has to listen on the same port.
    const int port = peer->port();
    peer->kill();
    // Either event will do: the killed server may be noticed as a lost link or through a failed
    // attempt.
    ASSERT_TRUE(
        pumpUntil(*client, [&] { return !client->isConnected() && count("close") + count("error") >= 1; }));
    std::this_thread::sleep_for(500ms);  // a few refused attempts
    // The new peer is constructed before the assignment destroys the old one, so the port must be
    // free by now. That is why kill() was called above.
    peer = std::make_unique<NodePeer>(std::vector<std::string>{"--port", std::to_string(port)});
    ASSERT_TRUE(peer->started());
    EXPECT_TRUE(pumpUntil(
        *client, [&] { return client->isConnected(); }, 10s));
    // Refused attempts are logged once, not once per attempt.
    std::lock_guard lock(logMutex);
    int failures = 0;
    for (const auto& l : logLines) failures += l.find("connection failed: connect") != std::string::npos;
    // None is allowed too, since the number of attempts that fall into the pause is a matter of
    // timing.
    EXPECT_LE(failures, 1);
}

TEST_F(ProtocolTest, ServerThatStopsPingingIsNoticedWithinTheWindow) {
    net::SocketIOOptions o = fastOptions();
    o.reconnectDelay = 30;  // keep the loop from coming back during the measurement
    // A ping every 300 ms and 200 ms of grace: the client may take the link for dead after 500 ms
    // without a ping.
    ASSERT_NO_FATAL_FAILURE(open({"--pingInterval", "300", "--pingTimeout", "200"}, o));
    // A few pings pass normally (each answered, or the server would drop us).
    std::this_thread::sleep_for(1200ms);
    // Hands over a "close" that may have been queued during the sleep. The 1200 ms were more than
    // two whole windows, so a client that took no notice of pings would have closed by now.
    client->update();
    ASSERT_TRUE(client->isConnected());
    ASSERT_EQ(count("close"), 0);
    peer->send({{"cmd", "stopPings"}});
    auto stopped = Clock::now();
    ASSERT_TRUE(pumpUntil(
        *client, [&] { return count("close") == 1; }, 3000ms));
    auto noticed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopped).count();
    // The extra 250 ms allow for timers, the sleep between updates and a busy machine.
    EXPECT_LE(noticed, 500 + 250) << "window is pingInterval + pingTimeout = 500 ms";
    EXPECT_FALSE(client->isConnected());
}

TEST_F(ProtocolTest, CloseSendsTheDisconnectPacketAndEndsTheLoop) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Forgets the id but leaves the link up: the disconnect packet below still reaches the server.
    client->clearConnectionId();
    EXPECT_EQ(client->connectionId(), "");
    client->close();
    auto gone = peer->waitForEvent("disconnect", 5s, [&] { client->update(); });
    ASSERT_TRUE(gone);
    // The server gives this reason for a Socket.IO disconnect packet; a connection that was simply
    // cut would be reported as a transport close.
    EXPECT_EQ((*gone)["reason"], "client namespace disconnect");
    ASSERT_TRUE(pumpUntil(*client, [&] { return count("close") == 1; }));
    // Three times the reconnect delay of 0.2 s, so a loop that was still running would have
    // connected again.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(peer->reports("connection").size(), 1u);  // no new attempt
    // Connecting again works after a close.
    client->connect();
    EXPECT_TRUE(pumpUntil(*client, [&] { return client->isConnected(); }));
}

// A close during the wait between two attempts ends that wait: a connect() after it (a new
// server address, say) tries at once instead of after the 30 s delay. With and without a thread.
TEST_F(ProtocolTest, CloseDuringTheWaitBetweenAttemptsLetsTheNextConnectTryAtOnce) {
    for (bool ownThread : {true, false}) {
        SCOPED_TRACE(ownThread ? "own thread" : "caller's thread");
        // The wait below asks for exactly one "error", so the events of the first pass must not be
        // carried over.
        linkEvents.clear();
        NodePeer live({});
        ASSERT_TRUE(live.started());
        net::SocketIOOptions options = fastOptions();
        options.reconnectDelay = 30;
        options.ownThread = ownThread;
        auto c = makeClient(options);  // destroyed before its peer
        c->setUp("ws://127.0.0.1:1/");  // refused at once
        c->connect();
        ASSERT_TRUE(pumpUntil(*c, [&] { return count("error") == 1; }));
        c->setUp(live.wsUrl());
        c->close();
        // Follows close() with no update() in between, so the end of the old wait must not swallow
        // the new request to connect.
        c->connect();
        // pumpUntil() gives up after 8 s, so a client still sitting out the 30 s delay fails here.
        EXPECT_TRUE(pumpUntil(*c, [&] { return c->isConnected(); }));
    }
}

// Most of the check is that the destructors return: a client thread that did not end would hang
// the test at the end of a block.
TEST_F(ProtocolTest, DestroyingAtAnyMomentJoinsCleanly) {
    NodePeer peer({});
    ASSERT_TRUE(peer.started());
    // The pauses let the destructor catch the client at different points, from just after
    // connect() to when the link may already be open.
    for (int ms : {0, 1, 5, 20, 80}) {
        auto c = makeClient();
        c->setUp(peer.wsUrl());
        c->connect();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    {  // open
        auto c = makeClient();
        c->setUp(peer.wsUrl());
        c->connect();
        ASSERT_TRUE(pumpUntil(*c, [&] { return c->isConnected(); }));
        // Destroyed right after this call, while the request may still be on its way out.
        c->emit("hb", Json::object());
    }
    {  // closing
        auto c = makeClient();
        c->setUp(peer.wsUrl());
        c->connect();
        ASSERT_TRUE(pumpUntil(*c, [&] { return c->isConnected(); }));
        c->close();
    }
    {  // an address nobody listens on, and one that is not an address
        auto c = makeClient();
        c->setUp("ws://127.0.0.1:1/socket.io/?EIO=4&transport=websocket");
        c->connect();
        // After the first failure this client goes on trying every 0.2 s, so it is destroyed in
        // the middle of its retries.
        ASSERT_TRUE(pumpUntil(*c, [&] { return count("error") >= 1; }));
        auto d = makeClient();
        // Has neither a host nor a port, so there is nothing to connect to; connect() must cope
        // with it and the destructor must still return.
        d->setUp("ws://:/socket.io/");
        d->connect();
        std::this_thread::sleep_for(50ms);
    }
    {  // never connected
        auto c = makeClient();
    }
}

// Makes a throwaway certificate for the address 127.0.0.1. As it is self-signed, the same file
// serves as the server's certificate and as the CA a client can be told to accept.
class TlsTest : public ProtocolTest {
  protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        // A skip in the base SetUp() returns from that function alone, so without this line the
        // certificate would be made for a test that does not run.
        if (IsSkipped()) return;
        // The process id keeps test programs running side by side out of each other's directory.
        dir = std::filesystem::temp_directory_path() / ("cardgame-tls-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::string cmd =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout " +
            (dir / "key.pem").string() + " -out " + (dir / "cert.pem").string() + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl could not make a certificate";
    }
    void TearDown() override {
        std::error_code ec;
        // The path is empty when SetUp() was skipped early. With the error code, a failed removal
        // does not throw out of the teardown.
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        ProtocolTest::TearDown();
    }
    std::filesystem::path dir;
};

TEST_F(TlsTest, SelfSignedCertificateIsRefusedUnlessItsCaIsConfigured) {
    NodePeer peer({"--tls", (dir / "cert.pem").string() + "," + (dir / "key.pem").string()});
    ASSERT_TRUE(peer.started());
    std::string wss =
        "wss://127.0.0.1:" + std::to_string(peer.port()) + "/socket.io/?EIO=4&transport=websocket";
    {
        auto client = makeClient();
        client->setUp(wss);
        client->connect();
        ASSERT_TRUE(pumpUntil(*client, [&] { return count("error") >= 1; }));
        // Leaves time for further attempts at 0.2 s, to show that repeating does not get the
        // client through either.
        std::this_thread::sleep_for(500ms);
        client->update();
        EXPECT_FALSE(client->isConnected());
        EXPECT_TRUE(peer.reports("connection").empty());
        // Declared after the client and so released before the client is destroyed. Held any
        // longer, it could block a client thread that wants to log while the destructor waits for
        // that thread.
        std::lock_guard lock(logMutex);
        // An "error" can have many causes; OpenSSL's own wording in the log shows that this
        // attempt failed on the certificate.
        bool verifyFailed = false;
        for (const auto& l : logLines)
            verifyFailed |= l.find("certificate verify failed") != std::string::npos;
        EXPECT_TRUE(verifyFailed);
    }
    linkEvents.clear();
    {
        net::SocketIOOptions o = fastOptions();
        // The only difference from the client above, so the connection that now opens is due to
        // this setting.
        o.caFile = (dir / "cert.pem").string();
        auto client = makeClient(o);
        client->setUp(wss);
        client->connect();
        EXPECT_TRUE(pumpUntil(*client, [&] { return client->isConnected(); }));
        client->emit("hb", Json::object());
        EXPECT_TRUE(peer.waitForEvent("hb", 5s, [&] { client->update(); }));
        // The peer's TCP ends without TLS close_notify: an ordinary close, and the loop comes back.
        peer.send({{"cmd", "dropTcp"}});
        ASSERT_TRUE(pumpUntil(*client, [&] { return count("close") == 1; }));
        EXPECT_EQ(count("error"), 0);
        EXPECT_TRUE(pumpUntil(*client, [&] { return client->isConnected() && count("open") == 2; }));
    }
    // The next wait looks for an "error", which must come from the next client.
    linkEvents.clear();
    {
        // The right CA, the wrong name: the certificate is for 127.0.0.1 only.
        NodePeer again({"--tls", (dir / "cert.pem").string() + "," + (dir / "key.pem").string()});
        ASSERT_TRUE(again.started());
        net::SocketIOOptions o = fastOptions();
        o.caFile = (dir / "cert.pem").string();
        auto client = makeClient(o);
        // localhost leads to the same machine, but the certificate lists the IP address and not
        // this name. The issuer is accepted here, so what is left to refuse is the name.
        client->setUp("wss://localhost:" + std::to_string(again.port()) +
                      "/socket.io/?EIO=4&transport=websocket");
        client->connect();
        ASSERT_TRUE(pumpUntil(*client, [&] { return count("error") >= 1; }));
        EXPECT_FALSE(client->isConnected());
        // The server saw no Socket.IO connection: the client gave up during the TLS handshake,
        // before sending anything of its own.
        EXPECT_TRUE(again.reports("connection").empty());
    }
}

}  // namespace
