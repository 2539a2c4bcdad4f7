#pragma once
// The server link: configuration, connection, heartbeat, reconnection, sending and receiving.
//
// Decision: its routines belong to the engine's scheduler without an owner node; the handler
// stops them itself when it is destroyed, so a test can build and drop a fresh link each time.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/time/Routine.h"
#include "net/BuildSettings.h"
#include "net/Config.h"
#include "net/Json.h"
#include "net/LinkHost.h"
#include "net/socketio/SocketClient.h"

namespace engine {
class Engine;
struct WebResponse;
}  // namespace engine
namespace net {
class PlainHttpGet;
}

class SocketHandler {
  public:
    static SocketHandler* Inst;

    // `engine` may be null for routing alone (no routines, no frame hooks). `host` is the game
    // (the global state) and outlives the handler.
    SocketHandler(engine::Engine* engine, std::unique_ptr<net::SocketClient> client,
                  const BuildSettings& settings, net::LinkHost& host);
    ~SocketHandler();
    SocketHandler(const SocketHandler&) = delete;
    SocketHandler& operator=(const SocketHandler&) = delete;

    std::unique_ptr<net::SocketClient> socket;
    bool isPongReceived = false;
    int32_t pingMissCounter = 0;
    bool isDebugLog = false;
    bool isEncrypt = true;
    bool isDirect = false;
    ChooseSERVER _server = ChooseSERVER::Local;
    std::array<std::string, 2> _serverUrls;
    std::array<std::string, 2> _versionUrls;
    std::array<std::string, 2> _uploadImgpaths;

    bool isSocketConnected() const { return socket && socket->isConnected(); }
    // The configuration (or direct mode) has said where to connect; the connection's wait runs.
    bool hasServerAddress() const { return addressChosen_; }

    // The start routine: waits for a network, then direct mode or the configuration request.
    void Start();
    engine::Routine ChooseServer();
    engine::Routine AdvanceWWWRequest(std::string address, std::string kind);
    // Applies a configuration object: dev mode, socket address, the host's configuration (record,
    // log viewer, stake ladder), Init, sign-in.
    void DataSplit(const Json& config);
    void DirectConect();

    // Sets up and connects the client, registers the five handlers, starts the heartbeat. Once per run.
    void Init();
    void Connect();

    void SendData(const Json& envelope);
    void TestResponse(const Json& argument);
    void TestOpen(const Json& payload);
    void TestError(const Json& payload);
    void TestClose(const Json& payload);
    void TestPong(const Json& payload);

    engine::Routine CheckPingPong();
    // The per-frame check: starts the reconnection routine after a drop.
    void Update();
    engine::Routine ReInitSocket();
    void ReLogin();
    void Close();

    // Seconds the fallback configuration request waits before attempt `n` (1-based): 1, 2, 4 ... 30.
    static double fallbackDelay(int attempt);

  private:
    size_t serverIndex() const { return static_cast<size_t>(_server); }
    engine::Routine startRoutine();
    void deliver(const Json& object);
    bool applyConfigAnswer(const engine::WebResponse& response);
    bool applyFallbackAnswer(net::PlainHttpGet& request, const std::string& kind, int attempt);
    engine::Routine initLater();
    void run(engine::Routine routine);

    engine::Engine* engine_ = nullptr;
    net::LinkHost& host_;
    std::string caFile_;
    bool initDone_ = false;
    bool addressChosen_ = false;
    std::vector<uint64_t> routines_;
    engine::Signal<>::Id networkHook_ = 0;
    engine::Signal<double>::Id updateHook_ = 0;
};
