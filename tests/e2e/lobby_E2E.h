#pragma once
// End-to-end helpers for the lobby: a whole client on a test world whose manual clock follows the
// wall clock, talking to the local server (DevServer).
#include <chrono>
#include <functional>
#include <map>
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
// Skips the daily wheel of a new player's first sign-in (and an advert its closing offers).
bool dismissFirstLoginWheel(E2EClient& c);
// The client's last log lines, for failure messages.
std::string clientLog(E2EClient& c);
// Clicks the node as soon as it can be clicked (within 5 seconds), closing an advert in its way.
::testing::AssertionResult clickWhenReachable(E2EClient& c, const std::string& path);
// One line from the fd within the time limit, pumping the client (when given) meanwhile.
std::string readLine(int fd, E2EClient* c, double seconds);
void writeLine(int fd, const std::string& line);

// Another client in a process of its own (the Inst statics are process-wide): this program again,
// running only the disabled test `helperTest`, with the server's address and its pipe ends under
// `prefix` and the given variables in its environment. Lines go both ways (readLine, writeLine).
struct HelperProcess {
    pid_t pid = -1;
    int in = -1;   // what the helper says
    int out = -1;  // what the host tells it
};
HelperProcess startHelper(const std::string& helperTest, const std::string& prefix, const ServerAddress& server,
                          const std::map<std::string, std::string>& env = {});
// Waits up to 10 seconds for the helper to end (pumping the client when given), kills it past
// that, closes the pipes and returns its wait status.
int waitHelper(HelperProcess& h, E2EClient* c = nullptr);
// In the helper: its pipe ends {in, out}, or {-1, -1} when this process is not a helper.
std::pair<int, int> helperPipes(const std::string& prefix);
