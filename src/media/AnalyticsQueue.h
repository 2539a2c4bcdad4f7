#pragma once
// The events waiting for the analytics service, in an SQLite file under the data folder, so that
// nothing is lost while the service is away or refuses, or when the game stops meanwhile.
//
// Decisions:
// - Bounded: past `limit` events the oldest go first, and a count of what was dropped is kept in
//   the same file (it travels with the next batch).
// - Every event gets a sequence number that never repeats for this install; the service stores an
//   (install, sequence) pair once, so a batch sent again after a lost answer is not counted twice.
// - The file runs in WAL mode with normal syncing: an insert costs microseconds, not a disk flush,
//   so logging an event never holds up a frame; a crash loses at most the last moments.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

class AnalyticsQueue {
  public:
    struct Event {
        std::int64_t seq = 0;
        std::string name;
        std::string params;  // compact JSON text of an object; "" for none
        std::int64_t at = 0;  // seconds since 1970, UTC
    };

    // Opens (or creates) the queue file; ok() tells whether it worked.
    AnalyticsQueue(const std::filesystem::path& file, std::size_t limit);
    ~AnalyticsQueue();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    bool ok() const { return db_ != nullptr; }
    void push(const std::string& name, const std::string& params, std::int64_t at);
    // The oldest events, at most `count`.
    std::vector<Event> front(std::size_t count) const;
    // Removes every event up to and including `seq` (a batch the service took).
    void removeThrough(std::int64_t seq);
    std::size_t size() const;
    std::int64_t dropped() const;
    // Forgets the dropped count once the service has been told.
    void clearDropped(std::int64_t reported);

  private:
    bool exec(const char* sql) const;
    std::int64_t scalar(const char* sql) const;
    sqlite3* db_ = nullptr;
    std::size_t limit_;
    std::size_t count_ = 0;
};
