#include "engine/io/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "engine/io/Files.h"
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
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headerList = nullptr;
    std::string postBody;
    std::FILE* file = nullptr;
    fs::path finalPath, partPath;
    std::uint64_t received = 0;
    std::uint64_t cap = 0;
    bool overCap = false;
    bool writeFailed = false;
    bool cancelled = false;  // under the client's mutex
    std::atomic<std::uint64_t> sent{0}, sendTotal{0};
    char errbuf[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (file) std::fclose(file);
        if (mime) curl_mime_free(mime);
        if (headerList) curl_slist_free_all(headerList);
        if (easy) curl_easy_cleanup(easy);
    }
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

std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t bytes = size * n;
    if (t->received + bytes > t->cap) {
        t->overCap = true;
        return 0;  // aborts the transfer
    }
    t->received += bytes;
    if (t->file) {
        if (std::fwrite(data, 1, bytes, t->file) != bytes) {
            t->writeFailed = true;
            return 0;
        }
    } else {
        t->response.body.append(data, bytes);
    }
    return bytes;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string line(data, size * n);
    auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
        t->response.headers.emplace_back(line.substr(0, colon), value);
    } else if (line.rfind("HTTP/", 0) == 0) {
        t->response.headers.clear();  // a new response (after a redirect)
    }
    return size * n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* t = static_cast<Transfer*>(user);
    t->sent = static_cast<std::uint64_t>(ulNow);
    t->sendTotal = static_cast<std::uint64_t>(ulTotal);
    return 0;
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

// WebOperation's fields are private to WebClient; the callbacks above reach them through this.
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
    std::vector<TransferPtr> toStart, toCancel, finished;
    std::function<void()> onFinished;
    bool stopping = false;

    // The worker's own.
    CURLM* multi = nullptr;
    std::thread worker;
    std::map<CURL*, TransferPtr> running;

    // True when the interceptor answered; the answer waits for the next poll().
    bool intercept(const WebRequestInfo& info, const WebOp& op, WebCallback& done) {
        if (!interceptor) return false;
        std::optional<WebResponse> r = interceptor(info);
        if (!r) return false;
        canned.push_back({op, std::move(done), std::move(*r), info.file});
        return true;
    }

    WebOp start(TransferPtr t) {
        live.push_back(t);
        {
            std::lock_guard lock(mutex);
            toStart.push_back(t);
        }
        if (worker.joinable())
            curl_multi_wakeup(multi);
        else
            worker = std::thread([this] { run(); });
        return t->op;
    }

    void run();
    void complete(const TransferPtr& t, CURLcode code);
};

void WebClient::Impl::run() {
    for (;;) {
        std::vector<TransferPtr> starting, cancelling;
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            starting.swap(toStart);
            cancelling.swap(toCancel);
        }
        for (auto& t : starting) {
            {
                std::lock_guard lock(mutex);
                if (t->cancelled) continue;  // its part file goes with the cancellations below
            }
            if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                t->response.error = "cannot start the request";
                complete(t, CURLE_OK);
                continue;
            }
            running[t->easy] = t;
        }
        for (auto& t : cancelling) {
            if (running.erase(t->easy)) curl_multi_remove_handle(multi, t->easy);
            t->discardPart();
        }
        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = running.find(msg->easy_handle);
            if (it == running.end()) continue;
            TransferPtr t = std::move(it->second);
            running.erase(it);
            const CURLcode code = msg->data.result;
            curl_multi_remove_handle(multi, t->easy);
            complete(t, code);
        }
        // Wakes for the sockets, libcurl's own timeouts, or curl_multi_wakeup() from start,
        // cancel and the destructor.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

