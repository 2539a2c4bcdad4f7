#pragma once
// The seam between the game and its Socket.IO connection. The real client runs its transport on
// a thread of its own (or, in the headless program, in the frame loop's sleep); every
// implementation queues what arrives, calls the wake function so that the main thread need not
// wait for its next frame, and hands the queue to the registered handlers only from update(),
// which the main thread calls in the network step.
#include <functional>
#include <string>

#include "net/Json.h"

namespace net {

class SocketClient {
  public:
    // Receives an event's single JSON argument ("open", "error" and "close" carry an object or null).
    using Handler = std::function<void(const Json& payload)>;

    virtual ~SocketClient() = default;

    // Builds the transport for this address; takes effect at the next connection attempt.
    virtual void setUp(const std::string& url) = 0;
    // Marks the connection as wanted and starts the connect loop unless it already runs.
    virtual void connect() = 0;
    // True while the transport is open; safe to read from any thread.
    virtual bool isConnected() const = 0;
    // One handler per name; a later registration replaces the earlier one.
    virtual void on(const std::string& event, Handler handler) = 0;
    // Sends a Socket.IO event with one JSON argument; dropped when the transport is down.
    virtual void emit(const std::string& event, const Json& argument) = 0;
    // Sends the disconnect packet (when open) and ends the connect loop.
    virtual void close() = 0;
    // The "sid" of the Engine.IO open packet; empty when not connected.
    virtual std::string connectionId() const = 0;
    virtual void clearConnectionId() = 0;
    // Main thread, in the network step: delivers every queued event to its handler in arrival order.
    virtual void update() = 0;
    // Called after each queued event, on the thread that queued it. Set before connect().
    virtual void setWake(std::function<void()> wake) = 0;
};

}  // namespace net
