/*
 * Keeps one event stream open on a worker thread. start() launches run(), which fetches the stream
 * and passes its chunks to feed(); feed() assembles lines into events, and dispatch() queues the
 * JSON objects until take() collects them. The queue is guarded by mutex_ and the two flags are
 * atomic. The parser strings have no lock of their own for feed(), so start() must join the old
 * thread before it clears them.
 */
#include "media/PushClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/io/HttpTransfer.h"
#include "engine/io/Log.h"

namespace {

// Letters, digits and "-_.~" pass through and other bytes become %XX, so a token cannot break up
// the query: "a+b" becomes "a%2Bb".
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

// Destroying a std::thread that is still joinable ends the program, and run() uses this object's
// members, so the thread must be finished first.
PushClient::~PushClient() { stop(); }

double PushClient::pauseAfter(int failures) {
    double pause = 1;
    // Failures 1 to 5 give 1, 2, 4, 8 and 16 seconds; the sixth doubles to 32, which the min below
    // cuts to 30.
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
    // The check lets stop() be called before any start() or twice in a row.
    if (thread_.joinable()) thread_.join();
    connected_ = false;
}

std::deque<PushClient::Item> PushClient::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::deque<Item> out;
    // Swapping empties the queue in one step, so the stream thread is held up only briefly.
    out.swap(items_);
    return out;
}

void PushClient::run(std::string url) {
    int failures = 0;
    while (!stopping_) {
        engine::http::Request request;
        request.url = url;
        request.headers = {"Accept: text/event-stream"};
        request.timeoutSeconds = 0;  // a stream stays open
        request.connectTimeoutSeconds = 10;
        // The service sends a comment line every few seconds; a silent minute means a dead link.
        request.silenceSeconds = 60;
        request.maxBytes = 0;  // events are capped one by one (feed)
        engine::http::Handlers handlers;
        long status = 0;
        handlers.answered = [&status](long s, const auto&) { status = s; };
        handlers.body = [this, &status](std::string_view bytes) {
            if (status >= 400) return true;  // an error page is no stream
            feed(bytes.data(), bytes.size());
            return true;
        };
        connected_ = true;
        const engine::http::Result result = engine::http::fetch(request, handlers, &stopping_);
        connected_ = false;
        if (stopping_) break;
        ++failures;
        if (failures == 1)
            engine::log().info("push: stream ended: " +
                               (result.completed() ? "HTTP status " + std::to_string(result.status) : result.error));
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate keeps a spurious wake-up from cutting the pause short, and skips the wait
        // when stopping_ is already set.
        wake_.wait_for(lock, std::chrono::duration<double>(pauseAfter(failures)), [this] { return stopping_.load(); });
        // Half a line or event left by the broken stream must not run into the first lines of the
        // next one.
        line_.clear();
        event_.clear();
        data_.clear();
    }
}

// A chunk may end anywhere, even inside a line, so the partial text stays in members between
// calls.
void PushClient::feed(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\n') {
            // Dropping the carriage return makes CRLF line ends work like plain LF.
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
            // Several data lines belong to one event: "data: a" and "data: b" give "a\nb".
            if (!data_.empty()) data_ += '\n';
            data_ += part;
            // The cap covers the joined lines too. The flag stays set until the blank line, so
            // data lines that still follow cannot pass as a complete message.
            if (data_.size() > kMaxEventBytes) {
                oversized_ = true;
                data_.clear();
            }
        }
        line_.clear();  // comments (":") and other fields are ignored
    }
}

void PushClient::dispatch(const std::string& event, const std::string& data) {
    // With exceptions switched off, bad JSON comes back as a discarded value; a throw escaping the
    // stream thread would end the program.
    Json value = Json::parse(data, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        engine::log().info("push: a message that is not a JSON object was ignored");
        return;
    }
    // Any name but "token" gets Kind::Message here, but the check below returns before an unknown
    // one reaches the queue.
    Item item{event == "token" ? Item::Kind::Token : Item::Kind::Message, std::move(value)};
    if (event != "token" && event != "message") {
        engine::log().info("push: an event of unknown type \"" + event + "\" was ignored");
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(item));
}
