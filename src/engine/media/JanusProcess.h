#pragma once
// A Janus VideoRoom server of this process's own, on a free loopback port, started from the
// repository's script (scripts/janus.sh) and stopped with this object. Tests, benchmarks and the
// screenshot scenes use it; the play command starts the script by itself.
//
// Decisions:
// - The script runs in a process group of its own, so stopping it also stops the Janus it started.
// - Its error output goes nowhere: a server that outlives a test must not hold the test's output open.
#include <string>

namespace engine {

class JanusProcess {
  public:
    // A non-empty roomKey makes the server refuse rooms to clients (they do not know the key).
    explicit JanusProcess(const std::string& script, const std::string& roomKey = "");
    ~JanusProcess();
    JanusProcess(const JanusProcess&) = delete;
    JanusProcess& operator=(const JanusProcess&) = delete;
    // "http://127.0.0.1:PORT/janus", or "" when it could not start.
    const std::string& url() const { return url_; }
    void stop();

  private:
    int pid_ = -1;
    std::string url_;
};

}  // namespace engine
