/*
 * Maps each address to a file named by a hash of it, with entries_ as the working state and
 * index.json as its copy on disk. The constructor reads the index back and skips entries whose
 * name or file does not check out. store() writes the picture and then the index, while read()
 * compares the file's size before handing out bytes. Both stamp the entry from useCounter_, which
 * evict() compares to choose what goes; evict() leaves saving to its callers.
 */
#include "engine/io/PictureCache.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
constexpr const char* kIndex = "index.json";

// FNV-1a 64 over the address; the index keeps the address itself, so a collision only costs a miss.
std::uint64_t fnv1a(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    // Unsigned, so a byte such as 0xE9 mixes in as 233 and is not sign-extended over the high bits
    // where char is signed.
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}
}  // namespace

PictureCache::PictureCache(fs::path folder, std::uint64_t maxBytes) : folder_(std::move(folder)), maxBytes_(maxBytes) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    load();
}

// Sixteen hex digits and the extension make 20 characters, which fit the buffer. load() recomputes
// this name, so changing the hash or the format makes it skip the entries of an existing index.
std::string PictureCache::fileNameFor(const std::string& url) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx.pic", static_cast<unsigned long long>(fnv1a(url)));
    return buf;
}

void PictureCache::load() {
    auto text = readFile(folder_ / kIndex);
    if (!text) return;
    // With exceptions off, broken JSON gives a discarded value, which fails the is_object() test
    // below.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("entries") || !doc["entries"].is_array()) {
        log().warn("picture cache index unreadable; starting empty");
        return;
    }
    // Carried over from the last run, so new uses rank above those already in the index.
    useCounter_ = doc.value("counter", std::uint64_t{0});
    for (const auto& e : doc["entries"]) {
        if (!e.is_object()) continue;
        Entry entry;
        entry.url = e.value("url", "");
        entry.file = e.value("file", "");
        entry.etag = e.value("etag", "");
        entry.lastModified = e.value("lastModified", "");
        entry.bytes = e.value("bytes", std::uint64_t{0});
        entry.lastUse = e.value("lastUse", std::uint64_t{0});
        // Only names this cache makes: an edited index cannot point outside the folder.
        if (entry.url.empty() || entry.file != fileNameFor(entry.url)) continue;
        std::error_code ec;
        if (!fs::is_regular_file(folder_ / entry.file, ec)) continue;
        entries_[entry.url] = entry;
    }
}

void PictureCache::save() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [url, e] : entries_)
        list.push_back({{"url", e.url},
                        {"file", e.file},
                        {"etag", e.etag},
                        {"lastModified", e.lastModified},
                        {"bytes", e.bytes},
                        {"lastUse", e.lastUse}});
    nlohmann::json doc = {{"counter", useCounter_}, {"entries", list}};
    if (!writeFileAtomic(folder_ / kIndex, doc.dump())) log().warn("cannot write the picture cache index");
}

std::optional<PictureCache::Entry> PictureCache::find(const std::string& url) const {
    auto it = entries_.find(url);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::vector<std::uint8_t>> PictureCache::read(const std::string& url) {
    auto it = entries_.find(url);
    if (it == entries_.end()) return std::nullopt;
    auto text = readFile(folder_ / it->second.file);
    // A length other than the recorded one, say 4096 bytes where the entry says 5000, means the
    // file is not what was stored. Dropping the entry makes the next request ask for the whole
    // picture.
    if (!text || text->size() != it->second.bytes) {
        remove(url);
        return std::nullopt;
    }
    it->second.lastUse = ++useCounter_;
    save();
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

void PictureCache::store(const std::string& url, const std::vector<std::uint8_t>& bytes, const std::string& etag,
                         const std::string& lastModified) {
    // A picture larger than the whole bound would make evict() drop all the others and then the
    // picture itself.
    if (bytes.size() > maxBytes_) return;
    Entry e;
    e.url = url;
    e.file = fileNameFor(url);
    e.etag = etag;
    e.lastModified = lastModified;
    e.bytes = bytes.size();
    e.lastUse = ++useCounter_;
    // Another address with the same file name loses its place.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = (it->second.file == e.file && it->first != url) ? entries_.erase(it) : std::next(it);
    // The file goes before the index: if the run stops in between, a new address is absent from
    // the index rather than listed without its picture.
    if (!writeFileAtomic(folder_ / e.file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        log().warn("cannot write a picture into the cache");
        return;
    }
    entries_[url] = e;
    evict();
    save();
}

void PictureCache::remove(const std::string& url) {
    auto it = entries_.find(url);
    if (it == entries_.end()) return;
    std::error_code ec;
    fs::remove(folder_ / it->second.file, ec);
    entries_.erase(it);
    save();
}

// The list is empty for an unknown address or an entry without validators, which leaves the
// request a plain GET.
std::vector<std::string> PictureCache::revalidationHeaders(const std::string& url) const {
    std::vector<std::string> h;
    auto it = entries_.find(url);
    if (it == entries_.end()) return h;
    if (!it->second.etag.empty()) h.push_back("If-None-Match: " + it->second.etag);
    if (!it->second.lastModified.empty()) h.push_back("If-Modified-Since: " + it->second.lastModified);
    return h;
}

std::uint64_t PictureCache::totalBytes() const {
    std::uint64_t total = 0;
    for (const auto& [url, e] : entries_) total += e.bytes;
    return total;
}

void PictureCache::setMaxBytes(std::uint64_t bytes) {
    maxBytes_ = bytes;
    evict();
    save();
}

// Rescans for the smallest lastUse until the total fits. With a bound of 100 and pictures of 60,
// 30 and 50 bytes stored in that order, the total of 140 loses the 60 and stops at 80. A picture
// just stored has the highest stamp and fits the bound alone, so it stays.
void PictureCache::evict() {
    while (totalBytes() > maxBytes_ && !entries_.empty()) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        std::error_code ec;
        fs::remove(folder_ / oldest->second.file, ec);
        entries_.erase(oldest);
    }
}

}  // namespace engine
