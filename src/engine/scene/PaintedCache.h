#pragma once
// Pictures painted by code, kept on disk between runs: a start with a warm cache reads the pixels
// instead of painting them again.
//
// Decisions:
// - A file is found by the art version, the picture's paint key and its pixel size, and holds all
//   three again, so a file of other art, another picture or another size is never taken for it.
// - The art version is a SHA-256 that the build computes over the painters' sources (every
//   *Art.cpp/.h, the style's colours, the sprites and this cache), so any change to a painter
//   leaves the old files unread without anyone remembering to bump a number. Folders of other
//   versions are deleted when the cache is first used.
// - A file that is short, foreign or whose pixels fail their checksum is ignored: the picture is
//   painted and written again. Nothing read from disk can crash the reader.
// - Writes go through one writer thread (temporary file and rename), never the frame's thread;
//   the folder is bounded: past kMaxBytes nothing more is written.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class PaintedCache {
  public:
    static constexpr std::uintmax_t kMaxBytes = 64u << 20;

    // dir: the cache's own folder (made when first written); artVersion: see the decisions above.
    PaintedCache(std::filesystem::path dir, std::string artVersion);
    ~PaintedCache();  // waits for the writes still queued
    PaintedCache(const PaintedCache&) = delete;
    PaintedCache& operator=(const PaintedCache&) = delete;

    // RGBA pixels of width x height stored for the key, or nothing. Any thread.
    std::optional<std::vector<std::uint8_t>> read(const std::string& key, int width, int height) const;
    // Queues the pixels to be written. Any thread.
    void write(const std::string& key, int width, int height, std::vector<std::uint8_t> rgba);
    // Returns once every queued write is on disk.
    void flush();

    // The file that holds (or would hold) the picture.
    std::filesystem::path fileFor(const std::string& key, int width, int height) const;
    const std::string& artVersion() const { return artVersion_; }

  private:
    struct Job {
        std::string key;
        int width, height;
        std::vector<std::uint8_t> rgba;
    };
    void writerLoop();
    void sweepOtherVersions();
    void store(const Job& job);

    std::filesystem::path dir_;
    std::string artVersion_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    bool writing_ = false;
    bool stopping_ = false;
    bool swept_ = false;
    std::uintmax_t bytesOnDisk_ = 0;
    std::thread writer_;
};

// The art version of this build (see PaintedCache's decisions).
const char* builtArtVersion();

}  // namespace engine
