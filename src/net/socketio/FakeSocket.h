#pragma once
// A SocketClient for tests: records every emit and connect, lets the test open or drop the link
// and push server events, which are delivered on the next update() as the real client does.
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "net/socketio/SocketClient.h"

namespace net {

class FakeSocket : public SocketClient {
  public:
    struct Emitted {
        std::string event;
        Json argument;
    };

    void setUp(const std::string& url) override;
    void connect() override;
    bool isConnected() const override { return connected_; }
    void on(const std::string& event, Handler handler) override;
    void emit(const std::string& event, const Json& argument) override;
    void close() override;
    std::string connectionId() const override { return sid_; }
    void clearConnectionId() override { sid_.clear(); }
    void update() override;
    void setWake(std::function<void()> wake) override { wake_ = std::move(wake); }

    // Test controls.
    // Opens the link at once (as if the server accepted) and queues "open".
    void serverAccepts(const std::string& sid = "fake-sid");
    // Drops the link and queues "close" (or "error" when asked).
    void serverDrops(bool asError = false);
    // Queues a server event; it reaches its handler on the next update().
    void push(const std::string& event, Json payload);
    // Queues the "res" event carrying `argument` as it arrives on the wire.
    void pushRes(Json argument) { push("res", std::move(argument)); }
    // When set, every connect() while down opens the link right away.
    void setAutoAccept(bool on) { autoAccept_ = on; }

    const std::string& url() const { return url_; }
    int connectCalls() const { return connectCalls_; }
    int closeCalls() const { return closeCalls_; }
    bool disconnectPacketSent() const { return disconnectSent_; }
    bool wanted() const { return wanted_; }
    const std::vector<Emitted>& emitted() const { return emitted_; }
    std::vector<Emitted> emittedNamed(const std::string& event) const;
    void clearEmitted() { emitted_.clear(); }
    bool hasHandler(const std::string& event) const { return handlers_.count(event) > 0; }
    std::vector<std::string> registrationOrder() const { return order_; }

  private:
    std::string url_;
    bool connected_ = false;
    bool wanted_ = false;
    bool autoAccept_ = false;
    bool disconnectSent_ = false;
    int connectCalls_ = 0;
    int closeCalls_ = 0;
    std::string sid_;
    std::map<std::string, Handler> handlers_;
    std::vector<std::string> order_;
    std::deque<std::pair<std::string, Json>> queue_;
    std::vector<Emitted> emitted_;
    std::function<void()> wake_;
};

}  // namespace net
