#include "engine/io/WebClient.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

#include "engine/io/Files.h"
#include "engine/io/HttpTransfer.h"
#include "engine/io/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace detail {
struct WebAccess {
    static WebResponse& response(WebOperation& op) { return op.response_; }
    static void finish(WebOperation& op) { op.done_ = true; }
    static void setId(WebOperation& op, std::uint64_t id) { op.id_ = id; }
    static void setProgress(WebOperation& op, std::uint64_t sent, std::uint64_t total) {
        op.sent_ = sent;
        op.sendTotal_ = total;
    }
};
}  // namespace detail

using detail::WebAccess;

namespace {
// One request. The worker thread owns everything but `op` and `done` from the moment the transfer
// is handed to it until it comes back through the finished list; the main thread reads the
// progress counters at any time.
struct Transfer {
    WebOp op;          // main thread only
    WebCallback done;  // main thread only
    WebResponse response;
    http::Request request;
    std::shared_ptr<http::Exchange> exchange;  // the worker's
    std::FILE* file = nullptr;
    fs::path finalPath, partPath;
    bool cancelled = false;  // under the client's mutex
    std::atomic<std::uint64_t> sent{0}, sendTotal{0};

    // A download still open here never finished (the client went first): its part file goes.
    ~Transfer() { discardPart(); }
    // A download that will not be kept: its part file goes.
    void discardPart() {
        if (!file) return;
        std::fclose(file);
        file = nullptr;
        std::error_code ec;
        fs::remove(partPath, ec);
    }
};
using TransferPtr = std::shared_ptr<Transfer>;

// The boundary between the parts of a form: random, so that no file's bytes can contain it by
// chance.
std::string formBoundary() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    std::string b = "------------------------";
    for (int i = 0; i < 24; ++i) b += hex[random() & 15];
    return b;
}

// A name in a part's header: quotes and line breaks escaped as browsers do.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += "%22";
        else if (c == '\r') out += "%0D";
        else if (c == '\n') out += "%0A";
        else out += c;
    }
    return out + '"';
}

std::string multipartBody(const std::vector<FormPart>& parts, const std::string& boundary) {
    std::string body;
    for (const FormPart& p : parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(p.name);
        if (!p.fileName.empty())
            body += "; filename=" + quoted(p.fileName) +
                    "\r\nContent-Type: " + (p.contentType.empty() ? "application/octet-stream" : p.contentType);
        body += "\r\n\r\n" + p.value + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}
}  // namespace

struct WebClient::Impl {
    // Main thread.
    std::uint64_t lastId = 0;
    WebInterceptor interceptor;
    struct Canned {
        WebOp op;
        WebCallback done;
        WebResponse response;
        fs::path file;
    };
    std::vector<Canned> canned;
    std::vector<TransferPtr> live;  // handed to the worker and not yet finished by poll()

    // Shared with the worker.
    mutable std::mutex mutex;
    std::condition_variable finishedCv;
    std::vector<TransferPtr> finished;
    std::function<void()> onFinished;

    // The worker runs every exchange on one io_context; it starts with the first request.
    boost::asio::io_context io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> keepRunning;
    std::thread worker;

    // True when the interceptor answered; the answer waits for the next poll().
    bool intercept(const WebRequestInfo& info, const WebOp& op, WebCallback& done) {
        if (!interceptor) return false;
        std::optional<WebResponse> r = interceptor(info);
        if (!r) return false;
        canned.push_back({op, std::move(done), std::move(*r), info.file});
        return true;
    }

    WebOp start(TransferPtr t);
    void complete(const TransferPtr& t, const http::Result& result);
};

WebOp WebClient::Impl::start(TransferPtr t) {
    live.push_back(t);
    if (!worker.joinable()) {
        keepRunning.emplace(io.get_executor());
        worker = std::thread([this] { io.run(); });
    }
    boost::asio::post(io, [this, t] {
        {
            std::lock_guard lock(mutex);
            if (t->cancelled) return t->discardPart();
        }
        // The handlers hold the transfer by a plain pointer: the transfer holds its exchange, and
        // `done` below keeps the transfer until the exchange has ended.
        Transfer* raw = t.get();
        http::Handlers handlers;
        handlers.answered = [raw](long, const std::vector<std::pair<std::string, std::string>>& headers) {
            raw->response.headers = headers;
        };
        handlers.body = [raw](std::string_view bytes) {
            if (!raw->file) {
                raw->response.body.append(bytes);
                return true;
            }
            return std::fwrite(bytes.data(), 1, bytes.size(), raw->file) == bytes.size();
        };
        handlers.sending = [raw](std::uint64_t sent, std::uint64_t total) {
            raw->sent = sent;
            raw->sendTotal = total;
        };
        t->exchange = http::start(io, t->request, std::move(handlers), [this, t](http::Result r) { complete(t, r); });
    });
    return t->op;
}

