#pragma once
// Runs the local game server (devserver/) in a child process on a free port with an in-memory
// store, and collects every line it prints (one per game event), reading all the while so the
// server never blocks on a full pipe. Stopped when the object goes.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct BuildSettings;

// Where a client finds the local server: over TLS when it has a TLS port (the default), trusting
// the server's local authority; in clear otherwise.
struct ServerAddress {
    int port = 0;
    int tlsPort = 0;
    std::string caFile;
    // Points the configuration request, the socket, the pictures and the probe at the server.
    void applyTo(BuildSettings& build) const;
};

class DevServer {
  public:
    // Why the server cannot run here (no node on PATH, no installed packages), or empty.
    static std::string unavailableReason();
    static bool available() { return unavailableReason().empty(); }

    // Starts it with these settings as environment variables (PORT=0 and TLS_PORT=0, an in-memory
    // store, loopback and the client's build settings are added unless given) and waits for its
    // "listening" line.
    explicit DevServer(const std::map<std::string, std::string>& env = {});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    std::string httpBase() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int tlsPort() const { return tlsPort_; }
    const std::string& caFile() const { return caFile_; }
    ServerAddress address() const { return {port_, tlsPort_, caFile_}; }
    // The clear port only, for tests that read or cut the traffic.
    ServerAddress clearAddress() const { return {port_, 0, {}}; }

    // Every line printed so far, and the same as one text for failure messages.
    std::vector<std::string> lines() const;
    std::string log() const;
    bool logContains(const std::string& fragment) const;

  private:
    void readLoop();

    int pid_ = -1;
    int fromChild_ = -1;
    int port_ = 0;
    int tlsPort_ = 0;
    std::string caFile_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
    bool ended_ = false;
};
