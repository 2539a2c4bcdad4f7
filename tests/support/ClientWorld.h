#pragma once
// The whole client on the test world: GS, the server link on a FakeSocket, every screen and
// indicator, wired in start-up order by Client. A test pushes server events as the server sends
// them ("res", clear or enciphered) and reads every request the client emitted.
//
//   ClientWorld world;                       // configured and connected, the login screen open
//   world.tapGuest();                        // or world.click("LoginUI/GuestBtn")
//   world.serverSends("GAME_LOGIN", {{"_id", "u1"}, {"chips", 500}}, {{"token", "t"}});
//   EXPECT_EQ(world.gs().currentState, UIState::Dashboard);
//   EXPECT_EQ(world.requestsNamed("GAME_LOGIN").size(), 1u);
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Client.h"
#include "net/SocketHandler.h"
#include "net/socketio/FakeSocket.h"
#include "support/TestWorld.h"

class ClientWorld : public TestWorld {
  public:
    struct Setup {
        // Envelopes travel enciphered (the build's setting) or in clear.
        bool encrypt = false;
        // Preferences the store starts with (a restart passes the earlier world's values).
        std::map<std::string, engine::Preferences::Value> preferences;
        // Apply the configuration object and let the server accept the connection during
        // construction; off, the test drives start-up itself (configure(), accept()).
        bool startUp = true;
        // The configuration object the server hands out.
        Json config = defaultConfig();
        // The phone reports a network; the reachability probe succeeds.
        bool networkReported = true;
        bool reachable = true;
        // The phone has granted the microphone and the camera; otherwise the dashboard and the
        // table open the permission alert over themselves.
        bool permissionsGranted = true;
        // Settings of the build (addresses, switches, cipher strings); encrypt overrides isEncrypt.
        BuildSettings build = testBuild();
    };

    ClientWorld();
    explicit ClientWorld(Setup setup);
    ~ClientWorld();

    static Json defaultConfig();
    static BuildSettings testBuild();

    Client& client() { return *client_; }
    GS& gs() { return client_->gs(); }
    SocketHandler& link() { return client_->socketHandler(); }
    net::FakeSocket& socket() { return *socket_; }

    // --- start-up ---
    // Hands the configuration object to the link, as its answer to the configuration request.
    void configure(const Json& config);
    // The server accepts the connection; the open event arrives with the next frame.
    void accept();
    // The server drops the connection ("close", or "error" when asked), delivered next frame.
    void drop(bool asError = false);

    // --- the phone's network ---
    void setNetworkReported(bool on) { networkReported_ = on; }
    // What the reachability probe's next requests answer, and how many it has made.
    void setReachable(bool on) { reachable_ = on; }
    int reachabilityRequests() const { return reachabilityRequests_; }

    // --- server events ---
    // The envelope {"en", "status", "data", ...extra} as the server sends it inside "res",
    // enciphered when the link enciphers. Queued; the next frame delivers it.
    void push(const std::string& en, const Json& data, const Json& extra = Json::object(),
              const std::string& status = "success");
    // Pushes and runs one frame.
    void serverSends(const std::string& en, const Json& data, const Json& extra = Json::object(),
                     const std::string& status = "success");
    // An error envelope with a message (none: the key is left out).
    void serverRefuses(const std::string& en, const std::string& message);
    // Any "res" argument, raw (already enciphered, or deliberately broken).
    void pushRaw(const Json& argument) { socket_->pushRes(argument); }
    // The "res" argument for an envelope, as the server would send it now.
    Json wireArgument(const Json& envelope) const;

    // --- requests ---
    // Every request envelope ("en", "did", "token", "data") emitted as "req", deciphered.
    std::vector<Json> requests() const;
    std::vector<Json> requestsNamed(const std::string& en) const;
    // The payload ("data") of the last request of that name; null when there was none.
    Json lastPayload(const std::string& en) const;
    void clearRequests() { socket_->clearEmitted(); }

  private:
    void build(Setup setup);
    net::FakeSocket* socket_ = nullptr;
    std::unique_ptr<Client> client_;
    bool networkReported_ = true;
    bool reachable_ = true;
    int reachabilityRequests_ = 0;
};
