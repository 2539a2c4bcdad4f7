// The transport runs on one thread of its own with one io_context; every handler of a session runs
// on one strand, so the session needs no locks. The main thread only posts to that strand, reads
// the atomic connected flag and drains the event queue in update().
#include "net/socketio/SocketIOClient.h"

#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "net/JsonText.h"
#include "net/NetLog.h"
#include "net/socketio/Packets.h"

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Strand = asio::strand<asio::io_context::executor_type>;

namespace {

struct Address {
    bool tls = false;
    std::string host;
    std::string port;
    std::string target;
};

std::optional<Address> parseAddress(const std::string& url) {
    Address a;
    std::string_view rest(url);
    if (rest.rfind("ws://", 0) == 0) {
        rest.remove_prefix(5);
    } else if (rest.rfind("wss://", 0) == 0) {
        a.tls = true;
        rest.remove_prefix(6);
    } else {
        return std::nullopt;
    }
    size_t slash = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, slash);
    a.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (a.target.front() == '?') a.target.insert(0, "/");
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        a.host = std::string(authority.substr(1, close - 1));
        authority.remove_prefix(close + 1);
        if (!authority.empty() && authority.front() != ':') return std::nullopt;
        if (!authority.empty()) a.port = std::string(authority.substr(1));
    } else {
        size_t colon = authority.rfind(':');
        a.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) a.port = std::string(authority.substr(colon + 1));
    }
    if (a.host.empty()) return std::nullopt;
    // An empty port means the scheme's default, as in any web address.
    if (a.port.empty()) a.port = a.tls ? "443" : "80";
    return a;
}

bool isIpLiteral(const std::string& host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

std::chrono::nanoseconds seconds(double s) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(s));
}

// A transport that ended this way is an ordinary close, not a failure.
bool isOrderlyEnd(const boost::system::error_code& ec) {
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

}  // namespace

struct SocketIOClient::Impl {
    struct Item {
        bool isLog = false;
        std::string name;  // the event name, or the log line
        Json payload;
    };

    explicit Impl(SocketIOOptions o) : options(std::move(o)), strand(asio::make_strand(ioc)) {}

    SocketIOOptions options;
    asio::io_context ioc;
    Strand strand;
    std::optional<ssl::context> tlsContext;  // made on the first wss:// attempt
    std::thread thread;

    mutable std::mutex mutex;  // guards the fields below up to `sid`
    std::condition_variable wake;
    bool wanted = false;
    bool loopRunning = false;
    bool stopping = false;
    uint64_t epoch = 0;  // counts connect() calls that made the connection wanted again
    std::string url;
    std::string sid;

    std::atomic<bool> connected{false};

    std::mutex queueMutex;
    std::vector<Item> queue;

    std::map<std::string, Handler> handlers;  // main thread only

    std::shared_ptr<SessionBase> current;  // transport thread only
    std::string lastFailure;               // transport thread only: repeats are not logged again
    bool failing = false;                  // transport thread only: attempts keep failing
    uint64_t failingEpoch = 0;

    void pushEvent(std::string name, Json payload) {
        std::lock_guard lock(queueMutex);
        queue.push_back({false, std::move(name), std::move(payload)});
    }
    void pushLog(std::string line) {
        std::lock_guard lock(queueMutex);
        queue.push_back({true, "[SocketIO] " + std::move(line), nullptr});
    }
    void setSid(std::string value) {
        std::lock_guard lock(mutex);
        sid = std::move(value);
    }

    // Transport thread.
    void loop();
    void runSession(const std::string& target, uint64_t sessionEpoch);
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
    ssl::context* tls(std::string& error);
};

