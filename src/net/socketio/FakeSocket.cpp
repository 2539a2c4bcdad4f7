/*
 * Imitates a socket client in memory: the test controls change the link state and queue events,
 * and update() hands the queue to the registered handlers. Each queued event also calls the wake
 * function if one is set.
 */
#include "net/socketio/FakeSocket.h"

namespace net {

void FakeSocket::setUp(const std::string& url) {
    url_ = url;
}

void FakeSocket::connect() {
    ++connectCalls_;
    wanted_ = true;
    if (autoAccept_ && !connected_) serverAccepts();
}

void FakeSocket::on(const std::string& event, Handler handler) {
    // Checked before the assignment below creates the entry, so a replaced handler keeps its first
    // place in the order and is listed once.
    if (!handlers_.count(event)) order_.push_back(event);
    handlers_[event] = std::move(handler);
}

void FakeSocket::emit(const std::string& event, const Json& argument) {
    // An emit while the link is down is dropped and does not show up in emitted().
    if (!connected_) return;
    emitted_.push_back({event, argument});
}

void FakeSocket::close() {
    ++closeCalls_;
    wanted_ = false;
    // The call is counted even when the link is down, but only an open link records a disconnect
    // and queues "close".
    if (connected_) {
        disconnectSent_ = true;
        connected_ = false;
        queue_.emplace_back("close", Json::object());
        if (wake_) wake_();
    }
}

void FakeSocket::update() {
    // Handlers may push more events; those wait for the next frame, as with the real client.
    std::deque<std::pair<std::string, Json>> batch;
    batch.swap(queue_);
    for (auto& [event, payload] : batch) {
        // An event without a handler is discarded, not kept for a later registration.
        auto it = handlers_.find(event);
        if (it != handlers_.end() && it->second) it->second(payload);
    }
}

void FakeSocket::serverAccepts(const std::string& sid) {
    connected_ = true;
    sid_ = sid;
    queue_.emplace_back("open", Json::object());
    if (wake_) wake_();
}

void FakeSocket::serverDrops(bool asError) {
    connected_ = false;
    sid_.clear();
    queue_.emplace_back(asError ? "error" : "close", Json::object());
    if (wake_) wake_();
}

void FakeSocket::push(const std::string& event, Json payload) {
    queue_.emplace_back(event, std::move(payload));
    if (wake_) wake_();
}

std::vector<FakeSocket::Emitted> FakeSocket::emittedNamed(const std::string& event) const {
    std::vector<Emitted> out;
    for (const auto& e : emitted_)
        if (e.event == event) out.push_back(e);
    return out;
}

}  // namespace net
