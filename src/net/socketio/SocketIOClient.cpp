// The transport is one io_context; every handler of a session runs on one strand, so the session
// needs no locks. It runs on a thread of its own, or (ownThread false) on the caller's thread
// inside update() and runUntil(). The main thread posts to the strand, reads the atomic
// connected flag and drains the event queue in update().
#include "net/socketio/SocketIOClient.h"

#include <boost/asio/post.hpp>

#include "engine/io/TlsContext.h"
#include "net/NetLog.h"
#include "net/socketio/Packets.h"
#include "net/socketio/SocketIOShared.h"

namespace net {

using detail::Address;
using detail::seconds;

namespace {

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

}  // namespace

void SocketIOClient::Impl::startSession(const std::string& target, uint64_t sessionEpoch) {
    auto address = parseAddress(target);
    if (!address) {
        sessionFailed("not a ws:// or wss:// address with a host: " + target, sessionEpoch);
        return waitAndRetry();
    }
    if (address->tls) {
        std::string error;
        ssl::context* context = engine::clientTlsContext(options.caFile, error);
        if (!context) {
            sessionFailed(error, sessionEpoch);
            return waitAndRetry();
        }
        current = detail::makeTlsSession(*this, *address, *context);
    } else {
        current = detail::makePlainSession(*this, *address);
    }
    current->epoch = sessionEpoch;
    current->start();
}

void SocketIOClient::Impl::attempt() {
    std::string target;
    uint64_t sessionEpoch = 0;
    {
        std::lock_guard lock(mutex);
        if (!wanted || stopping) {
            attempting = false;
            return;
        }
        target = url;
        sessionEpoch = epoch;
    }
    startSession(target, sessionEpoch);
}

// Posted: the session calls it from inside its own handlers, which `current` may be keeping alive.
void SocketIOClient::Impl::sessionEnded() {
    asio::post(strand, [this] {
        current.reset();
        waitAndRetry();
    });
}

void SocketIOClient::Impl::waitAndRetry() {
    {
        std::lock_guard lock(mutex);
        if (!wanted || stopping) {
            attempting = false;
            return;
        }
    }
    retry.expires_after(seconds(options.reconnectDelay));
    retry.async_wait([this](boost::system::error_code) { attempt(); });
}

SocketIOClient::SocketIOClient(SocketIOOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

SocketIOClient::~SocketIOClient() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->wanted = false;
    }
    Impl* impl = impl_.get();
    asio::post(impl->strand, [impl] {
        impl->retry.cancel();
        if (impl->current) impl->current->closeGracefully();
    });
    // The orderly close runs to its end (closeGrace at most), then run() runs out of work.
    impl->keepAlive.reset();
    if (impl->thread.joinable()) {
        impl->thread.join();
    } else {
        impl->ioc.restart();
        impl->ioc.run();
    }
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
    if (impl_->attempting) return;
    impl_->attempting = true;
    Impl* impl = impl_.get();
    asio::post(impl->strand, [impl] { impl->attempt(); });
    if (impl->options.ownThread && !impl->thread.joinable())
        impl->thread = std::thread([impl] { impl->ioc.run(); });
}

bool SocketIOClient::isConnected() const {
    return impl_->connected.load(std::memory_order_acquire);
}

void SocketIOClient::on(const std::string& event, Handler handler) {
    impl_->handlers[event] = std::make_shared<const Handler>(std::move(handler));
}

void SocketIOClient::emit(const std::string& event, const Json& argument) {
    if (!isConnected()) return;
    Impl* impl = impl_.get();
    std::string frame = sio::encodeEvent(event, argument);
    // Run by the caller, the transport is this thread's: the write starts now, not after the frame.
    if (!impl->options.ownThread) {
        if (impl->current) impl->current->send(std::move(frame), false);
        return;
    }
    asio::post(impl->strand, [impl, frame = std::move(frame)]() mutable {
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
    Impl* impl = impl_.get();
    asio::post(impl->strand, [impl, epoch] {
        // The wait between two attempts ends now: the loop stops, or, connected again since,
        // tries at once.
        impl->retry.cancel();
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

void SocketIOClient::setWake(std::function<void()> wake) {
    impl_->onQueued = std::move(wake);
}

void SocketIOClient::runUntil(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& done) {
    if (impl_->options.ownThread) return;
    for (;;) {
        // An interrupt() before this restart is seen by done(), one after it ends the wait below.
        impl_->ioc.restart();
        if (done() || std::chrono::steady_clock::now() >= deadline) return;
        impl_->ioc.run_one_until(deadline);
    }
}

void SocketIOClient::interrupt() {
    if (!impl_->options.ownThread) impl_->ioc.stop();
}

void SocketIOClient::update() {
    if (!impl_->options.ownThread) {
        impl_->ioc.restart();
        impl_->ioc.poll();
    }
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
        if (it == impl_->handlers.end() || !*it->second) continue;
        std::shared_ptr<const Handler> handler = it->second;  // a handler may replace itself
        (*handler)(item.payload);
    }
}

}  // namespace net
