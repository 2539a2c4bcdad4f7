#pragma once
// The key-value store for preferences: ints, floats and strings under string keys.
// Writes are visible at once; save() makes them durable, all in one transaction.
// Reading a key stored with another type gives the default.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace engine {

class Preferences {
  public:
    using Value = std::variant<long long, double, std::string>;
    virtual ~Preferences() = default;

    int getInt(const std::string& key, int def = 0) const;
    long long getInt64(const std::string& key, long long def = 0) const;
    float getFloat(const std::string& key, float def = 0) const;
    std::string getString(const std::string& key, const std::string& def = {}) const;
    void setInt(const std::string& key, long long value);
    void setFloat(const std::string& key, double value);
    void setString(const std::string& key, std::string value);
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    void deleteKey(const std::string& key);
    void deleteAll();
    // Writes every change since the last save; false (and a log line) when the disk refused.
    bool save();
    // Number of save() calls so far (tests check that a screen saved).
    int saveCount() const { return saves_; }
    const std::map<std::string, Value>& values() const { return values_; }

  protected:
    Preferences() = default;
    // Writes the changed keys (value or deletion) in one transaction.
    virtual bool commit(const std::map<std::string, std::optional<Value>>& changes, bool clearFirst) = 0;
    std::map<std::string, Value> values_;

  private:
    void changed(const std::string& key);
    std::set<std::string> dirty_;
    bool clearAll_ = false;
    int saves_ = 0;
};

// Kept only in memory: for tests.
class MemoryPreferences : public Preferences {
  public:
    MemoryPreferences() = default;
    // Starts with these values, as a store reopened after a restart would.
    explicit MemoryPreferences(std::map<std::string, Value> initial) { values_ = std::move(initial); }

  protected:
    bool commit(const std::map<std::string, std::optional<Value>>&, bool) override { return true; }
};

// Kept in an SQLite file (WAL journal, synchronous FULL). An unreadable file is renamed to
// "<file>.broken-<time>" and the store starts empty, with a log line. A file that cannot be
// opened for other reasons (no permission, a folder in the way) is left alone: the store then
// lives in memory only and save() fails with a log line.
class SqlitePreferences : public Preferences {
  public:
    static std::unique_ptr<SqlitePreferences> open(const std::filesystem::path& file);
    ~SqlitePreferences() override;
    const std::filesystem::path& file() const { return file_; }
    // Where a broken file was put aside at open, if it was.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

  protected:
    bool commit(const std::map<std::string, std::optional<Value>>& changes, bool clearFirst) override;

  private:
    SqlitePreferences() = default;
    enum class LoadResult { Ok, Broken, Unavailable };
    LoadResult load();
    std::filesystem::path file_;
    std::optional<std::filesystem::path> setAside_;
    struct Db;
    std::unique_ptr<Db> db_;
};

}  // namespace engine