// The transfer has ended: its answer is written up, a download's file is closed and put in place,
// and it goes on the finished list for poll().
void WebClient::Impl::complete(const TransferPtr& t, const http::Result& result) {
    WebResponse& r = t->response;
    t->exchange.reset();
    r.status = result.status;
    r.error = result.error;
    if (result.failure == http::Result::Failure::TooLarge) r.body.clear();
    if (result.failure == http::Result::Failure::Unwritable) r.error = "cannot write " + t->partPath.string();
    if (!result.completed()) r.headers.clear();
    if (t->file) {
        const bool closed = std::fclose(t->file) == 0;
        t->file = nullptr;
        if (r.error.empty() && !closed) r.error = "cannot write " + t->partPath.string();
        if (r.error.empty() && (r.status < 200 || r.status >= 300)) r.error = "HTTP status " + std::to_string(r.status);
    }
    std::function<void()> notify;
    {
        // Under the lock, so that a cancel sees the download either still as its part file or
        // already in place and on the finished list.
        std::lock_guard lock(mutex);
        if (!t->partPath.empty()) {
            std::error_code ec;
            if (r.error.empty() && !t->cancelled) {
                fs::rename(t->partPath, t->finalPath, ec);
                if (ec) r.error = "cannot write " + t->finalPath.string();
            }
            if (!r.error.empty() || t->cancelled) fs::remove(t->partPath, ec);
        }
        if (t->cancelled) return;
        finished.push_back(t);
        notify = onFinished;
    }
    finishedCv.notify_all();
    if (notify) notify();
}

WebClient::WebClient(WebSettings settings) : impl_(std::make_unique<Impl>()), settings_(std::move(settings)) {}

WebClient::~WebClient() {
    if (impl_->worker.joinable()) {
        // Ends every exchange where it stands; a download's part file goes with its transfer.
        impl_->io.stop();
        impl_->worker.join();
    }
    impl_->live.clear();
}

void WebClient::setOnFinished(std::function<void()> notify) {
    std::lock_guard lock(impl_->mutex);
    impl_->onFinished = std::move(notify);
}

namespace {
TransferPtr makeTransfer(std::uint64_t id, std::string method, const std::string& url, const WebSettings& s) {
    auto t = std::make_shared<Transfer>();
    t->op = std::make_shared<WebOperation>();
    WebAccess::setId(*t->op, id);
    http::Request& r = t->request;
    r.method = std::move(method);
    r.url = url;
    r.userAgent = s.userAgent;
    r.timeoutSeconds = s.timeoutSeconds;
    r.connectTimeoutSeconds = s.connectTimeoutSeconds;
    r.maxBytes = s.maxBytes;
    r.extraCaFile = s.extraCaFile;
    return t;
}
}  // namespace

WebOp WebClient::get(const std::string& url, WebCallback done) {
    return get(url, WebGetOptions{}, std::move(done));
}

WebOp WebClient::get(const std::string& url, const WebGetOptions& options, WebCallback done) {
    auto t = makeTransfer(++impl_->lastId, "GET", url, settings_);
    if (impl_->intercept({"GET", url, options.headers, {}, {}, {}}, t->op, done)) return t->op;
    t->done = std::move(done);
    if (options.maxBytes && options.maxBytes < t->request.maxBytes) t->request.maxBytes = options.maxBytes;
    t->request.headers = options.headers;
    return impl_->start(std::move(t));
}

WebOp WebClient::download(const std::string& url, const fs::path& file, WebCallback done) {
    auto t = makeTransfer(++impl_->lastId, "GET", url, settings_);
    if (impl_->intercept({"GET", url, {}, {}, {}, file}, t->op, done)) return t->op;
    t->done = std::move(done);
    t->finalPath = file;
    t->partPath = file;
    t->partPath += ".part";
    t->response.file = file;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    t->file = std::fopen(t->partPath.c_str(), "wb");
    if (!t->file) {
        WebOp op = t->op;
        WebAccess::response(*op) = std::move(t->response);
        WebAccess::response(*op).error = "cannot write " + t->partPath.string();
        WebAccess::finish(*op);
        if (t->done) t->done(WebAccess::response(*op));
        return op;
    }
    return impl_->start(std::move(t));
}

