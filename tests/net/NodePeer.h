#pragma once
// Runs tests/net/peer.js (a socket.io server) in a child process and talks to it line by line.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/Json.h"

class NodePeer {
  public:
    // The node program on PATH, or empty when there is none (tests then skip).
    static std::string nodeProgram();
    // Where the tests' npm packages are installed; empty when tests/node_modules is missing.
    static bool packagesInstalled();

    // Starts `script` (relative to tests/net/) with the arguments and waits for "listening".
    explicit NodePeer(std::vector<std::string> args, const std::string& script = "peer.js");
    ~NodePeer();
    NodePeer(const NodePeer&) = delete;
    NodePeer& operator=(const NodePeer&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    std::string wsUrl() const;

    void send(const Json& command);
    // Waits for the first report not taken yet that matches, calling `pump` between looks.
    std::optional<Json> waitFor(const std::function<bool(const Json&)>& match,
                                std::chrono::milliseconds timeout, const std::function<void()>& pump = {});
    std::optional<Json> waitForEvent(const std::string& ev, std::chrono::milliseconds timeout,
                                     const std::function<void()>& pump = {});
    // Every report seen so far with this "ev".
    std::vector<Json> reports(const std::string& ev);
    // SIGKILL, as a crashed server.
    void kill();

  private:
    void readLoop();

    int pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int port_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Json> reports_;
    std::vector<bool> taken_;
};
