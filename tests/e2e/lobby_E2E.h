#pragma once
// End-to-end helpers for the lobby: a whole client on a test world whose manual clock follows the
// wall clock, talking to the local server (DevServer).
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "DevServer.h"
#include "app/Client.h"
#include "support/TestWorld.h"

// One client: the test world (manual clock, recording phone with both permissions granted) and
// the real Socket.IO link to the local server. Only one may exist at a time in a process.
class E2EClient {
  public:
    E2EClient(const ServerAddress& server, const std::string& deviceId);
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

// Signs in as a guest from the login screen; true once the dashboard is open.
bool signInAsGuest(E2EClient& c);
// The client's last log lines, for failure messages.
std::string clientLog(E2EClient& c);
// Clicks the node as soon as it can be clicked (within 5 seconds).
bool clickWhenReachable(E2EClient& c, const std::string& path);
// One line from the fd within the time limit, pumping the client (when given) meanwhile.
std::string readLine(int fd, E2EClient* c, double seconds);
void writeLine(int fd, const std::string& line);
