/*
 * Carries out an HTTP or HTTPS request as a coroutine on an io_context and ends with one Result.
 * start() spawns run(), which resolves, connects and, for https, does the TLS handshake; speak()
 * then sends the request and passes the answer to the handlers. A redirect repeats this on a new
 * connection. The watchdog and stop() end a hop alike: they set a flag and call close(), so the
 * pending operation fails and failed() reports the real cause. This state belongs to the thread
 * running the io_context. fetch() is the blocking form, with an io_context of its own.
 */
#include "engine/io/HttpTransfer.h"

// Boost 1.74's awaitable.hpp uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include "engine/io/TlsContext.h"

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
namespace bhttp = boost::beast::http;
using asio::use_awaitable;
using boost::system::error_code;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace engine::http {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return std::string(s);
}

Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Strips the padding zeros of std::to_string and then a bare point: 2.5 goes from "2.500000" to
// "2.5", and 30 from "30.000000" through "30." to "30".
std::string secondsText(double s) {
    std::string t = std::to_string(s);
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
    return t;
}

bool isIpLiteral(const std::string& host) {
    error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// The form used in the Host header and in error texts. parseUrl() stores an IPv6 host without
// brackets, so they are put back here: host "::1" with port "8080" gives "[::1]:8080", while a
// port that is the scheme's default is left out.
std::string authority(const Url& url) {
    std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
    const bool defaultPort = url.port == (url.tls ? "443" : "80");
    return defaultPort ? host : host + ":" + url.port;
}

// Closing makes the operations pending on the socket complete with an error, which is what wakes
// the coroutine waiting on them.
void closeSocket(tcp::socket& socket) {
    error_code ignored;
    socket.close(ignored);
}

// One exchange's answer from one address (a redirect ends one hop).
struct Hop {
    long status = 0;
    // Stays empty unless the answer is a redirect; run() goes by this to decide whether another
    // hop follows.
    std::string location;
};

}  // namespace

class Exchange {
  public:
    Exchange(asio::io_context& io, Request request, Handlers handlers)
        : io(io), watchdog(io), request(std::move(request)), handlers(std::move(handlers)) {}

    asio::io_context& io;
    asio::steady_timer watchdog;
    Request request;
    Handlers handlers;
    // The io thread's: what stop() and the watchdog call to end the hop in flight.
    std::function<void()> close;
    // This flag and timedOut are set before close() is called, so the coroutine finds them when
    // its operation fails.
    bool aborted = false;
    bool timedOut = false;
    Clock::time_point deadline = Clock::time_point::max();
    // Body bytes of the final answer only, since a redirect's body is never read.
    std::uint64_t received = 0;

    std::string timeoutText;

    // Ends the hop in flight after `limit` seconds (none when 0), or at the whole exchange's
    // deadline if that comes first; `what` names the limit in the error.
    void arm(double limit, const char* what) {
        // With a limit of 10 s but 4 s left before the deadline, own is false: the timer fires
        // after 4 s and the error quotes the whole exchange's timeout. Setting a new expiry also
        // cancels the previous wait, whose handler then gets an error and returns without marking
        // a timeout.
        const Clock::time_point at = limit > 0 ? Clock::now() + seconds(limit) : Clock::time_point::max();
        const bool own = at < deadline;
        watchdog.expires_at(own ? at : deadline);
        watchdog.async_wait([this, own, what, limit](error_code ec) {
            if (ec) return;
            timedOut = true;
            timeoutText = own ? std::string("timed out: ") + what + " for " + secondsText(limit) + " s"
                              : "timed out after " + secondsText(request.timeoutSeconds) + " s";
            if (close) close();
        });
    }

    // Points close() at what a step of the hop waits on, and forgets it when the step's scope ends.
    struct Closer {
        // The destructor clears close rather than restoring an earlier value, so two Closers must
        // not overlap. Declare one after the object its function refers to: it is then destroyed
        // first, and close never points at a dead socket or resolver.
        Exchange& x;
        Closer(Exchange& x, std::function<void()> f) : x(x) { x.close = std::move(f); }
        ~Closer() { x.close = nullptr; }
    };

    // The caller's failure and text hold only when the hop was not ended on purpose. Closing a
    // socket surfaces as an ordinary network error, so an abort, and after it a timeout, takes
    // precedence over what the caller saw.
    Result failed(Result::Failure failure, std::string error) const {
        Result r;
        r.failure = failure;
        r.error = std::move(error);
        if (aborted) {
            r.failure = Result::Failure::Aborted;
            r.error = "aborted";
        } else if (timedOut) {
            r.failure = Result::Failure::TimedOut;
            r.error = timeoutText;
        }
        return r;
    }

