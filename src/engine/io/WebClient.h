#pragma once
// Asynchronous web requests (io/HttpTransfer.h). The transfers move together on a worker thread
// of their own, so a request goes out and its answer comes in while the main thread is busy (the
// desktop opening its window, a long frame); poll() from the frame loop (step 2) hands finished
// ones over, and callbacks run on the main thread inside poll(). The worker starts with the first
// request and notifies onFinished when one ends, so an idle frame loop can wake for it.
// TLS certificates and host names are always verified. Every request has a timeout and a size cap;
// a body over the cap fails.
//
//   web.get(url, [](const WebResponse& r) { if (r.ok()) use(r.body); else log().warn(r.error); });
//   auto op = web.get(url);                         // or keep the operation and wait in a routine
//   co_await waitUntil([raw = op.get()] { return raw->done(); });
// (a plain pointer in the condition: g++ 12 releases a handle captured in an awaited temporary
// once too often, which AddressSanitizer shows as a use after free)

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct WebSettings {
    double timeoutSeconds = 30;
    double connectTimeoutSeconds = 10;
    std::uint64_t maxBytes = 64ull << 20;
    // An extra certificate authority file (PEM) trusted besides the system's, for tests.
    std::string extraCaFile;
    std::string userAgent = "cardgame/1.0";
};

struct WebResponse {
    long status = 0;             // HTTP status; 0 when no answer came
    std::string error;           // empty on success; otherwise why it failed
    std::string body;            // in-memory requests
    std::filesystem::path file;  // downloads: the file written
    std::vector<std::pair<std::string, std::string>> headers;
    // A transfer that completed with a 2xx status.
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

struct FormPart {
    std::string name;
    std::string value;        // a text field, or the file's bytes
    std::string fileName;     // non-empty: sent as a file
    std::string contentType;  // for files; "application/octet-stream" when empty
};

namespace detail {
struct WebAccess;
}

class WebOperation {
  public:
    bool done() const { return done_; }
    const WebResponse& response() const { return response_; }
    std::uint64_t id() const { return id_; }
    // Request bytes sent so far and in all (posts), for a progress indicator; 0 until known.
    std::uint64_t sentBytes() const { return sent_; }
    std::uint64_t sendTotal() const { return sendTotal_; }

  private:
    friend struct detail::WebAccess;
    bool done_ = false;
    WebResponse response_;
    std::uint64_t id_ = 0;
    std::uint64_t sent_ = 0;
    std::uint64_t sendTotal_ = 0;
};
using WebOp = std::shared_ptr<WebOperation>;
using WebCallback = std::function<void(const WebResponse&)>;

// Extra request headers ("If-None-Match: ...") and a size cap of its own for one GET.
struct WebGetOptions {
    std::vector<std::string> headers;
    std::uint64_t maxBytes = 0;  // 0: the client's cap
};

// What a request asked for, as an interceptor sees it.
struct WebRequestInfo {
    std::string method;  // "GET" or "POST"
    std::string url;
    std::vector<std::string> headers;  // extra request headers
    std::vector<FormPart> parts;  // multipart posts
    std::string body;             // plain posts
    std::filesystem::path file;   // downloads
};
// Answers a request without the network (tests); nothing lets it go out for real.
using WebInterceptor = std::function<std::optional<WebResponse>(const WebRequestInfo&)>;

class WebClient {
  public:
    explicit WebClient(WebSettings settings = {});
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    WebSettings& settings() { return settings_; }

    WebOp get(const std::string& url, WebCallback done = {});
    WebOp get(const std::string& url, const WebGetOptions& options, WebCallback done = {});
    // Streams the body into a file (through "<file>.part", renamed at the end); a failed
    // download leaves no file.
    WebOp download(const std::string& url, const std::filesystem::path& file, WebCallback done = {});
    WebOp postMultipart(const std::string& url, std::vector<FormPart> parts, WebCallback done = {});
    WebOp post(const std::string& url, std::string body, std::string contentType, WebCallback done = {});
    // Drops a request; its callback never runs.
    void cancel(const WebOp& op);
    // Answers matching requests at the next poll() instead of the network (a download writes the
    // answer's body to its file when the answer is ok()).
    void setInterceptor(WebInterceptor interceptor);

    // Called on the worker thread when a transfer has ended (the engine wakes its frame loop).
    void setOnFinished(std::function<void()> notify);

    // Frame step 2: finishes what has ended since the last poll and updates upload progress.
    // Never blocks.
    void poll();
    // Polls until nothing is in flight or the seconds have passed (tools and tests).
    void waitAll(double seconds);
    std::size_t inFlight() const;
    // True when a poll() now would finish something (an ended transfer or an intercepted answer).
    bool hasFinished() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    WebSettings settings_;
};

}  // namespace engine
