/*
 * Reads and changes work on the map values_ alone, and SQLite is touched only when the store opens
 * or saves. Setters and deleteKey() note the key in dirty_, while deleteAll() raises clearAll_
 * instead. save() turns these marks into a list of changes for commit() and drops them only once
 * that succeeds. SqlitePreferences::open() fills the map through load() and returns a store in
 * every case, with or without a database behind it.
 */
#include "engine/io/Preferences.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>

#include "engine/io/Log.h"

namespace fs = std::filesystem;

namespace engine {

// --- Preferences ---

long long Preferences::getInt64(const std::string& key, long long def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<long long>(&it->second)) return *v;
    return def;
}

int Preferences::getInt(const std::string& key, int def) const {
    return static_cast<int>(getInt64(key, def));
}

// Only a stored double counts: after setInt("v", 1), getFloat("v", 0.5f) gives 0.5, not 1.
float Preferences::getFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<double>(&it->second)) return static_cast<float>(*v);
    return def;
}

std::string Preferences::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}

void Preferences::setInt(const std::string& key, long long value) {
    values_[key] = value;
    changed(key);
}

void Preferences::setFloat(const std::string& key, double value) {
    values_[key] = value;
    changed(key);
}

void Preferences::setString(const std::string& key, std::string value) {
    values_[key] = std::move(value);
    changed(key);
}

void Preferences::deleteKey(const std::string& key) {
    values_.erase(key);
    // Marked even when the key was absent; the delete then simply matches no row.
    changed(key);
}

void Preferences::deleteAll() {
    values_.clear();
    // Clearing the whole table covers the earlier changes. Keys set after this call are marked
    // again and written after the wipe.
    dirty_.clear();
    clearAll_ = true;
}

void Preferences::changed(const std::string& key) {
    dirty_.insert(key);
}

bool Preferences::save() {
    // Counts the call itself, so a save with nothing to write or a failed one is included.
    ++saves_;
    if (dirty_.empty() && !clearAll_) return true;
    std::map<std::string, std::optional<Value>> changes;
    // Only keys were recorded, so the value is looked up now: setting a key to 1 and then 2 writes
    // one row holding 2, and a key no longer in the map becomes a deletion.
    for (auto& key : dirty_) {
        auto it = values_.find(key);
        changes[key] = it == values_.end() ? std::nullopt : std::optional<Value>(it->second);
    }
    // On failure the marks stay, so the next save() tries the same changes again.
    if (!commit(changes, clearAll_)) return false;
    dirty_.clear();
    clearAll_ = false;
    return true;
}

// --- SqlitePreferences ---

struct SqlitePreferences::Db {
    sqlite3* handle = nullptr;
    ~Db() {
        // SQLite usually hands out a handle even when opening fails, and that one must be closed
        // too.
        if (handle) sqlite3_close_v2(handle);
    }
};

namespace {
bool exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        log().warn(std::string("preferences: ") + (err ? err : "error") + " in " + sql);
        sqlite3_free(err);
        return false;
    }
    return true;
}

std::string timeStamp() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
}  // namespace

// Defined here because unique_ptr needs the complete Db type to destroy it.
SqlitePreferences::~SqlitePreferences() = default;

std::unique_ptr<SqlitePreferences> SqlitePreferences::open(const fs::path& file) {
    std::unique_ptr<SqlitePreferences> p(new SqlitePreferences());
    p->file_ = file;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    LoadResult result = p->load();
    if (result == LoadResult::Ok) return p;
    // Closes the database before its file is renamed, and drops rows read before the failure.
    p->db_.reset();
    p->values_.clear();
    if (result == LoadResult::Broken && fs::exists(file, ec)) {
        // Unreadable: put the file (and its journal) aside and start with defaults.
        fs::path aside = file;
        aside += ".broken-" + timeStamp();
        fs::rename(file, aside, ec);
        // The journal files follow under the same new name, so they still match their database and
        // the fresh one does not meet an old journal.
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::path side = file;
            side += suffix;
            if (fs::exists(side, ec)) {
                fs::path sideAside = aside;
                sideAside += suffix;
                fs::rename(side, sideAside, ec);
            }
        }
        p->setAside_ = aside;
        log().error("preferences file " + file.string() + " was unreadable; set aside as " + aside.string() +
                    ", starting with defaults");
        // With the old file moved away, this creates an empty database at the same path.
        result = p->load();
    }
    if (result != LoadResult::Ok) {
        // Without a handle, commit() refuses, so save() reports false while reads and setters go
        // on working.
        p->db_.reset();
        p->values_.clear();
        log().error("preferences: cannot open " + file.string() + "; keeping them in memory only");
    }
    return p;
}

