#pragma once
// The local game server (devserver/) as a child process on a free port with an in-memory store,
// for end-to-end tests. Stopped when the object goes.
#include <sys/types.h>

#include <map>
#include <string>

class DevServerProcess {
  public:
    // Extra environment for the server (ROUND_TIMER, TURN_TIME, ...).
    explicit DevServerProcess(const std::map<std::string, std::string>& env = {});
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    // Why the server cannot run here (no node, no installed packages), or empty.
    static std::string unavailableReason();

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string httpBase() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The server's output so far.
    const std::string& output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int fromChild_ = -1;
    int port_ = 0;
    std::string output_;
};
