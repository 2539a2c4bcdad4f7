#pragma once
// End-to-end helpers for the lobby: the local server in a child process on a free port with short
// timers, and a whole client on a test world whose manual clock follows the wall clock.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Client.h"
#include "support/TestWorld.h"

class LobbyDevServer {
  public:
    // Empty when node or the server's packages (devserver/node_modules) are missing.
    static std::string missingPrerequisite();

    explicit LobbyDevServer(std::map<std::string, std::string> env = {});
    ~LobbyDevServer();
    LobbyDevServer(const LobbyDevServer&) = delete;
    LobbyDevServer& operator=(const LobbyDevServer&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    bool logContains(const std::string& fragment) const;
    std::string log() const;

  private:
    void readLoop();
    int pid_ = -1;
    int fromChild_ = -1;
    int port_ = 0;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// One client: the test world (manual clock, recording phone with both permissions granted) and
// the real Socket.IO link to the local server. Only one may exist at a time in a process.
class E2EClient {
  public:
    E2EClient(int port, const std::string& deviceId);
    ~E2EClient();

    TestWorld& world() { return *world_; }
    Client& client() { return *client_; }
    GS& gs() { return client_->gs(); }

    // Steps frames at the pace of the wall clock until the condition holds or `seconds` pass.
    bool pumpUntil(const std::function<bool()>& done, double seconds);
    void pump(double seconds);

  private:
    std::unique_ptr<TestWorld> world_;
    std::unique_ptr<Client> client_;
    std::chrono::steady_clock::time_point last_;
};
