#pragma once
// The Socket.IO client: Engine.IO protocol 4 over a WebSocket (Boost.Beast), plain or TLS.
//
// Decision: we write the framing ourselves because no packaged C++ client exists; it covers what
// the game uses (one namespace, text events with one JSON argument) and nothing else.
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

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
