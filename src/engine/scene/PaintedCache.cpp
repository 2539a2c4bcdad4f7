/*
 * Stores RGBA pictures as one checked binary file each and reads them back. read() works straight
 * from disk on the caller's thread and takes no lock, while write() only queues a job that
 * writerLoop() later hands to store(). The mutex guards the queue and the two flags stopping_ and
 * writing_, and one condition variable serves both the writer and flush(). store() and read() must
 * agree on the field order: magic, art version, key, width, height, pixels, checksum.
 */
#include "engine/scene/PaintedCache.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace engine {

namespace {

constexpr char kMagic[8] = {'C', 'G', 'P', 'A', 'I', 'N', 'T', '1'};

// Serves both the file names and the pixel checksum, so changing a constant here makes existing
// files unfindable and their checksums wrong. The multiplication wraps modulo 2^64 by design.
std::uint64_t fnv1a(const void* data, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

void put32(std::string& out, std::uint32_t v) {
    // Lowest byte first whatever the machine's own order: 258 is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads little-endian fields from a file's bytes; any read past the end fails the whole file.
struct Reader {
    const std::string& b;
    std::size_t at = 0;
    bool ok = true;
    std::uint64_t take(int bytes) {
        // The subtraction can't wrap, because `at` never passes the end of b. Once ok is false
        // every later take returns 0.
        if (!ok || b.size() - at < static_cast<std::size_t>(bytes)) return ok = false, 0;
        std::uint64_t v = 0;
        // The cast to an unsigned byte comes first: where char is signed, 0x80 would otherwise
        // widen with all its upper bits set.
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t(static_cast<std::uint8_t>(b[at + i])) << (8 * i);
        at += static_cast<std::size_t>(bytes);
        return v;
    }
    bool matches(const std::string& s) {
        // A failed take returns 0, which equals the length of an empty s, hence the separate test
        // of ok.
        if (take(4) != s.size() || !ok || b.size() - at < s.size() || b.compare(at, s.size(), s) != 0)
            return false;
        at += s.size();
        return true;
    }
};

std::size_t pixelBytes(int width, int height) {
    // Widened before multiplying, so the product isn't computed in int.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

}  // namespace

PaintedCache::PaintedCache(std::filesystem::path dir, std::string artVersion)
    : dir_(std::move(dir)), artVersion_(std::move(artVersion)) {}

PaintedCache::~PaintedCache() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The writer leaves its loop only when the queue is empty, so this join also waits for the
    // jobs still queued.
    if (writer_.joinable()) writer_.join();
}

std::filesystem::path PaintedCache::fileFor(const std::string& key, int width, int height) const {
    // Key "a" at 20 by 10 hashes "a@20x10", so each size of a picture gets its own name. Should
    // two names collide, read() still compares the full key and size.
    const std::string sized = key + "@" + std::to_string(width) + "x" + std::to_string(height);
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.rgba",
                  static_cast<unsigned long long>(fnv1a(sized.data(), sized.size())));
    return dir_ / artVersion_.substr(0, 16) / name;
}

std::optional<std::vector<std::uint8_t>> PaintedCache::read(const std::string& key, int width, int height) const {
    if (width <= 0 || height <= 0) return std::nullopt;
    const auto bytes = readFile(fileFor(key, width, height));
    if (!bytes) return std::nullopt;
    Reader r{*bytes};
    if (bytes->compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0) return std::nullopt;
    r.at = sizeof kMagic;
    if (!r.matches(artVersion_) || !r.matches(key)) return std::nullopt;
    if (r.take(4) != static_cast<std::uint32_t>(width) || r.take(4) != static_cast<std::uint32_t>(height) || !r.ok)
        return std::nullopt;
    const std::size_t n = pixelBytes(width, height);
    // The exact length is checked before the copy, which keeps both iterators inside the file.
    // With a 64-byte version, a 10-byte key and 2x2 pixels, r.at is 98 and the file must be 98 +
    // 16 + 8 = 122 bytes.
    if (bytes->size() != r.at + n + 8) return std::nullopt;
    std::vector<std::uint8_t> rgba(bytes->begin() + static_cast<std::ptrdiff_t>(r.at),
                                   bytes->begin() + static_cast<std::ptrdiff_t>(r.at + n));
    r.at += n;
    if (r.take(8) != fnv1a(rgba.data(), rgba.size())) return std::nullopt;
    return rgba;
}

void PaintedCache::write(const std::string& key, int width, int height, std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != pixelBytes(width, height)) return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back({key, width, height, std::move(rgba)});
        // Started on the first write, under the lock, so two callers can't both start a thread.
        // The new thread waits for the mutex until this block ends.
        if (!writer_.joinable()) writer_ = std::thread([this] { writerLoop(); });
    }
    changed_.notify_all();
}

void PaintedCache::flush() {
    std::unique_lock lock(mutex_);
    // An empty queue isn't enough: the last job has left it while store() is still running, and
    // writing_ covers that gap.
    changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void PaintedCache::writerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        Job job = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        // Unlocked during disk work so that write() callers don't wait for it. swept_ and
        // bytesOnDisk_ need no lock, as only this thread touches them.
        lock.unlock();
        if (!swept_) sweepOtherVersions();
        store(job);
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

void PaintedCache::sweepOtherVersions() {
    swept_ = true;
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string mine = artVersion_.substr(0, 16);
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so an entry that can't be removed doesn't end the walk, which
        // stops on ec.
        std::error_code e2;
        if (it->path().filename() != mine) fs::remove_all(it->path(), e2);
    }
    for (fs::directory_iterator it(dir_ / mine, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        const auto size = it->file_size(e2);
        if (!e2) bytesOnDisk_ += size;
    }
}

void PaintedCache::store(const Job& job) {
    std::string out;
    out.reserve(job.rgba.size() + job.key.size() + artVersion_.size() + 40);
    out.append(kMagic, sizeof kMagic);
    put32(out, static_cast<std::uint32_t>(artVersion_.size()));
    out += artVersion_;
    put32(out, static_cast<std::uint32_t>(job.key.size()));
    out += job.key;
    put32(out, static_cast<std::uint32_t>(job.width));
    put32(out, static_cast<std::uint32_t>(job.height));
    out.append(reinterpret_cast<const char*>(job.rgba.data()), job.rgba.size());
    put64(out, fnv1a(job.rgba.data(), job.rgba.size()));
    // The header counts too: from an empty folder, fifteen different 1024x1024 pictures of 4 MiB
    // fit under 64 MiB, but a sixteenth doesn't.
    if (bytesOnDisk_ + out.size() > kMaxBytes) return;
    const auto path = fileFor(job.key, job.width, job.height);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (writeFileAtomic(path, out)) bytesOnDisk_ += out.size();
    else log().warn("painted picture not cached: " + path.string());
}

}  // namespace engine
