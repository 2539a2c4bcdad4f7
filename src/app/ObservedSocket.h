#pragma once
// A Socket.IO client that hands every call to the real one and reports the requests the game
// emits (by envelope name, deciphered when needed), for the bot's figures and checks.
#include <functional>
#include <memory>
#include <string>

#include "net/socketio/SocketClient.h"

class ObservedSocket final : public net::SocketClient {
  public:
    // Called on the main thread with the request's envelope name ("throwCard", "GAME_LOGIN", ...).
    using RequestObserver = std::function<void(const std::string& en, const Json& envelope)>;

    ObservedSocket(std::unique_ptr<net::SocketClient> inner, RequestObserver observer)
        : inner_(std::move(inner)), observer_(std::move(observer)) {}

    void setUp(const std::string& url) override { inner_->setUp(url); }
    void connect() override {
        if (onConnect) onConnect();
        inner_->connect();
    }
    // Called when the game asks for the connection (start-up figures).
    std::function<void()> onConnect;
    bool isConnected() const override { return inner_->isConnected(); }
    void on(const std::string& event, Handler handler) override { inner_->on(event, std::move(handler)); }
    void emit(const std::string& event, const Json& argument) override;
    void close() override { inner_->close(); }
    std::string connectionId() const override { return inner_->connectionId(); }
    void clearConnectionId() override { inner_->clearConnectionId(); }
    void update() override { inner_->update(); }
    void setWake(std::function<void()> wake) override { inner_->setWake(std::move(wake)); }

  private:
    std::unique_ptr<net::SocketClient> inner_;
    RequestObserver observer_;
};
