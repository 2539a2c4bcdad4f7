/*
 * Routes log lines to a replaceable sink or the engine's log, and strips tokens from JSON before
 * it is logged.
 */
#include "net/NetLog.h"

#include <mutex>

#include "engine/io/Log.h"

namespace net {
namespace {
std::mutex gSinkMutex;
LogSink gSink;
}  // namespace

void log(std::string_view line) {
    // The sink is copied under the lock and called after it is released, so a sink may itself call
    // log() or setLogSink() without deadlock.
    LogSink sink;
    {
        std::lock_guard lock(gSinkMutex);
        sink = gSink;
    }
    if (sink) {
        sink(line);
    } else {
        engine::log().info(line);
    }
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(gSinkMutex);
    gSink = std::move(sink);
}

Json redactToken(const Json& value) {
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            // The key goes with its whole value: {"a":[{"token":"x","b":1}]} becomes
            // {"a":[{"b":1}]}.
            if (it.key() == "token" || it.key() == "idToken" || it.key() == "accessToken") continue;
            out[it.key()] = redactToken(it.value());
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& element : value) out.push_back(redactToken(element));
        return out;
    }
    return value;
}

}  // namespace net
