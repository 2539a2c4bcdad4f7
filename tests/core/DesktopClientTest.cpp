// The client on its own engine with the desktop phone bridge: the device identifier is made once
// and kept in the data folder, so a restart signs in as the same phone.
#include <gtest/gtest.h>

#include "app/Client.h"
#include "net/SocketHandler.h"
#include "net/socketio/FakeSocket.h"

namespace {

// Preferences live in memory and are new for each client, so an identifier that survives from one
// client to the next can only have come through the folders. The fake socket's address is handed
// back through the second parameter.
ClientOptions desktopOptions(const engine::Folders& folders, net::FakeSocket** socket) {
    ClientOptions o;
    o.services.folders = folders;
    o.services.preferences = std::make_unique<engine::MemoryPreferences>();
    o.services.phone = std::make_unique<engine::DesktopPhoneBridge>(folders.persistentDataPath().string(),
                                                                    "Cardgame", "2.4.1");
    o.build._versionUrls = {"http://127.0.0.1:9/config", "http://127.0.0.1:9/config"};
    o.build._internetCheckUrl = "http://127.0.0.1:9/ping";
    o.build.isEncrypt = false;
    // The plain pointer is taken before the move below, which empties this local owner. It does
    // not own the socket and must not be used once the client is gone.
    auto fake = std::make_unique<net::FakeSocket>();
    *socket = fake.get();
    o.socket = std::move(fake);
    // Answers at once that the network is reachable, so no real request decides the outcome.
    o.hooks.reachabilityRequest = [](std::function<void(bool)> done) { done(true); };
    return o;
}

// Walks the client to a guest login and returns the last request sent, or a null value if there
// was none. The order matters: server address, time to connect, the server's acceptance, then the
// login.
Json guestRequest(Client& client, net::FakeSocket& socket) {
    client.socketHandler().DataSplit(Json{{"host", "127.0.0.1"}, {"port", "9"}});
    // 90 steps of 1/60 second are 1.5 seconds of client time.
    for (int i = 0; i < 90; ++i) client.step(1.0 / 60);
    socket.serverAccepts();
    for (int i = 0; i < 90; ++i) client.step(1.0 / 60);
    client.gs().session = GameSession::Guest;
    client.gs().loginUser();
    auto sent = socket.emittedNamed("req");
    return sent.empty() ? Json() : sent.back().argument;
}

TEST(DesktopClient, DeviceIdentifierIsKeptInTheDataFolder) {
    engine::Folders folders = engine::Folders::temporary("desktop-client");
    folders.ensure();
    std::string first;
    {
        // The inner block ends the first client before the second is built, as a restart would.
        net::FakeSocket* socket = nullptr;
        Client client(desktopOptions(folders, &socket));
        Json request = guestRequest(client, *socket);
        ASSERT_TRUE(request.is_object());
        first = request["did"].get<std::string>();
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(request["data"]["DeviceId"], first);
        EXPECT_EQ(request["data"]["SerialNumber"], first);
        EXPECT_EQ(request["data"]["av"], "2.4.1");
        EXPECT_EQ(request["data"]["iv"], "2.4.1");
    }
    EXPECT_TRUE(std::filesystem::exists(folders.persistentDataPath() / "device-id"));
    {
        net::FakeSocket* socket = nullptr;
        Client client(desktopOptions(folders, &socket));
        // Same folders, new client and new preferences: the identifier must be read back, not made
        // again.
        EXPECT_EQ(guestRequest(client, *socket)["did"], first);
    }
    folders.removeAll();
}

}  // namespace
