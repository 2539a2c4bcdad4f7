#pragma once
// The Socket.IO client: Engine.IO protocol 4 over a WebSocket (Boost.Beast), plain or TLS.
//
// Decision: we write the framing ourselves because no packaged C++ client exists; it covers what
// the game uses (one namespace, text events with one JSON argument) and nothing else.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "net/socketio/SocketClient.h"

namespace net {

struct SocketIOOptions {
    // Seconds between two connection attempts of the connect loop.
    double reconnectDelay = 1.0;
    // PEM file of an extra certificate authority trusted for wss:// besides the system store.
    std::string caFile;
    // Seconds one attempt may take, from name lookup to the namespace acknowledgement.
    double connectTimeout = 10.0;
    // Seconds close and destruction wait for an orderly WebSocket close before cutting the link.
    double closeGrace = 1.0;
    // False: no thread of its own; the transport runs on the caller's thread inside update() and
    // runUntil(), so an answer is read, and a request written, without a hand-over between
    // threads. The headless program's frame loop sleeps in runUntil().
    bool ownThread = true;
};

class SocketIOClient final : public SocketClient {
  public:
    explicit SocketIOClient(SocketIOOptions options = {});
    ~SocketIOClient() override;
    SocketIOClient(const SocketIOClient&) = delete;
    SocketIOClient& operator=(const SocketIOClient&) = delete;

    void setUp(const std::string& url) override;
    void connect() override;
    bool isConnected() const override;
    void on(const std::string& event, Handler handler) override;
    void emit(const std::string& event, const Json& argument) override;
    void close() override;
    std::string connectionId() const override;
    void clearConnectionId() override;
    void update() override;
    void setWake(std::function<void()> wake) override;

    // Without ownThread: runs the transport until `deadline`, returning early once `done()` is
    // true; done() is asked before each wait and after each piece of transport work and each
    // interrupt(). With ownThread it returns at once.
    void runUntil(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done);
    // Any thread: a running runUntil() asks done() again.
    void interrupt();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
