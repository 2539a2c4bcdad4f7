/*
 * Carries one connection attempt, and the link that comes of it, from the name lookup to the end.
 * Each completed step starts the next: lookup, TCP connect, TLS where used, WebSocket handshake,
 * then a read loop that feeds packets to the Engine.IO and Socket.IO layers. state_ decides which
 * packets and outgoing frames are accepted at each point, and outgoing frames pass through outbox_
 * with one write in flight. Whichever way the session ends, finish() cuts the socket and tells
 * Impl, which arranges the next attempt.
 */
#pragma once
// Internal to the Socket.IO client: one transport session (resolve, connect, TLS, WebSocket,
// Engine.IO, Socket.IO) as a template over the stream type. Included by SessionPlain.cpp and
// SessionTls.cpp, each of which makes one kind.
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

#include "net/JsonText.h"
#include "net/socketio/Packets.h"
#include "net/socketio/SocketIOShared.h"

namespace net::detail {

// Pending operations hold a shared_ptr to the session, so it lives until the last of them has
// completed, even after Impl has dropped `current`. It must already be owned by a shared_ptr when
// start() runs, because shared_from_this() throws otherwise.
template <bool Tls>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<Tls>> {
    using Ws = std::conditional_t<Tls, websocket::stream<beast::ssl_stream<beast::tcp_stream>>,
                                  websocket::stream<beast::tcp_stream>>;
    // The order matters: send() and handleFrame() compare states with < and >=, so a new state has
    // to go where those tests still hold.
    enum class State { Connecting, AwaitOpen, AwaitNamespace, Open, Done };

  public:
    // tlsArgs is empty for a plain stream and holds the TLS context for an encrypted one. The I/O
    // objects are bound to the strand here, which is what puts their handlers on it.
    template <typename... TlsArgs>
    Session(net::SocketIOClient::Impl& impl, Address address, TlsArgs&... tlsArgs)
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
                                [self = this->shared_from_this()](boost::system::error_code ec,
                                                                  tcp::resolver::results_type results) {
                                    self->onResolve(ec, results);
                                });
    }

    void send(std::string frame, bool urgent) override {
        // Ordinary frames pass only while Open. Urgent ones pass from AwaitOpen on, so a ping that
        // comes before the namespace is acknowledged still gets its pong. Anything else is dropped
        // without a log line.
        if (state_ != State::Open && !(urgent && state_ >= State::AwaitOpen && state_ != State::Done)) return;
        // A timer may fire late after the phone slept; the clock tells at once.
        if (state_ == State::Open && Clock::now() >= pingDeadline_) {
            pingLost();
            return;
        }
        if (static_cast<int64_t>(frame.size()) > open_.maxPayload) {
            impl_.pushLog("packet of " + std::to_string(frame.size()) +
                          " bytes not sent: larger than maxPayload");
            return;
        }
        if (urgent) {
            // An urgent frame overtakes what is queued but not the frame being written, which has
            // already moved to inFlight_.
            outbox_.push_front(std::move(frame));
        } else {
            outbox_.push_back(std::move(frame));
        }
        // Beast allows one write at a time on a stream. While one is running, onWrite() picks up
        // the new frame.
        if (!writing_) writeNext();
    }

    void closeGracefully() override {
        if (state_ == State::Done) return;
        if (state_ != State::Open) {
            // Without an open namespace there is nobody to say goodbye to, so the socket is cut at
            // once. The end counts as orderly: the game gets "close" and no failure is recorded.
            end(boost::system::error_code(), "closed while connecting", true);
            return;
        }
        // The disconnect frame joins the back of the queue, so events emitted earlier still go
        // out. Once the queue is empty, writeNext() sees closing_ and starts the WebSocket close.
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
        // finish() cancels what is pending, but a completion that was already queued still
        // arrives, possibly with success. Without this test a dead session would go on connecting.
        if (state_ == State::Done) return;
        if (ec) return fail("name lookup: " + ec.message());
        beast::get_lowest_layer(ws_).async_connect(
            results, [self = this->shared_from_this()](boost::system::error_code ec2, const tcp::endpoint&) {
                self->onConnect(ec2);
            });
    }

    void onConnect(boost::system::error_code ec) {
        if (state_ == State::Done) return;
        if (ec) return fail("connect: " + ec.message());
        // Small frames go out at once: with Nagle's rule a request written while the previous one
        // awaits its acknowledgement waits for the server's delayed acknowledgement (40 ms).
        boost::system::error_code noDelay;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), noDelay);
        // A compile-time branch, because next_layer() is a TLS stream only in the TLS kind; the
        // plain kind would not compile with these calls.
        if constexpr (Tls) {
            auto& stream = ws_.next_layer();
            // Server name indication is for names only; an address is verified against the IP entries.
            if (!isIpLiteral(address_.host) &&
                !SSL_set_tlsext_host_name(stream.native_handle(), address_.host.c_str()))
                return fail("cannot set the TLS server name");
            // Both settings are needed: verify_peer checks the certificate chain, and the callback
            // checks that the certificate was issued for this host. They must be in place before
            // the handshake starts.
            stream.set_verify_mode(ssl::verify_peer);
            stream.set_verify_callback(ssl::host_name_verification(address_.host));
            stream.async_handshake(
                ssl::stream_base::client,
                [self = this->shared_from_this()](boost::system::error_code ec2) { self->onTls(ec2); });
        } else {
            onTls(ec);
        }
    }

    // The plain kind comes through here too, called directly with a success code, so the WebSocket
    // options are set in one place and before the upgrade request is sent.
    void onTls(boost::system::error_code ec) {
        if (state_ == State::Done) return;
        if (ec) return fail("TLS handshake: " + ec.message());
        // No timer of the stream's own: it outlives a refused upgrade and would hold the connect
        // loop until it fires. Our deadline covers the whole attempt and finish() cancels it.
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = websocket::stream_base::none();
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        websocket::permessage_deflate deflate;
        deflate.client_enable = false;
        ws_.set_option(deflate);
        ws_.read_message_max(kReadCap);
        // The host of an IPv6 address is stored without brackets, and the Host header needs them
        // back: "::1" with port 443 becomes "[::1]:443".
        std::string host =
            address_.host.find(':') != std::string::npos ? "[" + address_.host + "]" : address_.host;
        ws_.async_handshake(
            host + ":" + address_.port, address_.target,
            [self = this->shared_from_this()](boost::system::error_code ec2) { self->onHandshake(ec2); });
    }

    void onHandshake(boost::system::error_code ec) {
        if (state_ == State::Done) return;
        if (ec) return fail("WebSocket handshake: " + ec.message());
        ws_.text(true);
        // Set before the first read, since onOpen() accepts the open packet only in this state.
        state_ = State::AwaitOpen;
        readNext();
    }

    void readNext() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](boost::system::error_code ec, size_t n) {
            self->onRead(ec, n);
        });
    }

    void onRead(boost::system::error_code ec, size_t bytes) {
        if (state_ == State::Done) return;
        if (ec) return end(ec, "read: " + ec.message(), isOrderlyEnd(ec));
        // The message is copied out and consumed before it is handled, so buffer_ is empty again
        // for the next read.
        std::string frame = beast::buffers_to_string(buffer_.data());
        buffer_.consume(bytes);
        if (!ws_.got_text()) {
            impl_.pushLog("binary frame dropped");
        } else if (open_.sid.size() && static_cast<int64_t>(frame.size()) > open_.maxPayload) {
            impl_.pushLog("packet of " + std::to_string(frame.size()) +
                          " bytes dropped: larger than maxPayload");
        } else {
            handleFrame(frame);
        }
        // Handling a frame may have ended the session, and then the read loop must stop with it.
        if (state_ != State::Done) readNext();
    }

    void handleFrame(const std::string& frame) {
        auto packet = sio::parseEio(frame);
        if (!packet) {
            impl_.pushLog("frame dropped: not an Engine.IO packet");
            return;
        }
        switch (packet->type) {
            case sio::EioType::Open:
                return onOpen(packet->payload);
            case sio::EioType::Ping:
                // Before the open packet pingWindow_ is still zero, and a deadline computed from
                // it would already have passed.
                if (state_ < State::AwaitNamespace) return;
                // Only the stored deadline moves; the running timer is left alone and onDeadline()
                // catches up with it.
                pingDeadline_ = Clock::now() + pingWindow_;
                return send(std::string(sio::kPongFrame), true);
            case sio::EioType::Close:
                return end(boost::system::error_code(), "server closed the session", true);
            case sio::EioType::Message:
                return onMessage(packet->payload);
            case sio::EioType::Pong:
            case sio::EioType::Upgrade:
            case sio::EioType::Noop:
                return;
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
        // The longest silence allowed between pings: an interval of 25000 ms and a timeout of
        // 20000 ms give 45 seconds.
        pingWindow_ = std::chrono::milliseconds(open_.pingIntervalMs + open_.pingTimeoutMs);
        pingDeadline_ = Clock::now() + pingWindow_;
        // Twice maxPayload, but at least 65536 bytes: 100000 gives 200000, and 1000 gives 65536.
        // The margin lets onRead() receive a somewhat oversized message and drop it, where a read
        // over this cap fails and ends the session.
        ws_.read_message_max(static_cast<size_t>(std::max<int64_t>(open_.maxPayload * 2, 1 << 16)));
        impl_.setSid(open_.sid);
        state_ = State::AwaitNamespace;
        // Queued directly, because send() refuses an ordinary frame until the session is Open.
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
                // A repeated acknowledgement is ignored, so "open" is reported once per session.
                if (state_ != State::AwaitNamespace) return;
                state_ = State::Open;
                impl_.sessionOpened();
                // Set before "open" is queued, so a handler of that event can already emit(),
                // which does nothing while the flag is false.
                impl_.connected.store(true, std::memory_order_release);
                impl_.pushEvent("open", packet->data ? *packet->data : Json::object());
                // Re-arming replaces the connect deadline: from here on the same timer watches for
                // missing pings.
                armDeadline(pingDeadline_);
                return;
            case sio::SioType::ConnectError: {
                std::string message =
                    packet->data && packet->data->is_object() && packet->data->contains("message")
                        ? compactText((*packet->data)["message"])
                        : std::string("refused");
                return fail("namespace refused: " + message);
            }
            case sio::SioType::Disconnect:
                return end(boost::system::error_code(), "server disconnected", true);
            case sio::SioType::Event: {
                if (state_ != State::Open) return;
                auto event = sio::eventOf(std::move(*packet));
                if (!event) {
                    impl_.pushLog("event dropped: data is not [name, argument]");
                    return;
                }
                // The client itself queues these three names to report the state of the link, so a
                // server event with such a name would pass for a real change.
                if (event->name == "open" || event->name == "error" || event->name == "close") {
                    impl_.pushLog("event dropped: \"" + event->name + "\" is the link's own name");
                    return;
                }
                impl_.pushEvent(std::move(event->name), std::move(event->argument));
                return;
            }
            default:
                return;
        }
    }

    void writeNext() {
        if (outbox_.empty() || state_ == State::Done) {
            // Reached with an empty queue after a requested close, when the disconnect frame and
            // everything before it have been written.
            if (closing_ && !writing_ && state_ != State::Done) closeWebSocket();
            return;
        }
        writing_ = true;
        // The write only refers to the bytes, so they need an owner until onWrite(). It cannot be
        // outbox_, which finish() may clear while the write is still pending.
        inFlight_ = std::move(outbox_.front());
        outbox_.pop_front();
        ws_.async_write(
            asio::buffer(inFlight_),
            [self = this->shared_from_this()](boost::system::error_code ec, size_t) { self->onWrite(ec); });
    }

    void onWrite(boost::system::error_code ec) {
        writing_ = false;
        if (state_ == State::Done) return;
        if (ec) return end(ec, "write: " + ec.message(), isOrderlyEnd(ec));
        writeNext();
    }

    void closeWebSocket() {
        // A pong queued during the close makes writeNext() come here again, and the close frame
        // must go out once only.
        if (closeSent_) return;
        closeSent_ = true;
        // The pending read may report the close first. Whichever handler comes first ends the
        // session, and the other finds it Done.
        ws_.async_close(websocket::close_code::normal,
                        [self = this->shared_from_this()](boost::system::error_code ec) {
                            self->end(boost::system::error_code(),
                                      ec && !isOrderlyEnd(ec) ? "close: " + ec.message() : "closed", true);
                        });
    }

    // Setting a new expiry cancels an earlier wait, whose handler then gets an error code and
    // returns.
    void armDeadline(Clock::time_point when) {
        deadline_.expires_at(when);
        deadline_.async_wait(
            [self = this->shared_from_this()](boost::system::error_code ec) { self->onDeadline(ec); });
    }

    void onDeadline(boost::system::error_code ec) {
        if (ec || state_ == State::Done) return;
        // The timer may fire before the current limit, because pings move only pingDeadline_. With
        // a 45 second window, open at 0 and a ping at 25, it fires at 45, finds the limit at 70
        // and waits again.
        Clock::time_point limit = state_ == State::Open ? pingDeadline_ : connectDeadline_;
        if (Clock::now() < limit) return armDeadline(limit);
        if (state_ == State::Open) return pingLost();
        fail("timed out");
    }

    // Counted as orderly, so the game gets "close" with this reason and no "error".
    void pingLost() { end(boost::system::error_code(), "no ping within pingInterval + pingTimeout", true); }

    // Before Open a failure goes to sessionFailed(), which reports one "error" per streak. On an
    // open session it is reported by end() as "error" followed by "close".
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
        // Read first, because finish() overwrites state_.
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

    // Must run once per session, which callers ensure by testing for Done: each call posts
    // sessionEnded(), and a second one would start a second retry loop. Done is set before
    // anything is cancelled, so handlers completing afterwards do nothing.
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
        impl_.sessionEnded();
    }

    // 16 MiB, the cap on a message until the open packet brings the server's own limit.
    static constexpr size_t kReadCap = 16u << 20;

    // Outlives the session: the client's destructor runs the io_context out of work before Impl is
    // destroyed.
    net::SocketIOClient::Impl& impl_;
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

}  // namespace net::detail
