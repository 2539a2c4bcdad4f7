/*
 * Filters lines by level and hands each to the installed sink or, without one, to standard error;
 * one mutex guards both the sink and the printing.
 */
#include "engine/io/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard lock(logMutex());
    std::swap(sink, sink_);
    return sink;
}

void Log::write(LogLevel level, std::string_view line) {
    if (level < min_) return;
    Sink sink;
    {
        // Copied under the lock and called after its release, so a sink may itself log or call
        // setSink() without deadlocking.
        std::lock_guard lock(logMutex());
        sink = sink_;
    }
    if (sink) {
        sink(level, line);
        return;
    }
    std::lock_guard lock(logMutex());
    // Lengths are passed along because a string_view need not end in a null.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(logLevelName(level).size()),
                 logLevelName(level).data(), static_cast<int>(line.size()), line.data());
}

Log& log() {
    static Log instance;
    return instance;
}

}  // namespace engine