WebOp WebClient::postMultipart(const std::string& url, std::vector<FormPart> parts, WebCallback done) {
    auto t = makeTransfer(++impl_->lastId, "POST", url, settings_);
    if (impl_->intercept({"POST", url, {}, parts, {}, {}}, t->op, done)) return t->op;
    t->done = std::move(done);
    const std::string boundary = formBoundary();
    t->request.body = multipartBody(parts, boundary);
    t->request.headers = {"Content-Type: multipart/form-data; boundary=" + boundary};
    return impl_->start(std::move(t));
}

WebOp WebClient::post(const std::string& url, std::string body, std::string contentType, WebCallback done) {
    auto t = makeTransfer(++impl_->lastId, "POST", url, settings_);
    if (impl_->intercept({"POST", url, {}, {}, body, {}}, t->op, done)) return t->op;
    t->done = std::move(done);
    t->request.body = std::move(body);
    t->request.headers = {"Content-Type: " + contentType};
    return impl_->start(std::move(t));
}

void WebClient::setInterceptor(WebInterceptor interceptor) {
    impl_->interceptor = std::move(interceptor);
}

void WebClient::cancel(const WebOp& op) {
    if (!op) return;
    for (auto it = impl_->canned.begin(); it != impl_->canned.end(); ++it)
        if (it->op == op) {
            WebAccess::response(*op).error = "cancelled";
            WebAccess::finish(*op);
            impl_->canned.erase(it);
            return;
        }
    auto it = std::find_if(impl_->live.begin(), impl_->live.end(), [&](const TransferPtr& t) { return t->op == op; });
    if (it == impl_->live.end()) return;
    TransferPtr t = std::move(*it);
    impl_->live.erase(it);
    {
        std::lock_guard lock(impl_->mutex);
        auto done = std::find(impl_->finished.begin(), impl_->finished.end(), t);
        if (done != impl_->finished.end()) {
            // It ended before poll() saw it: a download already put in place is taken back.
            if (!t->finalPath.empty() && t->response.error.empty()) {
                std::error_code ec;
                fs::remove(t->finalPath, ec);
            }
            impl_->finished.erase(done);
        } else {
            t->cancelled = true;
            // On the worker, which owns the exchange; complete() then only drops the part file.
            boost::asio::post(impl_->io, [t] { http::stop(t->exchange); });
        }
    }
    WebAccess::response(*op).error = "cancelled";
    WebAccess::finish(*op);
}

void WebClient::poll() {
    if (!impl_->canned.empty()) {
        auto ready = std::move(impl_->canned);
        impl_->canned.clear();
        for (auto& c : ready) {
            WebResponse& r = WebAccess::response(*c.op);
            r = std::move(c.response);
            if (!c.file.empty()) {
                r.file = c.file;
                if (r.ok() && !writeFileAtomic(c.file, r.body)) r.error = "cannot write " + c.file.string();
                r.body.clear();
            }
            WebAccess::finish(*c.op);
            if (c.done) c.done(r);
        }
    }
    if (impl_->live.empty()) return;
    for (const auto& t : impl_->live) WebAccess::setProgress(*t->op, t->sent, t->sendTotal);
    std::vector<TransferPtr> ended;
    {
        std::lock_guard lock(impl_->mutex);
        ended.swap(impl_->finished);
    }
    for (auto& t : ended) {
        std::erase(impl_->live, t);
        WebResponse& r = WebAccess::response(*t->op);
        r = std::move(t->response);
        WebAccess::finish(*t->op);
        if (t->done) t->done(r);
    }
}

void WebClient::waitAll(double seconds) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    poll();
    while (!impl_->live.empty() && std::chrono::steady_clock::now() < end) {
        {
            std::unique_lock lock(impl_->mutex);
            impl_->finishedCv.wait_until(lock, std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)),
                                         [this] { return !impl_->finished.empty(); });
        }
        poll();
    }
}

std::size_t WebClient::inFlight() const {
    return impl_->live.size() + impl_->canned.size();
}

bool WebClient::hasFinished() const {
    if (!impl_->canned.empty()) return true;
    std::lock_guard lock(impl_->mutex);
    return !impl_->finished.empty();
}

}  // namespace engine
