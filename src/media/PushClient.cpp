#include "media/PushClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/io/Log.h"

namespace {

size_t onBody(char* data, size_t size, size_t count, void* self) {
    static_cast<PushClient*>(self)->feed(data, size * count);
    return size * count;
}

int onProgress(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

std::string escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

PushClient::~PushClient() { stop(); }

double PushClient::pauseAfter(int failures) {
    double pause = 1;
    for (int i = 1; i < failures && pause < 30; ++i) pause *= 2;
    return std::min(pause, 30.0);
}

void PushClient::start(const std::string& streamUrl, const std::string& token) {
    stop();
    stopping_ = false;
    line_.clear();
    event_.clear();
    data_.clear();
    const std::string url = streamUrl + (streamUrl.find('?') == std::string::npos ? "?" : "&") + "token=" + escape(token);
    thread_ = std::thread([this, url] { run(url); });
}

void PushClient::stop() {
    stopping_ = true;
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    connected_ = false;
}

std::deque<PushClient::Item> PushClient::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<Item> out;
    out.swap(items_);
    return out;
}

void PushClient::run(std::string url) {
    int failures = 0;
    while (!stopping_) {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stopping_);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
        // The service sends a comment line every few seconds; a silent minute means a dead link.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_slist* headers = curl_slist_append(nullptr, "Accept: text/event-stream");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        connected_ = true;
        const CURLcode result = curl_easy_perform(curl);
        connected_ = false;
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        if (stopping_) break;
        ++failures;
        if (failures == 1) engine::log().info(std::string("push: stream ended: ") + curl_easy_strerror(result));
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, std::chrono::duration<double>(pauseAfter(failures)), [this] { return stopping_.load(); });
        line_.clear();
        event_.clear();
        data_.clear();
    }
}

void PushClient::feed(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\n') {
            if (c != '\r') line_ += c;
            if (line_.size() > kMaxEventBytes) {
                oversized_ = true;
                line_.clear();
            }
            continue;
        }
        if (line_.empty()) {  // a blank line ends an event
            if (oversized_) {
                engine::log().info("push: a message over " + std::to_string(kMaxEventBytes) + " bytes was ignored");
            } else if (!data_.empty()) {
                dispatch(event_.empty() ? "message" : event_, data_);
            }
            event_.clear();
            data_.clear();
            oversized_ = false;
            continue;
        }
        if (line_.rfind("event:", 0) == 0) {
            event_ = line_.substr(6);
            if (!event_.empty() && event_[0] == ' ') event_.erase(0, 1);
        } else if (line_.rfind("data:", 0) == 0) {
            std::string part = line_.substr(5);
            if (!part.empty() && part[0] == ' ') part.erase(0, 1);
            if (!data_.empty()) data_ += '\n';
            data_ += part;
            if (data_.size() > kMaxEventBytes) {
                oversized_ = true;
                data_.clear();
            }
        }
        line_.clear();  // comments (":") and other fields are ignored
    }
}

void PushClient::dispatch(const std::string& event, const std::string& data) {
    Json value = Json::parse(data, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        engine::log().info("push: a message that is not a JSON object was ignored");
        return;
    }
    Item item{event == "token" ? Item::Kind::Token : Item::Kind::Message, std::move(value)};
    if (event != "token" && event != "message") {
        engine::log().info("push: an event of unknown type \"" + event + "\" was ignored");
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(item));
}
