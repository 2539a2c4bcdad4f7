#pragma once
// Runs the local game server (devserver/) in a child process on a free port and collects the
// one line per game event it prints.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DevServer {
  public:
    // The devserver's npm packages are installed and node is on PATH.
    static bool available();

    // Starts it with these settings as environment variables (PORT=0 and an in-memory store are
    // always added) and waits for its "listening" line.
    explicit DevServer(const std::map<std::string, std::string>& env);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    // Every line printed so far.
    std::vector<std::string> lines();

  private:
    void readLoop();

    int pid_ = -1;
    int fromChild_ = -1;
    int port_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
    bool ended_ = false;
};
