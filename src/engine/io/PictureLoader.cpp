/*
 * Runs one job per address through download or revalidation, decoding and delivery. load() opens
 * or joins a job, onAnswer() picks the downloaded or the stored bytes, decode() passes them on,
 * and poll() takes each result to finish(), which answers the waiters and drops the job, as fail()
 * does on an error. Jobs, tickets and the cache are used without a lock and never by the worker;
 * the two queues and stop_ are shared with it under mutex_. Later steps find a job by its address
 * again, because cancel() may have erased it meanwhile.
 */
#include "engine/io/PictureLoader.h"

#include <chrono>

#include "engine/io/Log.h"

namespace engine {

namespace {
std::string header(const WebResponse& r, const std::string& name) {
    // The length test comes first because std::equal reads as many characters from `name` as `k`
    // has.
    for (const auto& [k, v] : r.headers)
        if (k.size() == name.size() &&
            std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return v;
    return {};
}

std::string shortUrl(const std::string& url) {
    return url.size() > 160 ? url.substr(0, 160) + "..." : url;
}
}  // namespace

PictureLoader::PictureLoader(WebClient& web, std::filesystem::path cacheFolder, PictureLoaderSettings settings)
    : web_(web), cache_(std::move(cacheFolder), settings.cacheBytes), settings_(settings) {
    if (settings_.decodeOnWorker) worker_ = std::thread([this] { workerLoop(); });
}

PictureLoader::~PictureLoader() {
    // The transfers' callbacks hold `this`, so unfinished ones are cancelled before the loader
    // goes. The remaining waiters are not called.
    for (auto& [url, job] : jobs_)
        if (job.op && !job.op->done()) web_.cancel(job.op);
    {
        // Set under the mutex: otherwise the worker could test stop_, miss the notification and
        // then sleep on, leaving join() waiting.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// Only the first request for an address starts a transfer; a later one joins the job at whatever
// stage it is, even during decoding.
PictureLoader::Ticket PictureLoader::load(const std::string& url, PictureCallback done) {
    const Ticket ticket = ++lastTicket_;
    tickets_[ticket] = url;
    auto [it, fresh] = jobs_.try_emplace(url);
    it->second.waiters[ticket] = std::move(done);
    if (fresh) {
        it->second.url = url;
        startFetch(it->second, cache_.find(url).has_value());
    }
    return ticket;
}

void PictureLoader::startFetch(Job& job, bool conditional) {
    WebGetOptions options;
    options.maxBytes = settings_.maxDownloadBytes;
    job.revalidating = conditional;
    if (conditional) options.headers = cache_.revalidationHeaders(job.url);
    // Counts requests, not jobs: a 304 whose stored copy cannot be read leads to a second request
    // and adds 2 in all.
    ++transfers_;
    const std::string url = job.url;
    job.op = web_.get(url, options, [this, url](const WebResponse& r) { onAnswer(url, r); });
}

void PictureLoader::cancel(Ticket ticket) {
    auto t = tickets_.find(ticket);
    if (t == tickets_.end()) return;
    const std::string url = t->second;
    tickets_.erase(t);
    auto it = jobs_.find(url);
    if (it == jobs_.end()) return;
    it->second.waiters.erase(ticket);
    if (!it->second.waiters.empty()) return;
    // Nobody waits: drop the transfer; a decode already queued finishes and is thrown away.
    if (it->second.op && !it->second.op->done()) web_.cancel(it->second.op);
    // A decoding job stays without waiters, so finish() can still store a fresh download and a new
    // load() can join it.
    if (!it->second.decoding) jobs_.erase(it);
}

void PictureLoader::onAnswer(const std::string& url, const WebResponse& r) {
    auto it = jobs_.find(url);
    if (it == jobs_.end()) return;
    Job& job = it->second;
    if (job.revalidating && r.error.empty() && r.status == 304) {
        if (auto stored = cache_.read(url)) {
            decode(job, std::move(*stored), true);
        } else {
            // This request clears `revalidating`, so a 304 to it cannot come back to this branch
            // and loop.
            startFetch(job, false);  // the stored copy went missing: ask again for the body
        }
        return;
    }
    if (r.ok()) {
        job.etag = header(r, "ETag");
        job.lastModified = header(r, "Last-Modified");
        decode(job, std::vector<std::uint8_t>(r.body.begin(), r.body.end()), false);
        return;
    }
    const std::string why = r.error.empty() ? "HTTP status " + std::to_string(r.status) : r.error;
    // Only a failure with an error text falls back to the stored copy. A bare HTTP status, such as
    // a 404 with no error text, goes to fail() and leaves the cache entry as it is.
    if (job.revalidating && !r.error.empty()) {
        if (auto stored = cache_.read(url)) {  // offline: the copy we have beats nothing
            decode(job, std::move(*stored), true);
            return;
        }
    }
    fail(url, why);
}

// A fresh download is also kept in the job, because it is stored only once it has decoded. Without
// a worker the decoding happens right here, but the result still passes through decoded_, so the
// callbacks run from poll() either way.
void PictureLoader::decode(Job& job, std::vector<std::uint8_t> bytes, bool fromCache) {
    job.decoding = true;
    job.fromCache = fromCache;
    if (!fromCache) job.bytes = bytes;
    if (!settings_.decodeOnWorker) {
        std::lock_guard lock(mutex_);
        decoded_.push_back({job.url, decodePicture(bytes, settings_.limits)});
        return;
    }
    {
        std::lock_guard lock(mutex_);
        toDecode_.emplace_back(job.url, std::move(bytes));
    }
    wake_.notify_one();
}

void PictureLoader::workerLoop() {
    for (;;) {
        std::pair<std::string, std::vector<std::uint8_t>> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !toDecode_.empty(); });
            // Tested before the queue, so shutting down waits for at most the picture in hand and
            // abandons the queued ones.
            if (stop_) return;
            work = std::move(toDecode_.front());
            toDecode_.pop_front();
        }
        // Decoded with the mutex released, so the main thread can queue and collect work
        // meanwhile.
        DecodedPicture picture = decodePicture(work.second, settings_.limits);
        std::lock_guard lock(mutex_);
        decoded_.push_back({std::move(work.first), std::move(picture)});
    }
}

void PictureLoader::poll() {
    std::deque<Decoded> ready;
    {
        // The lock covers only the swap. finish() runs callbacks, and these may start loads that
        // need the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        ready.swap(decoded_);
    }
    for (auto& d : ready) finish(d.url, std::move(d.picture));
}

void PictureLoader::finish(const std::string& url, DecodedPicture picture) {
    auto it = jobs_.find(url);
    if (it == jobs_.end()) return;
    Job& job = it->second;
    if (!picture.ok()) {
        // Stored bytes that do not decode are dropped; otherwise the next 304 would lead back to
        // them. This load still fails, and the next one fetches the whole picture.
        if (job.fromCache) cache_.remove(url);
        fail(url, picture.error);
        return;
    }
    if (!job.fromCache) cache_.store(url, job.bytes, job.etag, job.lastModified);
    PictureResult result;
    result.fromCache = job.fromCache;
    // The counter gives each decode its own name: an address loaded twice may get "#1" and later
    // "#2". All waiters of one job share the sprite.
    result.sprite = Sprite::pixels(url + "#" + std::to_string(++spriteCounter_), picture.width, picture.height,
                                   std::move(picture.rgba));
    // The job is gone before the first callback runs, so a callback that loads the same address
    // again opens a new job instead of joining a finished one.
    auto waiters = std::move(job.waiters);
    jobs_.erase(it);
    for (auto& [ticket, cb] : waiters) {
        tickets_.erase(ticket);
        if (cb) cb(result);
    }
}

void PictureLoader::fail(const std::string& url, const std::string& error) {
    auto it = jobs_.find(url);
    // Without waiters nothing is logged, but the job is still removed below.
    if (it == jobs_.end()) return;
    // One line per failed address, however many views asked for it.
    if (!it->second.waiters.empty()) log().warn("picture refused (" + error + "): " + shortUrl(url));
    PictureResult result;
    result.error = error;
    auto waiters = std::move(it->second.waiters);
    jobs_.erase(it);
    for (auto& [ticket, cb] : waiters) {
        tickets_.erase(ticket);
        if (cb) cb(result);
    }
}

void PictureLoader::waitIdle(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!jobs_.empty() && std::chrono::steady_clock::now() < end) {
        web_.waitAll(0.02);
        poll();
        // The web client may be idle while the worker still decodes, so a short sleep keeps this
        // loop from spinning.
        if (!jobs_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace engine
