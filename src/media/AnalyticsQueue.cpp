/*
 * Keeps events in two SQLite tables, one for the rows and one for a running count of evicted rows.
 * The constructor opens the file, creates what is absent and loads the row count; if any of that
 * fails, db_ is null and the queue stays inert: push() does nothing, front() is empty, size() and
 * dropped() give 0. A sender reads with front(), then confirms with removeThrough() and
 * clearDropped(), so reading alone never removes anything.
 */
#include "media/AnalyticsQueue.h"

#include <sqlite3.h>

#include "engine/io/Log.h"

AnalyticsQueue::AnalyticsQueue(const std::filesystem::path& file, std::size_t limit) : limit_(limit) {
    std::error_code ec;
    // A failure here is only kept in ec; sqlite3_open then fails on the absent folder and that is
    // what gets logged.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (sqlite3_open(file.string().c_str(), &db_) != SQLITE_OK) {
        // The message belongs to the handle, so it is read before the close. SQLite can hand back
        // a handle even when opening fails, and it still has to be closed.
        engine::log().warn("analytics: cannot open " + file.string() + ": " + sqlite3_errmsg(db_));
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, 200);
    // AUTOINCREMENT keeps a deleted row's seq from being reused, even after the table has been
    // emptied. INSERT OR IGNORE leaves an earlier run's dropped count as it was.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") ||
        !exec("CREATE TABLE IF NOT EXISTS events (seq INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
              "params TEXT NOT NULL, at INTEGER NOT NULL)") ||
        !exec("CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL)") ||
        !exec("INSERT OR IGNORE INTO counters VALUES ('dropped', 0)")) {
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    count_ = static_cast<std::size_t>(scalar("SELECT COUNT(*) FROM events"));
}

AnalyticsQueue::~AnalyticsQueue() {
    if (db_) sqlite3_close(db_);
}

bool AnalyticsQueue::exec(const char* sql) const {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    engine::log().warn(std::string("analytics: ") + (error ? error : "sqlite error"));
    sqlite3_free(error);
    return false;
}

std::int64_t AnalyticsQueue::scalar(const char* sql) const {
    if (!db_) return 0;
    sqlite3_stmt* st = nullptr;
    std::int64_t value = 0;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return value;
}

// Insert, eviction and the dropped count share one transaction, so the file never holds an
// eviction that was not counted.
void AnalyticsQueue::push(const std::string& name, const std::string& params, std::int64_t at) {
    if (!db_) return;
    exec("BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO events (name, params, at) VALUES (?, ?, ?)", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, params.c_str(), static_cast<int>(params.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 3, at);
    if (sqlite3_step(st) == SQLITE_DONE) ++count_;
    sqlite3_finalize(st);
    // With limit 10000 and 10001 rows, over is 1 and the lowest seq goes. A file holding 10500
    // rows from a run with a larger limit loses 501 at the first push.
    const std::int64_t over = static_cast<std::int64_t>(count_) - static_cast<std::int64_t>(limit_);
    if (over > 0) {
        count_ = limit_;
        sqlite3_prepare_v2(db_, "DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq LIMIT ?)", -1,
                           &st, nullptr);
        sqlite3_bind_int64(st, 1, over);
        sqlite3_step(st);
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db_, "UPDATE counters SET value = value + ? WHERE name = 'dropped'", -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, over);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    exec("COMMIT");
}

std::vector<AnalyticsQueue::Event> AnalyticsQueue::front(std::size_t count) const {
    std::vector<Event> events;
    if (!db_) return events;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT seq, name, params, at FROM events ORDER BY seq LIMIT ?", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, static_cast<std::int64_t>(count));
    while (sqlite3_step(st) == SQLITE_ROW) {
        Event e;
        e.seq = sqlite3_column_int64(st, 0);
        // SQLite's text pointer is valid only until the next step, so it is copied into the string
        // here.
        e.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        e.params = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        e.at = sqlite3_column_int64(st, 3);
        events.push_back(std::move(e));
    }
    sqlite3_finalize(st);
    return events;
}

void AnalyticsQueue::removeThrough(std::int64_t seq) {
    if (!db_) return;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "DELETE FROM events WHERE seq <= ?", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, seq);
    sqlite3_step(st);
    sqlite3_finalize(st);
    // Counted afresh instead of subtracting a batch size, because push() may have evicted some of
    // those rows meanwhile.
    count_ = static_cast<std::size_t>(scalar("SELECT COUNT(*) FROM events"));
}

std::size_t AnalyticsQueue::size() const { return count_; }

std::int64_t AnalyticsQueue::dropped() const {
    return scalar("SELECT value FROM counters WHERE name = 'dropped'");
}

void AnalyticsQueue::clearDropped(std::int64_t reported) {
    if (!db_) return;
    sqlite3_stmt* st = nullptr;
    // Subtracts instead of zeroing: if 5 were reported and 2 more were dropped during the request,
    // 7 - 5 leaves 2 for the next batch.
    sqlite3_prepare_v2(db_, "UPDATE counters SET value = MAX(0, value - ?) WHERE name = 'dropped'", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, reported);
    sqlite3_step(st);
    sqlite3_finalize(st);
}