    asio::awaitable<Result> run();
    // Connects `socket`; the failure, or nothing.
    asio::awaitable<std::optional<Result>> connect(tcp::socket& socket, const tcp::resolver::results_type& endpoints,
                                                   const Url& url);
    template <class Stream>
    asio::awaitable<Result> speak(Stream& stream, const Url& url, const std::string& method, Hop& hop);
};

asio::awaitable<std::optional<Result>> Exchange::connect(tcp::socket& socket, const tcp::resolver::results_type& endpoints,
                                                         const Url& url) {
    error_code ec;
    co_await asio::async_connect(socket, endpoints, asio::redirect_error(use_awaitable, ec));
    // The flags are tested besides ec because an abort or timeout can arrive when the connect has
    // already succeeded but the coroutine has not yet resumed.
    if (aborted || timedOut || ec)
        co_return failed(Result::Failure::Connect, "cannot connect to " + authority(url) + ": " + ec.message());
    // A request's header and body are two writes: the body must not wait for the header's
    // acknowledgement (libcurl sets the same).
    socket.set_option(tcp::no_delay(true), ec);
    co_return std::nullopt;
}

// Sends one request on a connected stream, plain or TLS, and reads its answer. For a redirect it
// fills hop.location and returns early, leaving the body unread and the answered and body handlers
// uncalled.
template <class Stream>
asio::awaitable<Result> Exchange::speak(Stream& stream, const Url& url, const std::string& method, Hop& hop) {
    error_code ec;
    const Request& r = request;
    const bool post = method == "POST";
    bhttp::request<bhttp::empty_body> head{post ? bhttp::verb::post : bhttp::verb::get, url.target, 11};
    head.set(bhttp::field::host, authority(url));
    head.set(bhttp::field::user_agent, r.userAgent);
    head.set(bhttp::field::accept, "*/*");
    // set() replaces a field of the same name, so a caller's line overrides the defaults above,
    // and of two lines with one name the last wins. Lines without a colon or without a name are
    // skipped.
    for (const std::string& line : r.headers) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        const std::string name = trim(std::string_view(line).substr(0, colon));
        // A body that a redirect turned into a GET takes its description with it.
        if (!post && lower(name) == "content-type") continue;
        head.set(name, trim(std::string_view(line).substr(colon + 1)));
    }
    // Set after the caller's lines so that the real body size replaces any length given there; an
    // empty POST still announces 0.
    if (post) head.content_length(r.body.size());

    // Replaces the connect limit, which would otherwise go on running and cut off a long upload.
    // Sending has no limit of its own, only the exchange's deadline.
    arm(0, "sending");
    bhttp::request_serializer<bhttp::empty_body> serializer{head};
    co_await bhttp::async_write_header(stream, serializer, asio::redirect_error(use_awaitable, ec));
    if (ec) co_return failed(Result::Failure::Connect, "cannot send the request: " + ec.message());
    if (post) {
        const std::uint64_t total = r.body.size();
        if (handlers.sending) handlers.sending(0, total);
        constexpr std::size_t kPiece = 64 * 1024;
        // Writing in pieces allows progress reports: a body of 150000 bytes goes out as 65536,
        // 65536 and 18928, reported as 0, 65536, 131072 and 150000.
        for (std::size_t at = 0; at < r.body.size(); at += kPiece) {
            const std::size_t n = std::min(kPiece, r.body.size() - at);
            co_await asio::async_write(stream, asio::buffer(r.body.data() + at, n), asio::redirect_error(use_awaitable, ec));
            if (ec) co_return failed(Result::Failure::Connect, "cannot send the request: " + ec.message());
            if (handlers.sending) handlers.sending(at + n, total);
        }
    }

    // May hold body bytes that arrived together with the header, so the same buffer must serve
    // every read of this answer.
    boost::beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::buffer_body> parser;
    parser.header_limit(64 * 1024);
    // Lifts Beast's own default limit, leaving maxBytes as the one that decides.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    arm(r.silenceSeconds, "no answer");
    co_await bhttp::async_read_header(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
    if (ec) co_return failed(Result::Failure::Protocol, "no answer from " + url.host + ": " + ec.message());

    auto& answer = parser.get();
    hop.status = static_cast<long>(answer.result_int());
    // A redirect status without a Location header counts as an ordinary answer and is delivered to
    // the handlers.
    const bool redirect = (hop.status == 301 || hop.status == 302 || hop.status == 303 || hop.status == 307 ||
                           hop.status == 308) &&
                          answer.find(bhttp::field::location) != answer.end();
    if (redirect) {
        hop.location = std::string(answer[bhttp::field::location]);
        co_return Result{};
    }
    // An announced length over the limit fails before any handler hears of the answer. Answers
    // without a length are caught by the running count below; a maxBytes of 0 means no limit.
    if (r.maxBytes && parser.content_length() && *parser.content_length() > r.maxBytes)
        co_return failed(Result::Failure::TooLarge, "response larger than " + std::to_string(r.maxBytes) + " bytes");
    if (handlers.answered) {
        std::vector<std::pair<std::string, std::string>> headers;
        for (const auto& field : answer) headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        handlers.answered(hop.status, headers);
    }

    char piece[16 * 1024];
    while (!parser.is_done()) {
        // The parser advances data and lowers size as it stores bytes, so both are reset for each
        // read. If 1000 bytes arrive, size falls from 16384 to 15384 and n is 1000.
        answer.body().data = piece;
        answer.body().size = sizeof piece;
        // Armed afresh for every read, so the limit applies to a silence and not to the length of
        // the whole answer.
        arm(r.silenceSeconds, "nothing arrived");
        // read_some, not read: a stream's event must be passed on when it comes, not when the
        // piece is full.
        co_await bhttp::async_read_some(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
        // need_buffer only says that the piece is full; the next round offers an empty one.
        if (ec == bhttp::error::need_buffer) ec = {};
        if (ec) co_return failed(Result::Failure::Protocol, "answer from " + url.host + " cut short: " + ec.message());
        const std::size_t n = sizeof piece - answer.body().size;
        received += n;
        if (r.maxBytes && received > r.maxBytes)
            co_return failed(Result::Failure::TooLarge, "response larger than " + std::to_string(r.maxBytes) + " bytes");
        // n can be 0 when a read brought only framing, and the handler is not called then. The
        // size check comes first, so the piece that crosses the limit is not handed on.
        if (n && handlers.body && !handlers.body(std::string_view(piece, n)))
            co_return failed(Result::Failure::Unwritable, "cannot write the answer");
    }
    Result done;
    done.status = hop.status;
    co_return done;
}

asio::awaitable<Result> Exchange::run() {
    // Set once, before the loop, so all redirects together share this time.
    if (request.timeoutSeconds > 0) deadline = Clock::now() + seconds(request.timeoutSeconds);
    std::string address = request.url;
    std::string method = request.method;
    // With maxRedirects of 5, up to six requests are made, and a redirect in the sixth answer is
    // the failure; with 0 the first redirect already fails.
    for (int hops = 0;; ++hops) {
        Url url;
        // Redirect targets pass through here too, so a Location with another scheme ends the
        // exchange as Refused.
        if (!parseUrl(address, url))
            co_return failed(Result::Failure::Refused, "not an http:// or https:// address: " + address);
        ssl::context* tls = nullptr;
        if (url.tls) {
            std::string error;
            tls = clientTlsContext(request.extraCaFile, error);
            if (!tls) co_return failed(Result::Failure::Connect, error);
        }

        error_code ec;
        // One limit covers the lookup, the connect and the TLS handshake together, as the timer is
        // not armed again until speak().
        arm(request.connectTimeoutSeconds, "connecting");
        tcp::resolver::results_type endpoints;
        {
            tcp::resolver resolver(io);
            Closer closer(*this, [&] { resolver.cancel(); });
            endpoints = co_await resolver.async_resolve(url.host, url.port, asio::redirect_error(use_awaitable, ec));
        }
        if (aborted || timedOut || ec)
            co_return failed(Result::Failure::Connect, "cannot find " + url.host + ": " + ec.message());

        Hop hop;
        Result result;
        if (url.tls) {
            ssl::stream<tcp::socket> stream(io, *tls);
            Closer closer(*this, [&] { closeSocket(stream.next_layer()); });
            if (auto failure = co_await connect(stream.next_layer(), endpoints, url)) co_return *failure;
            // The server name extension carries host names only, so it is left out for an IP
            // address. It must be set before the handshake, since a server with several names
            // picks its certificate by it.
            if (!isIpLiteral(url.host)) SSL_set_tlsext_host_name(stream.native_handle(), url.host.c_str());
            stream.set_verify_mode(ssl::verify_peer);
            // The certificate must match the host of this hop, so a redirect to another host is
            // checked against that host's name.
            stream.set_verify_callback(ssl::host_name_verification(url.host));
            co_await stream.async_handshake(ssl::stream_base::client, asio::redirect_error(use_awaitable, ec));
            if (aborted || timedOut || ec)
                co_return failed(Result::Failure::Connect, "TLS with " + authority(url) + ": " + ec.message());
            result = co_await speak(stream, url, method, hop);
        } else {
            tcp::socket stream(io);
            Closer closer(*this, [&] { closeSocket(stream); });
            if (auto failure = co_await connect(stream, endpoints, url)) co_return *failure;
            result = co_await speak(stream, url, method, hop);
        }
        if (!result.completed() || hop.location.empty()) co_return result;
        if (hops >= request.maxRedirects) {
            result.failure = Result::Failure::Protocol;
            result.error = "more than " + std::to_string(request.maxRedirects) + " redirects";
            result.status = hop.status;
            co_return result;
        }
        // As browsers do: after 301, 302 and 303 a POST becomes a GET without its body.
        if (hop.status != 307 && hop.status != 308) method = "GET";
        address = resolveLocation(url, hop.location);
    }
}

bool parseUrl(std::string_view url, Url& out) {
    const auto sep = url.find("://");
    if (sep == std::string_view::npos) return false;
    const std::string scheme = lower(url.substr(0, sep));
    if (scheme != "http" && scheme != "https") return false;
    out = Url{};
    out.tls = scheme == "https";
    std::string_view rest = url.substr(sep + 3);
    const auto end = rest.find_first_of("/?#");
    std::string_view auth = rest.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    if (auth.find('@') != std::string_view::npos) return false;  // no user names in addresses
    std::string_view port;
    if (!auth.empty() && auth.front() == '[') {
        const auto close = auth.find(']');
        if (close == std::string_view::npos) return false;
        out.host = std::string(auth.substr(1, close - 1));
        std::string_view after = auth.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            port = after.substr(1);
        }
    } else {
        const auto colon = auth.rfind(':');
        out.host = std::string(auth.substr(0, colon));
        if (colon != std::string_view::npos) port = auth.substr(colon + 1);
    }
    if (out.host.empty()) return false;
    if (port.empty()) {
        out.port = out.tls ? "443" : "80";
    } else {
        // At most five digits keeps std::stoi within an int; the range check then refuses values
        // such as 0 and 65536.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return false;
        const int n = std::stoi(std::string(port));
        if (n < 1 || n > 65535) return false;
        out.port = std::string(port);
    }
    tail = tail.substr(0, tail.find('#'));
    out.target = tail.empty() ? "/" : tail.front() == '?' ? "/" + std::string(tail) : std::string(tail);
    return true;
}

