/*
 * Moves events from the persistent queue to an HTTP endpoint, one batch at a time. logEvent()
 * scrubs and stores; update() either watches the request in flight for a timeout or starts send()
 * once nextAt_ has passed. Each attempt ends in finish() or fail(), which set nextAt_ for the next
 * one. Rows leave the queue only after a successful answer, so a failed batch is read again from
 * the front.
 */
#include "media/AnalyticsService.h"

#include <algorithm>
#include <chrono>

#include "engine/io/Log.h"
#include "engine/time/Clock.h"
#include "net/Json.h"

namespace {
constexpr double kFirstPauseSeconds = 2;
constexpr std::size_t kMinSecretLength = 4;

// The search resumes after the inserted text, so a replacement that contains the searched string
// cannot loop.
void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}
}  // namespace

AnalyticsService::AnalyticsService(engine::WebClient& web, const engine::Clock& clock,
                                   const std::filesystem::path& file, Settings settings)
    : web_(web), clock_(clock), settings_(std::move(settings)), queue_(file, settings_.limit) {}

AnalyticsService::~AnalyticsService() {
    // The response callback captures this, so a pending request is cancelled before the object
    // goes.
    if (inFlight_) web_.cancel(inFlight_);
}

// Strings under 4 characters are skipped: an unset, empty secret would match at every position.
std::string AnalyticsService::scrub(std::string text) const {
    for (const std::string& secret : secrets_)
        if (secret.size() >= kMinSecretLength) replaceAll(text, secret, "[removed]");
    return text;
}

void AnalyticsService::logEvent(const std::string& name, const std::string& params) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    queue_.push(scrub(name), scrub(params), std::chrono::duration_cast<std::chrono::seconds>(now).count());
    // A full batch need not wait for the flush interval, but a pause after a failure holds.
    if (queue_.size() >= settings_.batch && pause_ == 0) nextAt_ = std::min(nextAt_, clock_.realTime());
}

void AnalyticsService::update() {
    const double now = clock_.realTime();
    if (inFlight_) {
        if (now - sentAt_ >= settings_.timeoutSeconds) {
            web_.cancel(inFlight_);
            inFlight_.reset();
            fail("no answer within " + std::to_string(static_cast<int>(settings_.timeoutSeconds)) + " s");
        }
        // Nothing else is sent while a request is out, which keeps batches in sequence order.
        return;
    }
    if (settings_.url.empty() || queue_.size() == 0 || now < nextAt_) return;
    send();
}

// Needs a non-empty queue, since it takes events.back(); update() checks that first.
void AnalyticsService::send() {
    std::vector<AnalyticsQueue::Event> events = queue_.front(settings_.batch);
    Json list = Json::array();
    for (const AnalyticsQueue::Event& e : events) {
        Json params = e.params.empty() ? Json() : Json::parse(e.params, nullptr, false);
        // Text that does not parse is sent as null, so one bad record cannot hold back the batch.
        if (params.is_discarded()) params = Json();
        list.push_back(Json{{"seq", e.seq}, {"name", e.name}, {"params", params}, {"at", e.at}});
    }
    // lastSeq and dropped are fixed at sending time and handed to finish(), so events logged
    // during the request have a higher seq and stay queued.
    const std::int64_t lastSeq = events.back().seq;
    const std::int64_t dropped = queue_.dropped();
    Json body{{"install", settings_.installId},
              {"user", settings_.userId},
              {"userProperties", {{"sign_up_method", settings_.signUpMethod}}},
              {"dropped", dropped},
              {"events", std::move(list)}};
    sentAt_ = clock_.realTime();
    inFlight_ = web_.post(settings_.url, body.dump(), "application/json",
                          [this, lastSeq, dropped](const engine::WebResponse& r) { finish(r, lastSeq, dropped); });
}

void AnalyticsService::finish(const engine::WebResponse& response, std::int64_t lastSeq, std::int64_t dropped) {
    inFlight_.reset();
    if (!response.ok()) {
        fail(response.error.empty() ? "status " + std::to_string(response.status) : response.error);
        return;
    }
    queue_.removeThrough(lastSeq);
    if (dropped > 0) queue_.clearDropped(dropped);
    pause_ = 0;
    warned_ = false;
    // More waiting: the next batch goes at once; otherwise wait for new events.
    nextAt_ = queue_.size() >= settings_.batch ? clock_.realTime() : clock_.realTime() + settings_.flushSeconds;
}

void AnalyticsService::fail(const std::string& why) {
    // The pause runs 2, 4, 8, 16, 32, 64, then 120 s with the default cap. Success resets it to 0,
    // which also lets logEvent() bring a full batch forward again.
    pause_ = pause_ == 0 ? kFirstPauseSeconds : std::min(pause_ * 2, settings_.maxPauseSeconds);
    nextAt_ = clock_.realTime() + pause_;
    // Logged once per run of failures; finish() re-arms it on success.
    if (!warned_) engine::log().info("analytics: the service did not take the events (" + why + "); kept");
    warned_ = true;
}
