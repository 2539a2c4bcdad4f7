#pragma once
// Downloaded pictures on disk, keyed by address, with the validators the server sent (ETag,
// Last-Modified) so a later request can ask "changed since?" and get a 304 without the body.
// Bounded in bytes; the least recently used pictures go first. Main thread only.
//
// Decision: one small JSON index beside the files, written atomically after each change; a lost
// or broken index empties the cache (it is only a cache) rather than trusting stray files.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class PictureCache {
  public:
    struct Entry {
        std::string url;
        std::string file;  // name inside the folder
        std::string etag;
        std::string lastModified;
        std::uint64_t bytes = 0;
        std::uint64_t lastUse = 0;  // a counter, higher is more recent
    };

    PictureCache(std::filesystem::path folder, std::uint64_t maxBytes);

    std::optional<Entry> find(const std::string& url) const;
    // The stored bytes (and marks the picture as used); nothing when missing or unreadable.
    std::optional<std::vector<std::uint8_t>> read(const std::string& url);
    // Keeps a picture, then evicts the least recently used ones over the bound.
    void store(const std::string& url, const std::vector<std::uint8_t>& bytes, const std::string& etag,
               const std::string& lastModified);
    void remove(const std::string& url);
    // Request headers that ask the server whether the stored copy is still current.
    std::vector<std::string> revalidationHeaders(const std::string& url) const;

    std::uint64_t totalBytes() const;
    std::size_t size() const { return entries_.size(); }
    std::uint64_t maxBytes() const { return maxBytes_; }
    void setMaxBytes(std::uint64_t bytes);

  private:
    void load();
    void save() const;
    void evict();
    static std::string fileNameFor(const std::string& url);

    std::filesystem::path folder_;
    std::uint64_t maxBytes_;
    std::uint64_t useCounter_ = 0;
    std::map<std::string, Entry> entries_;
};

}  // namespace engine
