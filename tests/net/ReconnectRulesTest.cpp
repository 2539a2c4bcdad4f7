// The link's reconnection rules on their own, against a fake game: after a drop the link waits a
// second, then tries the server every three seconds while both network checks pass, and once the
// socket is back either signs in again or, on the login screen, ends the reconnection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeLinkHost.h"
#include "net/SocketHandler.h"
#include "net/socketio/FakeSocket.h"
#include "support/TestWorld.h"

namespace {

struct Case {
    const char* name;
    bool network = true;
    bool reachable = true;
    bool loginScreen = false;
    bool reconnectAllowed = true;
    bool serverAccepts = true;  // the next connect opens the link at once
    double seconds = 4.2;
    std::vector<std::string> steps;  // after the drop
    int connects = 0;                // connect calls after the drop
};

TEST(ReconnectRules, TableOfCases) {
    const std::vector<Case> cases = {
        {.name = "playing: back after one try, sign in again",
         .steps = {"dropped", "reconnect", "relogin", "signIn"},
         .connects = 1},
        {.name = "login screen: back, the reconnection just ends",
         .loginScreen = true,
         .steps = {"dropped", "reconnect", "relogin", "finished"},
         .connects = 1},
        {.name = "server down: a try every three seconds",
         .serverAccepts = false,
         .seconds = 7.2,
         .steps = {"dropped", "reconnect"},
         .connects = 3},
        {.name = "no network: no try", .network = false, .seconds = 10, .steps = {"dropped", "reconnect"}},
        {.name = "unreachable: no try", .reachable = false, .seconds = 10, .steps = {"dropped", "reconnect"}},
        {.name = "a reconnection already runs: nothing starts",
         .reconnectAllowed = false,
         .seconds = 10,
         .steps = {"dropped"}},
        {.name = "within the first second: nothing tried yet",
         .seconds = 0.9,
         .steps = {"dropped", "reconnect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world;
        FakeLinkHost host;
        BuildSettings settings;
        settings.isEncrypt = false;
        auto owned = std::make_unique<net::FakeSocket>();
        net::FakeSocket* socket = owned.get();
        SocketHandler link(&world.engine(), std::move(owned), settings, host);
        socket->setAutoAccept(true);
        link.Init();
        world.frame();
        ASSERT_TRUE(socket->isConnected());

        host.network = c.network;
        host.reachable = c.reachable;
        host.loginScreen = c.loginScreen;
        host.reconnectAllowed = c.reconnectAllowed;
        host.steps.clear();
        socket->setAutoAccept(c.serverAccepts);
        const int connectsBefore = socket->connectCalls();
        socket->serverDrops();
        world.advance(c.seconds);

        EXPECT_EQ(host.steps, c.steps);
        EXPECT_EQ(socket->connectCalls() - connectsBefore, c.connects);
        link.Close();
    }
}

}  // namespace
