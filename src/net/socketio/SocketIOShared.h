#pragma once
// Internal to the Socket.IO client: the state shared by the client and its transport, and the
// session interface. Only the client's own .cpp files include this (Boost.Beast is heavy).
#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/error.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/socketio/SocketIOClient.h"

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Strand = asio::strand<asio::io_context::executor_type>;

namespace detail {

struct Address {
    bool tls = false;
    std::string host;
    std::string port;
    std::string target;
};

inline bool isIpLiteral(const std::string& host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

inline std::chrono::nanoseconds seconds(double s) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(s));
}

// A transport that ended this way is an ordinary close, not a failure.
inline bool isOrderlyEnd(const boost::system::error_code& ec) {
    return ec == websocket::error::closed || ec == asio::error::eof || ec == ssl::error::stream_truncated;
}

class SessionBase {
  public:
    // The connect() call this session answers; a close() asked for before it leaves it alone.
    uint64_t epoch = 0;
    virtual ~SessionBase() = default;
    virtual void start() = 0;
    virtual void send(std::string frame, bool urgent) = 0;
    virtual void closeGracefully() = 0;
};

}  // namespace detail

struct SocketIOClient::Impl {
    struct Item {
        bool isLog = false;
        std::string name;  // the event name, or the log line
        Json payload;
    };

    explicit Impl(SocketIOOptions o)
        : options(std::move(o)), strand(asio::make_strand(ioc)), retry(strand), keepAlive(ioc.get_executor()) {}

    SocketIOOptions options;
    asio::io_context ioc;
    Strand strand;
    asio::steady_timer retry;                // the wait between two attempts
    // Keeps run() and run_one_until() waiting while there is no session; reset on destruction.
    asio::executor_work_guard<asio::io_context::executor_type> keepAlive;
    std::thread thread;  // with options.ownThread, from the first connect() on

    mutable std::mutex mutex;  // guards the fields below up to `sid`
    bool wanted = false;
    bool attempting = false;  // an attempt, or the wait before the next one, is under way
    bool stopping = false;
    uint64_t epoch = 0;  // counts connect() calls that made the connection wanted again
    std::string url;
    std::string sid;

    std::atomic<bool> connected{false};

    std::mutex queueMutex;
    std::vector<Item> queue;

    // Main thread only. A registration replaces the pointer, so a running handler stays alive.
    std::map<std::string, std::shared_ptr<const Handler>> handlers;
    std::function<void()> onQueued;            // set before the transport runs

    std::shared_ptr<detail::SessionBase> current;  // transport only
    std::string lastFailure;                       // transport only: repeats are not logged again
    bool failing = false;                          // transport only: attempts keep failing
    uint64_t failingEpoch = 0;

    void pushEvent(std::string name, Json payload) {
        {
            std::lock_guard lock(queueMutex);
            queue.push_back({false, std::move(name), std::move(payload)});
        }
        if (onQueued) onQueued();
    }
    void pushLog(std::string line) {
        std::lock_guard lock(queueMutex);
        queue.push_back({true, "[SocketIO] " + std::move(line), nullptr});
    }
    void setSid(std::string value) {
        std::lock_guard lock(mutex);
        sid = std::move(value);
    }

    // Transport, on the strand. An attempt starts a session; the session's end (sessionEnded)
    // waits reconnectDelay and makes the next attempt while the connection is wanted.
    void attempt();
    void startSession(const std::string& target, uint64_t sessionEpoch);
    void sessionEnded();
    void waitAndRetry();
    // One "error" per streak of failed attempts (and per connect()), not one per attempt.
    void sessionFailed(const std::string& reason, uint64_t sessionEpoch) {
        if (reason != lastFailure) pushLog("connection failed: " + reason);
        lastFailure = reason;
        if (failing && failingEpoch == sessionEpoch) return;
        failing = true;
        failingEpoch = sessionEpoch;
        pushEvent("error", Json{{"message", reason}});
    }
    void sessionOpened() {
        lastFailure.clear();
        failing = false;
    }
};

namespace detail {

// One transport session each; the TLS one lives in its own file to keep each build small.
std::shared_ptr<SessionBase> makePlainSession(SocketIOClient::Impl& impl, Address address);
std::shared_ptr<SessionBase> makeTlsSession(SocketIOClient::Impl& impl, Address address,
                                            ssl::context& context);

}  // namespace detail
}  // namespace net
