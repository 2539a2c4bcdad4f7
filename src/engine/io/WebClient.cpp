#include "engine/io/WebClient.h"

#include <curl/curl.h>

#include <chrono>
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
struct Transfer {
    WebOp op;
    WebCallback done;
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
    char errbuf[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (file) std::fclose(file);
        if (mime) curl_mime_free(mime);
        if (headerList) curl_slist_free_all(headerList);
        if (easy) curl_easy_cleanup(easy);
    }
};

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
        WebAccess::response(*t->op).body.append(data, bytes);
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
        WebAccess::response(*t->op).headers.emplace_back(line.substr(0, colon), value);
    } else if (line.rfind("HTTP/", 0) == 0) {
        WebAccess::response(*t->op).headers.clear();  // a new response (after a redirect)
    }
    return size * n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* t = static_cast<Transfer*>(user);
    WebAccess::setProgress(*t->op, static_cast<std::uint64_t>(ulNow), static_cast<std::uint64_t>(ulTotal));
    return 0;
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

// WebOperation's fields are private to WebClient; the callbacks above reach them through this.
struct WebClient::Impl {
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
    std::uint64_t lastId = 0;
    WebInterceptor interceptor;
    struct Canned {
        WebOp op;
        WebCallback done;
        WebResponse response;
        fs::path file;
    };
    std::vector<Canned> canned;

    // True when the interceptor answered; the answer waits for the next poll().
    bool intercept(const WebRequestInfo& info, const WebOp& op, WebCallback& done) {
        if (!interceptor) return false;
        std::optional<WebResponse> r = interceptor(info);
        if (!r) return false;
        canned.push_back({op, std::move(done), std::move(*r), info.file});
        return true;
    }
};

WebClient::WebClient(WebSettings settings) : impl_(std::make_unique<Impl>()), settings_(std::move(settings)) {
    globalInit();
    impl_->multi = curl_multi_init();
}

WebClient::~WebClient() {
    for (auto& [easy, t] : impl_->transfers) {
        curl_multi_remove_handle(impl_->multi, easy);
        if (t->file) {
            std::fclose(t->file);
            t->file = nullptr;
            std::error_code ec;
            fs::remove(t->partPath, ec);
        }
    }
    impl_->transfers.clear();
    curl_multi_cleanup(impl_->multi);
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

// Starts a prepared transfer, or finishes it at once with an error when it cannot start.
static WebOp startTransfer(CURLM* multi, std::map<CURL*, std::unique_ptr<Transfer>>& transfers,
                           std::unique_ptr<Transfer> t) {
    WebOp op = t->op;
    CURL* easy = t->easy;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        WebAccess::response(*op).error = "cannot start the request";
        WebAccess::finish(*op);
        if (t->done) t->done(WebAccess::response(*op));
        return op;
    }
    transfers[easy] = std::move(t);
    return op;
}

WebOp WebClient::get(const std::string& url, WebCallback done) {
    return get(url, WebGetOptions{}, std::move(done));
}

WebOp WebClient::get(const std::string& url, const WebGetOptions& options, WebCallback done) {
    auto t = std::make_unique<Transfer>();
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
    return startTransfer(impl_->multi, impl_->transfers, std::move(t));
}

WebOp WebClient::download(const std::string& url, const fs::path& file, WebCallback done) {
    auto t = std::make_unique<Transfer>();
    t->op = std::make_shared<WebOperation>();
    WebAccess::setId(*t->op, ++impl_->lastId);
    if (impl_->intercept({"GET", url, {}, {}, {}, file}, t->op, done)) return t->op;
    t->done = std::move(done);
    t->finalPath = file;
    t->partPath = file;
    t->partPath += ".part";
    WebAccess::response(*t->op).file = file;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    t->file = std::fopen(t->partPath.c_str(), "wb");
    if (!t->file) {
        WebOp op = t->op;
        WebAccess::response(*op).error = "cannot write " + t->partPath.string();
        WebAccess::finish(*op);
        if (t->done) t->done(WebAccess::response(*op));
        return op;
    }
    makeEasy(*t, url, settings_);
    return startTransfer(impl_->multi, impl_->transfers, std::move(t));
}

WebOp WebClient::postMultipart(const std::string& url, std::vector<FormPart> parts, WebCallback done) {
    auto t = std::make_unique<Transfer>();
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
    return startTransfer(impl_->multi, impl_->transfers, std::move(t));
}

WebOp WebClient::post(const std::string& url, std::string body, std::string contentType, WebCallback done) {
    auto t = std::make_unique<Transfer>();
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
    return startTransfer(impl_->multi, impl_->transfers, std::move(t));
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
    for (auto it = impl_->transfers.begin(); it != impl_->transfers.end(); ++it) {
        if (it->second->op != op) continue;
        curl_multi_remove_handle(impl_->multi, it->first);
        Transfer& t = *it->second;
        if (t.file) {
            std::fclose(t.file);
            t.file = nullptr;
            std::error_code ec;
            fs::remove(t.partPath, ec);
        }
        WebAccess::response(*op).error = "cancelled";
        WebAccess::finish(*op);
        impl_->transfers.erase(it);
        return;
    }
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
    if (impl_->transfers.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        auto it = impl_->transfers.find(easy);
        if (it == impl_->transfers.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        impl_->transfers.erase(it);
        curl_multi_remove_handle(impl_->multi, easy);
        WebResponse& r = WebAccess::response(*t->op);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = status;
        if (code == CURLE_OK) {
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
        if (t->file) {
            const bool closed = std::fclose(t->file) == 0;
            t->file = nullptr;
            std::error_code ec;
            if (r.error.empty() && !closed) r.error = "cannot write " + t->partPath.string();
            if (r.error.empty() && (status < 200 || status >= 300))
                r.error = "HTTP status " + std::to_string(status);
            if (r.error.empty()) {
                fs::rename(t->partPath, t->finalPath, ec);
                if (ec) r.error = "cannot write " + t->finalPath.string();
            }
            if (!r.error.empty()) fs::remove(t->partPath, ec);
        }
        WebAccess::finish(*t->op);
        if (t->done) t->done(r);
    }
}

void WebClient::waitAll(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    poll();
    while (!impl_->transfers.empty() && std::chrono::steady_clock::now() < end) {
        int fds = 0;
        curl_multi_poll(impl_->multi, nullptr, 0, 20, &fds);
        poll();
    }
}

std::size_t WebClient::inFlight() const {
    return impl_->transfers.size() + impl_->canned.size();
}

}  // namespace engine
