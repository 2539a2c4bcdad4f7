#pragma once
// The push service's connection as the desktop keeps it: a Server-Sent Events stream from the
// push service, beside the game link, on a thread of its own that reconnects with a growing pause.
// Messages and token changes wait in a queue that the main thread takes each frame.
//
// Decision: SSE rather than a WebSocket: the stream only flows one way, and the engine's HTTP
// exchange (engine/io/HttpTransfer.h) reads it with no further library.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "net/Json.h"

class PushClient {
  public:
    struct Item {
        enum class Kind { Message, Token };
        Kind kind;
        Json data;
    };

    PushClient() = default;
    ~PushClient();
    PushClient(const PushClient&) = delete;
    PushClient& operator=(const PushClient&) = delete;

    // Opens the stream of `token` at `streamUrl` (the token is added as a query parameter) and
    // keeps it open until stop() or destruction; a second start replaces the first.
    void start(const std::string& streamUrl, const std::string& token);
    void stop();
    // Everything received since the last call, in order (main thread).
    std::deque<Item> take();
    bool connected() const { return connected_; }
    // The pause before the next attempt after a failure, in seconds.
    static double pauseAfter(int failures);

    // Largest event the stream may send; a larger one is dropped whole.
    static constexpr std::size_t kMaxEventBytes = 16 * 1024;

    // One chunk of the stream, split into events (exposed for tests).
    void feed(const char* data, std::size_t size);

  private:
    void run(std::string url);
    void dispatch(const std::string& event, const std::string& data);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> items_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> connected_{false};
    // Parser state (the stream thread only, or a test).
    std::string line_, event_, data_;
    bool oversized_ = false;
};
