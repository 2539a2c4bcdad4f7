#pragma once
// Remote pictures: download (through the engine's web client), a revalidating disk cache,
// decoding off the main thread, and the finished picture handed back on the main thread.
//
//   auto ticket = engine.pictures().load(url, [](const PictureResult& r) { if (r.ok()) show(r.sprite); });
//   engine.pictures().cancel(ticket);  // the view went away: its callback never runs
//
// Decisions:
// - Many views asking for one address at once share one transfer and one decode.
// - A stored copy is revalidated with a conditional GET; a 304 decodes the stored bytes. When the
//   network fails the stored copy is shown rather than nothing.
// - Only pictures that decoded are stored, so a broken or refused answer never poisons the cache.
// - Decoding, and writing a fresh picture's bytes into the cache, run on one worker thread (a
//   table's five pictures must not stall frames); the callbacks and the cache's index stay on the
//   main thread, in poll(), frame step 2, like the web client's.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/PictureCache.h"
#include "engine/io/PictureDecode.h"
#include "engine/io/WebClient.h"
#include "engine/scene/Sprite.h"

namespace engine {

struct PictureLoaderSettings {
    std::uint64_t maxDownloadBytes = 4ull << 20;
    PictureLimits limits;
    std::uint64_t cacheBytes = 32ull << 20;
    // false: decode inside poll() on the calling thread (tests with a manual clock).
    bool decodeOnWorker = true;
};

struct PictureResult {
    SpriteRef sprite;   // RGBA pixels, or nullptr on failure
    std::string error;  // why it failed
    bool fromCache = false;
    bool ok() const { return sprite != nullptr; }
};
using PictureCallback = std::function<void(const PictureResult&)>;

class PictureLoader {
  public:
    using Ticket = std::uint64_t;

    PictureLoader(WebClient& web, std::filesystem::path cacheFolder, PictureLoaderSettings settings = {});
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    Ticket load(const std::string& url, PictureCallback done);
    // Forgets one caller; the transfer is dropped when nobody else waits for that address.
    void cancel(Ticket ticket);
    // Frame step 2, after the web client: hands finished pictures to their callers.
    void poll();
    // Polls the web client and this loader until nothing is pending or the seconds have passed.
    void waitIdle(double seconds);

    std::size_t pending() const { return jobs_.size(); }
    // Requests sent to the network since start (a shared transfer counts once).
    std::uint64_t transfers() const { return transfers_; }
    PictureCache& cache() { return cache_; }
    const PictureLoaderSettings& settings() const { return settings_; }

  private:
    struct Job {
        std::string url;
        std::map<Ticket, PictureCallback> waiters;
        WebOp op;
        bool revalidating = false;
        bool decoding = false;
        bool fromCache = false;
        std::string etag, lastModified;
    };
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
    struct Work {
        std::string url;
        Bytes bytes;
        bool store = false;  // a fresh download: written to the cache once it decoded
    };
    struct Decoded {
        std::string url;
        DecodedPicture picture;
        std::uint64_t storedBytes = 0;  // written to the cache's file for the address; 0: not written
    };
    Decoded decodeWork(const Work& work) const;

    void startFetch(Job& job, bool conditional);
    void onAnswer(const std::string& url, const WebResponse& r);
    void decode(Job& job, std::vector<std::uint8_t> bytes, bool fromCache);
    void finish(Decoded& decoded);
    void fail(const std::string& url, const std::string& error);
    void workerLoop();

    WebClient& web_;
    PictureCache cache_;
    PictureLoaderSettings settings_;
    std::map<std::string, Job> jobs_;
    std::map<Ticket, std::string> tickets_;
    Ticket lastTicket_ = 0;
    std::uint64_t transfers_ = 0;
    std::uint64_t spriteCounter_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Work> toDecode_;
    std::deque<Decoded> decoded_;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace engine
