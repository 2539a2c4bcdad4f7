#include "net/PlainHttpGet.h"

#include <curl/curl.h>

namespace net {
namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

PlainHttpGet::PlainHttpGet(std::string url, std::string caFile, double timeoutSeconds) {
    worker_ = std::thread([this, url = std::move(url), caFile = std::move(caFile), timeoutSeconds]() mutable {
        run(std::move(url), std::move(caFile), timeoutSeconds);
    });
}

PlainHttpGet::~PlainHttpGet() {
    abort_ = true;
    if (worker_.joinable()) worker_.join();
}

std::optional<PlainHttpGet::Result> PlainHttpGet::poll() {
    std::lock_guard lock(mutex_);
    return result_;
}

void PlainHttpGet::run(std::string url, std::string caFile, double timeoutSeconds) {
    Result result;
    std::string body;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "cannot start an HTTP request";
    } else {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.empty()) {
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
            curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
        }
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(16 << 20));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort_);
        CURLcode code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        if (code != CURLE_OK) {
            result.error = curl_easy_strerror(code);
        } else if (result.status == 200) {
            result.body = std::move(body);
        } else {
            result.error = "HTTP status " + std::to_string(result.status);
        }
        curl_easy_cleanup(curl);
    }
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
}

}  // namespace net