std::string resolveLocation(const Url& base, std::string_view location) {
    const std::string scheme = base.tls ? "https" : "http";
    if (location.find("://") != std::string_view::npos) return std::string(location);
    if (location.rfind("//", 0) == 0) return scheme + ":" + std::string(location);
    const std::string origin = scheme + "://" + authority(base);
    if (!location.empty() && location.front() == '/') return origin + std::string(location);
    std::string dir = base.target.substr(0, base.target.find('?'));
    dir.erase(dir.rfind('/') + 1);
    return origin + dir + std::string(location);
}

// The completion handler holds the exchange, so the caller may drop the returned pointer, which is
// needed only for stop(). The io_context must outlive the exchange.
std::shared_ptr<Exchange> start(asio::io_context& io, Request request, Handlers handlers,
                                std::function<void(Result)> done) {
    auto exchange = std::make_shared<Exchange>(io, std::move(request), std::move(handlers));
    asio::co_spawn(io, [exchange]() { return exchange->run(); },
                   [exchange, done = std::move(done)](std::exception_ptr failure, Result result) {
                       // A wait still pending would keep io.run() from returning after the
                       // exchange has ended.
                       exchange->watchdog.cancel();
                       exchange->close = nullptr;
                       // An exception derived from std::exception, for instance one thrown by a
                       // handler, becomes a failed Result, so done is still called.
                       if (failure) {
                           try {
                               std::rethrow_exception(failure);
                           } catch (const std::exception& e) {
                               result = exchange->failed(Result::Failure::Protocol, e.what());
                           }
                       }
                       if (done) done(std::move(result));
                   });
    return exchange;
}

