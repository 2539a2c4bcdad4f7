#pragma once
// The platform log: levels, one line each, to standard error on the desktop. Tests can swap the
// sink to capture lines.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    void setLevel(LogLevel min) { min_ = min; }
    LogLevel level() const { return min_; }
    // Replaces the sink; an empty one restores standard error. Returns the previous one.
    Sink setSink(Sink sink);

    void write(LogLevel level, std::string_view line);
    void debug(std::string_view line) { write(LogLevel::Debug, line); }
    void info(std::string_view line) { write(LogLevel::Info, line); }
    void warn(std::string_view line) { write(LogLevel::Warn, line); }
    void error(std::string_view line) { write(LogLevel::Error, line); }

  private:
    LogLevel min_ = LogLevel::Info;
    Sink sink_;
};

// The process's log (the Engine hands out this one too).
Log& log();
std::string_view logLevelName(LogLevel level);

}  // namespace engine