namespace {

template <bool Tls>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<Tls>> {
    using Ws = std::conditional_t<Tls, websocket::stream<beast::ssl_stream<beast::tcp_stream>>,
                                  websocket::stream<beast::tcp_stream>>;
    enum class State { Connecting, AwaitOpen, AwaitNamespace, Open, Done };

public:
    template <typename... TlsArgs>
    Session(SocketIOClient::Impl& impl, Address address, TlsArgs&... tlsArgs)
        : impl_(impl),
          address_(std::move(address)),
          resolver_(impl.strand),
          ws_(impl.strand, tlsArgs...),
          deadline_(impl.strand),
          grace_(impl.strand) {}

    void start() override {
        connectDeadline_ = Clock::now() + seconds(impl_.options.connectTimeout);
        armDeadline(connectDeadline_);
        resolver_.async_resolve(address_.host, address_.port,
                                [self = this->shared_from_this()](boost::system::error_code ec, tcp::resolver::results_type results) { self->onResolve(ec, results); });
    }

    void send(std::string frame, bool urgent) override {
        if (state_ != State::Open && !(urgent && state_ >= State::AwaitOpen && state_ != State::Done)) return;
        // A timer may fire late after the phone slept; the clock tells at once.
        if (state_ == State::Open && Clock::now() >= pingDeadline_) {
            pingLost();
            return;
        }
        if (static_cast<int64_t>(frame.size()) > open_.maxPayload) {
            impl_.pushLog("packet of " + std::to_string(frame.size()) + " bytes not sent: larger than maxPayload");
            return;
        }
        if (urgent) {
            outbox_.push_front(std::move(frame));
        } else {
            outbox_.push_back(std::move(frame));
        }
        if (!writing_) writeNext();
    }

    void closeGracefully() override {
        if (state_ == State::Done) return;
        if (state_ != State::Open) {
            end(boost::system::error_code(), "closed while connecting", true);
            return;
        }
        closing_ = true;
        outbox_.push_back(std::string(sio::kDisconnectFrame));
        if (!writing_) writeNext();
        grace_.expires_after(seconds(impl_.options.closeGrace));
        grace_.async_wait([self = this->shared_from_this()](boost::system::error_code ec) {
            if (!ec) self->end(boost::system::error_code(), "orderly close timed out", true);
        });
    }

private:
    void onResolve(boost::system::error_code ec, const tcp::resolver::results_type& results) {
        if (state_ == State::Done) return;
        if (ec) return fail("name lookup: " + ec.message());
        beast::get_lowest_layer(ws_).async_connect(
            results, [self = this->shared_from_this()](boost::system::error_code ec2, const tcp::endpoint&) { self->onConnect(ec2); });
    }

    void onConnect(boost::system::error_code ec) {
        if (state_ == State::Done) return;
        if (ec) return fail("connect: " + ec.message());
        if constexpr (Tls) {
            auto& stream = ws_.next_layer();
            // Server name indication is for names only; an address is verified against the IP entries.
            if (!isIpLiteral(address_.host) && !SSL_set_tlsext_host_name(stream.native_handle(), address_.host.c_str()))
                return fail("cannot set the TLS server name");
            stream.set_verify_mode(ssl::verify_peer);
            stream.set_verify_callback(ssl::host_name_verification(address_.host));
            stream.async_handshake(ssl::stream_base::client,
                                   [self = this->shared_from_this()](boost::system::error_code ec2) { self->onTls(ec2); });
        } else {
            onTls(ec);
        }
    }

    void onTls(boost::system::error_code ec) {
        if (state_ == State::Done) return;
        if (ec) return fail("TLS handshake: " + ec.message());
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = seconds(impl_.options.connectTimeout);
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        websocket::permessage_deflate deflate;
        deflate.client_enable = false;
        ws_.set_option(deflate);
        ws_.read_message_max(kReadCap);
        std::string host = address_.host.find(':') != std::string::npos ? "[" + address_.host + "]" : address_.host;
        ws_.async_handshake(host + ":" + address_.port, address_.target,
                            [self = this->shared_from_this()](boost::system::error_code ec2) { self->onHandshake(ec2); });
    }

    void onHandshake(boost::system::error_code ec) {
        if (state_ == State::Done) return;
        if (ec) return fail("WebSocket handshake: " + ec.message());
        ws_.text(true);
        state_ = State::AwaitOpen;
        readNext();
    }

    void readNext() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](boost::system::error_code ec, size_t n) { self->onRead(ec, n); });
    }

    void onRead(boost::system::error_code ec, size_t bytes) {
        if (state_ == State::Done) return;
        if (ec) return end(ec, "read: " + ec.message(), isOrderlyEnd(ec));
        std::string frame = beast::buffers_to_string(buffer_.data());
        buffer_.consume(bytes);
        if (!ws_.got_text()) {
            impl_.pushLog("binary frame dropped");
        } else if (open_.sid.size() && static_cast<int64_t>(frame.size()) > open_.maxPayload) {
            impl_.pushLog("packet of " + std::to_string(frame.size()) + " bytes dropped: larger than maxPayload");
        } else {
            handleFrame(frame);
        }
        if (state_ != State::Done) readNext();
    }

    void handleFrame(const std::string& frame) {
        auto packet = sio::parseEio(frame);
        if (!packet) {
            impl_.pushLog("frame dropped: not an Engine.IO packet");
            return;
        }
        switch (packet->type) {
            case sio::EioType::Open: return onOpen(packet->payload);
            case sio::EioType::Ping:
                if (state_ < State::AwaitNamespace) return;
                pingDeadline_ = Clock::now() + pingWindow_;
                return send(std::string(sio::kPongFrame), true);
            case sio::EioType::Close: return end(boost::system::error_code(), "server closed the session", true);
            case sio::EioType::Message: return onMessage(packet->payload);
            case sio::EioType::Pong:
            case sio::EioType::Upgrade:
            case sio::EioType::Noop: return;
        }
    }

    void onOpen(std::string_view payload) {
        if (state_ != State::AwaitOpen) {
            impl_.pushLog("open packet dropped: the session is open already");
            return;
        }
        auto open = sio::parseOpen(payload);
        if (!open) return fail("bad Engine.IO open packet");
        open_ = *open;
        pingWindow_ = std::chrono::milliseconds(open_.pingIntervalMs + open_.pingTimeoutMs);
        pingDeadline_ = Clock::now() + pingWindow_;
        ws_.read_message_max(static_cast<size_t>(std::max<int64_t>(open_.maxPayload * 2, 1 << 16)));
        impl_.setSid(open_.sid);
        state_ = State::AwaitNamespace;
        outbox_.push_back(std::string(sio::kConnectFrame));
        if (!writing_) writeNext();
    }

    void onMessage(std::string_view payload) {
        std::string error;
        auto packet = sio::parseSio(payload, &error);
        if (!packet) {
            impl_.pushLog("Socket.IO packet dropped: " + error);
            return;
        }
        if (packet->nsp != "/") return;  // only the main namespace is ours
        switch (packet->type) {
            case sio::SioType::Connect:
                if (state_ != State::AwaitNamespace) return;
                state_ = State::Open;
                impl_.sessionOpened();
                impl_.connected.store(true, std::memory_order_release);
                impl_.pushEvent("open", packet->data ? *packet->data : Json::object());
                armDeadline(pingDeadline_);
                return;
            case sio::SioType::ConnectError: {
                std::string message = packet->data && packet->data->is_object() && packet->data->contains("message")
                                          ? compactText((*packet->data)["message"])
                                          : std::string("refused");
                return fail("namespace refused: " + message);
            }
            case sio::SioType::Disconnect: return end(boost::system::error_code(), "server disconnected", true);
            case sio::SioType::Event: {
                if (state_ != State::Open) return;
                auto event = sio::eventOf(std::move(*packet));
                if (!event) {
                    impl_.pushLog("event dropped: data is not [name, argument]");
                    return;
                }
                if (event->name == "open" || event->name == "error" || event->name == "close") {
                    impl_.pushLog("event dropped: \"" + event->name + "\" is the link's own name");
                    return;
                }
                impl_.pushEvent(std::move(event->name), std::move(event->argument));
                return;
            }
            default: return;
        }
    }

    void writeNext() {
        if (outbox_.empty() || state_ == State::Done) {
            if (closing_ && !writing_ && state_ != State::Done) closeWebSocket();
            return;
        }
        writing_ = true;
        inFlight_ = std::move(outbox_.front());
        outbox_.pop_front();
        ws_.async_write(asio::buffer(inFlight_),
                        [self = this->shared_from_this()](boost::system::error_code ec, size_t) { self->onWrite(ec); });
    }

    void onWrite(boost::system::error_code ec) {
        writing_ = false;
        if (state_ == State::Done) return;
        if (ec) return end(ec, "write: " + ec.message(), isOrderlyEnd(ec));
        writeNext();
    }

    void closeWebSocket() {
        if (closeSent_) return;
        closeSent_ = true;
        ws_.async_close(websocket::close_code::normal, [self = this->shared_from_this()](boost::system::error_code ec) {
            self->end(boost::system::error_code(), ec && !isOrderlyEnd(ec) ? "close: " + ec.message() : "closed", true);
        });
    }

    void armDeadline(Clock::time_point when) {
        deadline_.expires_at(when);
        deadline_.async_wait([self = this->shared_from_this()](boost::system::error_code ec) { self->onDeadline(ec); });
    }

    void onDeadline(boost::system::error_code ec) {
        if (ec || state_ == State::Done) return;
        Clock::time_point limit = state_ == State::Open ? pingDeadline_ : connectDeadline_;
        if (Clock::now() < limit) return armDeadline(limit);
        if (state_ == State::Open) return pingLost();
        fail("timed out");
    }

    void pingLost() { end(boost::system::error_code(), "no ping within pingInterval + pingTimeout", true); }

    void fail(const std::string& reason) {
        if (state_ == State::Done) return;
        if (state_ != State::Open) {
            finish();
            impl_.sessionFailed(reason, this->epoch);
            return;
        }
        end(boost::system::error_code(), reason, false);
    }

    // The transport ended: tell the game once, "close" for an orderly end, "error" otherwise.
    void end(boost::system::error_code, const std::string& reason, bool orderly) {
        if (state_ == State::Done) return;
        bool wasOpen = state_ == State::Open;
        finish();
        if (!wasOpen) {
            if (orderly) {
                impl_.pushEvent("close", Json::object());
            } else {
                impl_.sessionFailed(reason, this->epoch);
            }
            return;
        }
        impl_.pushLog("transport ended: " + reason);
        impl_.pushEvent(orderly ? "close" : "error", Json{{"message", reason}});
        if (!orderly) impl_.pushEvent("close", Json::object());
    }

    void finish() {
        state_ = State::Done;
        impl_.connected.store(false, std::memory_order_release);
        impl_.setSid("");
        boost::system::error_code ignored;
        resolver_.cancel();
        deadline_.cancel();
        grace_.cancel();
        auto& socket = beast::get_lowest_layer(ws_).socket();
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        outbox_.clear();
    }

    static constexpr size_t kReadCap = 16u << 20;

    SocketIOClient::Impl& impl_;
    Address address_;
    tcp::resolver resolver_;
    Ws ws_;
    asio::steady_timer deadline_;
    asio::steady_timer grace_;
    beast::flat_buffer buffer_;
    State state_ = State::Connecting;
    sio::EioOpen open_;
    Clock::time_point connectDeadline_{};
    Clock::time_point pingDeadline_ = Clock::time_point::max();
    std::chrono::nanoseconds pingWindow_{};
    std::deque<std::string> outbox_;
    std::string inFlight_;
    bool writing_ = false;
    bool closing_ = false;
    bool closeSent_ = false;
};

}  // namespace

