#pragma once
// One HTTP/1.1 exchange (http:// or https://) on Boost.Beast over the socket's own TLS (OpenSSL):
// the web client runs many of them on its worker as coroutines, and the few blocking callers (the
// fallback configuration request, the push stream, the call's signalling) run one with fetch().
//
// Decisions:
// - Our own client rather than libcurl: libcurl brings a dozen libraries (a second TLS stack,
//   Kerberos, LDAP, SSH, RTMP) that a phone-sized process pays for in resident memory, and the
//   game only speaks HTTP/1.1 GET and POST to its own servers.
// - Certificates and host names are always verified, through the one TLS set-up the socket uses
//   (io/TlsContext.h). Only http and https, also after a redirect.
// - Every limit is the request's: a total timeout, a connect timeout, a silence timeout for
//   streams, a size cap that is checked against Content-Length before the body is read.
// - Transfer-Encoding: chunked is read; bodies are passed on as they arrive (downloads, streams).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace engine::http {

struct Request {
    std::string method = "GET";        // "GET" or "POST"
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // sent with POST, with Content-Length
    std::string userAgent = "cardgame/1.0";
    double timeoutSeconds = 30;        // the whole exchange; 0: none (a stream)
    double connectTimeoutSeconds = 10;
    double silenceSeconds = 0;         // > 0: fails when nothing arrives for this long
    std::uint64_t maxBytes = 64ull << 20;  // 0: no cap
    int maxRedirects = 5;
    std::string extraCaFile;           // an authority trusted besides the system's (PEM)
};

// Called on the thread that runs the transfer. Headers and body are the final answer's (not a
// redirect's). A body handler that returns false ends the transfer ("cannot write").
struct Handlers {
    std::function<void(long status, const std::vector<std::pair<std::string, std::string>>& headers)> answered;
    std::function<bool(std::string_view bytes)> body;
    std::function<void(std::uint64_t sent, std::uint64_t total)> sending;
};

struct Result {
    enum class Failure { None, Connect, TimedOut, TooLarge, Unwritable, Aborted, Refused, Protocol };
    long status = 0;  // the final answer's HTTP status; 0 when none came
    Failure failure = Failure::None;
    std::string error;  // empty when the exchange completed (whatever its status)
    bool completed() const { return failure == Failure::None; }
};

// Ends a transfer from another thread: the transfer notices within a tenth of a second.
using AbortFlag = std::atomic<bool>;

// Runs the exchange on the calling thread until it ends or `abort` is set.
Result fetch(const Request& request, const Handlers& handlers, const AbortFlag* abort = nullptr);

// An exchange started on `io`, whose thread runs the handlers and then `done`, once. stop() may be
// called from any thread: the exchange ends as Failure::Aborted.
class Exchange;
std::shared_ptr<Exchange> start(boost::asio::io_context& io, Request request, Handlers handlers,
                                std::function<void(Result)> done);
void stop(const std::shared_ptr<Exchange>& exchange);

// Splits "http://host:port/path?query" (for tests and for resolving redirects).
struct Url {
    bool tls = false;
    std::string host;  // without brackets for IPv6
    std::string port;
    std::string target;  // path and query, at least "/"
};
bool parseUrl(std::string_view url, Url& out);
// Where a Location header points, from the address that answered with it.
std::string resolveLocation(const Url& base, std::string_view location);

}  // namespace engine::http
