/*
 * Serves one HTTP request for a browser redirect and passes its query to another thread. The
 * constructor binds the port, queues the first accept and starts a thread that runs the
 * io_context; handlers there read a request head, answer it and queue the next accept. The query
 * crosses threads under the mutex. close() joins that thread before Impl, which the handlers point
 * to, can go.
 */
#include "core/LoopbackListener.h"

#include <utility>  // before Asio, whose coroutine header needs std::exchange

#include <boost/asio.hpp>
#include <istream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kMaxRequestBytes = 8192;

std::string response(int status, const std::string& html) {
    const char* reason = status == 200 ? "OK" : "Not Found";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
           "Content-Length: " +
           std::to_string(html.size()) + "\r\n\r\n" + html;
}

}  // namespace

struct LoopbackListener::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::thread thread;
    std::mutex mutex;
    std::string path;
    std::optional<std::string> query;
    bool answered = false;  // transport thread only
    int port = 0;

    void accept() {
        acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
            if (ec) return;  // closed
            auto s = std::make_shared<tcp::socket>(std::move(socket));
            // The limit makes async_read_until fail when 8192 bytes arrive without the blank line
            // that ends the head; that connection is dropped unanswered.
            auto buffer = std::make_shared<asio::streambuf>(kMaxRequestBytes);
            asio::async_read_until(*s, *buffer, "\r\n\r\n",
                                   [this, s, buffer](boost::system::error_code e, std::size_t) {
                                       if (!e) answer(s, *buffer);
                                   });
            // Queued again for each connection, so a request for another path does not use up the
            // listener.
            accept();
        });
    }

    void answer(const std::shared_ptr<tcp::socket>& s, asio::streambuf& buffer) {
        std::istream in(&buffer);
        std::string method, target;
        in >> method >> target;
        const auto mark = target.find('?');
        const std::string requestPath = target.substr(0, mark);
        bool ours = !answered && method == "GET" && requestPath == path;
        auto text = std::make_shared<std::string>(
            ours ? response(200,
                            "<!doctype html><html><head><meta charset=\"utf-8\"><title>Signed in</title></head>"
                            "<body><p>You can close this window and return to the game.</p></body></html>")
                 : response(404, "<!doctype html><p>Not found</p>"));
        if (ours) {
            answered = true;
            std::lock_guard lock(mutex);
            // A request without a question mark stores an empty string, which takeQuery() still
            // reports as an answer.
            query = mark == std::string::npos ? std::string() : target.substr(mark + 1);
        }
        asio::async_write(*s, asio::buffer(*text), [this, s, text, ours](boost::system::error_code, std::size_t) {
            boost::system::error_code ignored;
            s->shutdown(tcp::socket::shutdown_both, ignored);
            s->close(ignored);
            // The pending accept then fails and queues no successor, so run() ends by itself once
            // no connection is left.
            if (ours) acceptor.close(ignored);  // one answer, then nothing more is accepted
        });
    }
};

LoopbackListener::LoopbackListener(std::string path) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
    boost::system::error_code ec;
    const tcp::endpoint at(asio::ip::make_address_v4("127.0.0.1"), 0);
    impl_->acceptor.open(at.protocol(), ec);
    if (!ec) impl_->acceptor.bind(at, ec);
    if (!ec) impl_->acceptor.listen(4, ec);
    if (ec) throw std::runtime_error("loopback listener: " + ec.message());
    impl_->port = impl_->acceptor.local_endpoint().port();
    impl_->accept();
    // The accept must be queued first: run() returns at once when the io_context has no work.
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

LoopbackListener::~LoopbackListener() {
    close();
}

int LoopbackListener::port() const {
    return impl_->port;
}

std::optional<std::string> LoopbackListener::takeQuery() {
    std::lock_guard lock(impl_->mutex);
    std::optional<std::string> q = std::move(impl_->query);
    // Moving from an optional leaves it engaged, so only the reset makes later calls give nothing.
    impl_->query.reset();
    return q;
}

void LoopbackListener::close() {
    // A joined thread is no longer joinable, so a second call, such as the destructor's, returns
    // here.
    if (!impl_->thread.joinable()) return;
    impl_->io.stop();
    impl_->thread.join();
    boost::system::error_code ignored;
    // Closed after the join, because the handlers use the acceptor too.
    impl_->acceptor.close(ignored);
}