// May be called from another thread, because the work is posted to the io_context. It does not
// wait: done still runs later. If no step can be closed at that moment, the flag is found at the
// next check.
void stop(const std::shared_ptr<Exchange>& exchange) {
    if (!exchange) return;
    asio::post(exchange->io, [exchange] {
        exchange->aborted = true;
        if (exchange->close) exchange->close();
    });
}

// Runs everything, handlers included, on the calling thread. The lambdas may hold references to
// locals because io.run() returns only when the exchange and the poll timer have no work left. An
// abort is noticed within about 100 ms.
Result fetch(const Request& request, const Handlers& handlers, const AbortFlag* abort) {
    asio::io_context io;
    Result out;
    bool ended = false;
    asio::steady_timer poll(io);
    auto exchange = start(io, request, handlers, [&](Result r) {
        out = std::move(r);
        ended = true;
        poll.cancel();
    });
    // The check must stop once the exchange has ended: a wait that had already expired when
    // cancel() came still runs, and would arm the next one for ever.
    std::function<void()> watch = [&] {
        if (ended) return;
        // Polling ends here, and the exchange then finishes by itself with an Aborted result.
        if (abort->load()) return stop(exchange);
        poll.expires_after(std::chrono::milliseconds(100));
        poll.async_wait([&](error_code ec) {
            if (!ec) watch();
        });
    };
    if (abort) watch();
    io.run();
    return out;
}

}  // namespace engine::http