// The transfer has ended: its answer is written up, a download's file is closed and put in place,
// and it goes on the finished list for poll().
void WebClient::Impl::complete(const TransferPtr& t, CURLcode code) {
    WebResponse& r = t->response;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    if (!r.error.empty()) {
        // set before the transfer could start
    } else if (code == CURLE_OK) {
        r.error.clear();
    } else if (t->overCap || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "response larger than " + std::to_string(t->cap) + " bytes";
        r.body.clear();
    } else if (t->writeFailed) {
        r.error = "cannot write " + t->partPath.string();
    } else {
        r.error = t->errbuf[0] ? std::string(t->errbuf) : std::string(curl_easy_strerror(code));
        if (code == CURLE_OPERATION_TIMEDOUT) r.error = "timed out: " + r.error;
    }
    bool closed = true;
    if (t->file) {
        closed = std::fclose(t->file) == 0;
        t->file = nullptr;
        if (r.error.empty() && !closed) r.error = "cannot write " + t->partPath.string();
        if (r.error.empty() && (status < 200 || status >= 300)) r.error = "HTTP status " + std::to_string(status);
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

WebClient::WebClient(WebSettings settings) : impl_(std::make_unique<Impl>()), settings_(std::move(settings)) {
    globalInit();
    impl_->multi = curl_multi_init();
}

WebClient::~WebClient() {
    if (impl_->worker.joinable()) {
        {
            std::lock_guard lock(impl_->mutex);
            impl_->stopping = true;
        }
        curl_multi_wakeup(impl_->multi);
        impl_->worker.join();
    }
    for (auto& [easy, t] : impl_->running) {
        curl_multi_remove_handle(impl_->multi, easy);
        t->discardPart();
    }
    impl_->running.clear();
    for (auto& t : impl_->toStart) t->discardPart();
    impl_->toStart.clear();
    impl_->live.clear();
    curl_multi_cleanup(impl_->multi);
}

void WebClient::setOnFinished(std::function<void()> notify) {
    std::lock_guard lock(impl_->mutex);
    impl_->onFinished = std::move(notify);
}

namespace {
CURL* makeEasy(Transfer& t, const std::string& url, const WebSettings& s) {
    CURL* e = curl_easy_init();
    t.easy = e;
    t.cap = s.maxBytes;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(s.timeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBytes));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.extraCaFile.empty()) {
        // The extra authority is added to the system's folder of authorities, not put in its place.
        curl_easy_setopt(e, CURLOPT_CAINFO, s.extraCaFile.c_str());
        curl_easy_setopt(e, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    curl_easy_setopt(e, CURLOPT_USERAGENT, s.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    return e;
}
}  // namespace

WebOp WebClient::get(const std::string& url, WebCallback done) {
    return get(url, WebGetOptions{}, std::move(done));
}

WebOp WebClient::get(const std::string& url, const WebGetOptions& options, WebCallback done) {
    auto t = std::make_shared<Transfer>();
    t->op = std::make_shared<WebOperation>();
    WebAccess::setId(*t->op, ++impl_->lastId);
    if (impl_->intercept({"GET", url, options.headers, {}, {}, {}}, t->op, done)) return t->op;
    t->done = std::move(done);
    CURL* e = makeEasy(*t, url, settings_);
    if (options.maxBytes && options.maxBytes < t->cap) {
        t->cap = options.maxBytes;
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
    }
    for (const auto& h : options.headers) t->headerList = curl_slist_append(t->headerList, h.c_str());
    if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
    return impl_->start(std::move(t));
}

WebOp WebClient::download(const std::string& url, const fs::path& file, WebCallback done) {
    auto t = std::make_shared<Transfer>();
    t->op = std::make_shared<WebOperation>();
    WebAccess::setId(*t->op, ++impl_->lastId);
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
    makeEasy(*t, url, settings_);
    return impl_->start(std::move(t));
}

WebOp WebClient::postMultipart(const std::string& url, std::vector<FormPart> parts, WebCallback done) {
    auto t = std::make_shared<Transfer>();
    t->op = std::make_shared<WebOperation>();
    WebAccess::setId(*t->op, ++impl_->lastId);
    if (impl_->intercept({"POST", url, {}, parts, {}, {}}, t->op, done)) return t->op;
    t->done = std::move(done);
    CURL* e = makeEasy(*t, url, settings_);
    t->mime = curl_mime_init(e);
    for (auto& p : parts) {
        curl_mimepart* part = curl_mime_addpart(t->mime);
        curl_mime_name(part, p.name.c_str());
        curl_mime_data(part, p.value.data(), p.value.size());
        if (!p.fileName.empty()) {
            curl_mime_filename(part, p.fileName.c_str());
            curl_mime_type(part, p.contentType.empty() ? "application/octet-stream" : p.contentType.c_str());
        }
    }
    curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
    return impl_->start(std::move(t));
}

WebOp WebClient::post(const std::string& url, std::string body, std::string contentType, WebCallback done) {
    auto t = std::make_shared<Transfer>();
    t->op = std::make_shared<WebOperation>();
    WebAccess::setId(*t->op, ++impl_->lastId);
    if (impl_->intercept({"POST", url, {}, {}, body, {}}, t->op, done)) return t->op;
    t->done = std::move(done);
    CURL* e = makeEasy(*t, url, settings_);
    t->postBody = std::move(body);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
    t->headerList = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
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
            impl_->toCancel.push_back(t);
        }
    }
    curl_multi_wakeup(impl_->multi);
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