ssl::context* SocketIOClient::Impl::tls(std::string& error) {
    if (tlsContext) return &*tlsContext;
    try {
        ssl::context context(ssl::context::tls_client);
        context.set_default_verify_paths();
        if (!options.caFile.empty()) context.load_verify_file(options.caFile);
        context.set_verify_mode(ssl::verify_peer);
        tlsContext.emplace(std::move(context));
    } catch (const boost::system::system_error& e) {
        error = std::string("TLS set-up: ") + e.what();
        return nullptr;
    }
    return &*tlsContext;
}

void SocketIOClient::Impl::runSession(const std::string& target, uint64_t sessionEpoch) {
    auto address = parseAddress(target);
    if (!address) {
        sessionFailed("not a ws:// or wss:// address with a host: " + target, sessionEpoch);
        return;
    }
    if (address->tls) {
        std::string error;
        ssl::context* context = tls(error);
        if (!context) {
            sessionFailed(error, sessionEpoch);
            return;
        }
        current = std::make_shared<Session<true>>(*this, *address, *context);
    } else {
        current = std::make_shared<Session<false>>(*this, *address);
    }
    current->epoch = sessionEpoch;
    ioc.restart();
    current->start();
    ioc.run();
    current.reset();
}

void SocketIOClient::Impl::loop() {
    for (;;) {
        std::string target;
        uint64_t sessionEpoch = 0;
        {
            std::lock_guard lock(mutex);
            if (!wanted || stopping) {
                loopRunning = false;
                return;
            }
            target = url;
            sessionEpoch = epoch;
        }
        runSession(target, sessionEpoch);
        std::unique_lock lock(mutex);
        wake.wait_for(lock, seconds(options.reconnectDelay), [this] { return !wanted || stopping; });
    }
}