SqlitePreferences::LoadResult SqlitePreferences::load() {
    db_ = std::make_unique<Db>();
    // Corrupt and "not a database" mean a broken file; anything else (busy, no permission, no
    // space, a folder in the way) leaves the file alone.
    auto failure = [this] {
        // The mask reduces an extended code to its primary one: 267 & 0xff is 11, SQLITE_CORRUPT.
        const int code = db_->handle ? (sqlite3_errcode(db_->handle) & 0xff) : SQLITE_CANTOPEN;
        return code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? LoadResult::Broken : LoadResult::Unavailable;
    };
    if (sqlite3_open_v2(file_.c_str(), &db_->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return failure();
    // Waits up to two seconds for another connection's lock before giving up as busy.
    sqlite3_busy_timeout(db_->handle, 2000);
    sqlite3_stmt* st = nullptr;
    // A sound database answers with the single row "ok"; otherwise the rows describe the damage.
    if (sqlite3_prepare_v2(db_->handle, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return failure();
    const int rc0 = sqlite3_step(st);
    if (rc0 != SQLITE_ROW) {
        sqlite3_finalize(st);
        return failure();
    }
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const bool ok = text && std::string(text) == "ok";
    sqlite3_finalize(st);
    if (!ok) return LoadResult::Broken;
    // Runs only after the check has passed. The value column has no declared type, so SQLite keeps
    // each value as it was bound: a double 1.0 comes back as SQLITE_FLOAT, which the switch below
    // relies on.
    if (!exec(db_->handle, "PRAGMA journal_mode=WAL") || !exec(db_->handle, "PRAGMA synchronous=FULL") ||
        !exec(db_->handle, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value)"))
        return failure();
    if (sqlite3_prepare_v2(db_->handle, "SELECT key, value FROM prefs", -1, &st, nullptr) != SQLITE_OK)
        return failure();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!k) continue;
        std::string key(k);
        switch (sqlite3_column_type(st, 1)) {
            case SQLITE_INTEGER:
                values_[key] = static_cast<long long>(sqlite3_column_int64(st, 1));
                break;
            case SQLITE_FLOAT:
                values_[key] = sqlite3_column_double(st, 1);
                break;
            case SQLITE_TEXT:
                // The explicit length keeps text with embedded zero bytes whole.
                values_[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                           static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
                break;
            default:
                break;  // NULL or BLOB: not ours, skipped
        }
    }
    sqlite3_finalize(st);
    // The loop also ends on an error, so only SQLITE_DONE proves that all rows were read.
    return rc == SQLITE_DONE ? LoadResult::Ok : failure();
}

bool SqlitePreferences::commit(const std::map<std::string, std::optional<Value>>& changes, bool clearFirst) {
    if (!db_ || !db_->handle) {
        log().error("preferences: not saved, " + file_.string() + " could not be opened");
        return false;
    }
    sqlite3* db = db_->handle;
    // Takes the write lock at once, so a competing writer is met here, before anything has
    // changed.
    if (!exec(db, "BEGIN IMMEDIATE")) return false;
    // The wipe comes before the puts, or it would remove the rows just written. From here on, the
    // first failure makes ok false and skips the remaining steps.
    bool ok = !clearFirst || exec(db, "DELETE FROM prefs");
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?, ?)", -1, &put,
                                  nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?", -1, &del, nullptr) == SQLITE_OK;
    for (auto it = changes.begin(); ok && it != changes.end(); ++it) {
        const auto& [key, value] = *it;
        sqlite3_stmt* st = value ? put : del;
        // A statement that has been stepped must be reset before it accepts new bindings.
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value) {
            if (auto* i = std::get_if<long long>(&*value))
                sqlite3_bind_int64(st, 2, *i);
            else if (auto* d = std::get_if<double>(&*value))
                sqlite3_bind_double(st, 2, *d);
            else {
                const auto& s = std::get<std::string>(*value);
                sqlite3_bind_text(st, 2, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            }
        }
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    // Finalizing null does nothing, so this also suits a prepare that failed or was skipped.
    sqlite3_finalize(put);
    sqlite3_finalize(del);
    if (ok && exec(db, "COMMIT")) return true;
    // Read before ROLLBACK, which would replace the message.
    log().error("preferences: save failed: " + std::string(sqlite3_errmsg(db)));
    // Undoes the wipe and any rows already written, so the file keeps its previous contents.
    exec(db, "ROLLBACK");
    return false;
}

}  // namespace engine