SocketIOClient::SocketIOClient(SocketIOOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

SocketIOClient::~SocketIOClient() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->wanted = false;
    }
    impl_->wake.notify_all();
    Impl* impl = impl_.get();
    asio::post(impl->strand, [impl] {
        if (impl->current) impl->current->closeGracefully();
    });
    if (impl_->thread.joinable()) impl_->thread.join();
}

void SocketIOClient::setUp(const std::string& url) {
    std::lock_guard lock(impl_->mutex);
    impl_->url = url;
}

void SocketIOClient::connect() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping) return;
    if (!impl_->wanted) ++impl_->epoch;
    impl_->wanted = true;
    if (impl_->loopRunning) return;
    // The previous loop has ended (it clears loopRunning as its last step); collect its thread.
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->loopRunning = true;
    impl_->thread = std::thread([impl = impl_.get()] { impl->loop(); });
}

bool SocketIOClient::isConnected() const { return impl_->connected.load(std::memory_order_acquire); }

void SocketIOClient::on(const std::string& event, Handler handler) { impl_->handlers[event] = std::move(handler); }

void SocketIOClient::emit(const std::string& event, const Json& argument) {
    if (!isConnected()) return;
    Impl* impl = impl_.get();
    asio::post(impl->strand, [impl, frame = sio::encodeEvent(event, argument)]() mutable {
        if (impl->current) impl->current->send(std::move(frame), false);
    });
}

void SocketIOClient::close() {
    uint64_t epoch = 0;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->wanted = false;
        epoch = impl_->epoch;
    }
    impl_->wake.notify_all();
    Impl* impl = impl_.get();
    asio::post(impl->strand, [impl, epoch] {
        if (impl->current && impl->current->epoch <= epoch) impl->current->closeGracefully();
    });
}

std::string SocketIOClient::connectionId() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->sid;
}

void SocketIOClient::clearConnectionId() {
    std::lock_guard lock(impl_->mutex);
    impl_->sid.clear();
}

void SocketIOClient::update() {
    std::vector<Impl::Item> batch;
    {
        std::lock_guard lock(impl_->queueMutex);
        batch.swap(impl_->queue);
    }
    for (auto& item : batch) {
        if (item.isLog) {
            log(item.name);
            continue;
        }
        auto it = impl_->handlers.find(item.name);
        if (it == impl_->handlers.end() || !it->second) continue;
        Handler handler = it->second;  // a handler may replace itself
        handler(item.payload);
    }
}

}  // namespace net
