#pragma once
// The server link's lines. They go to the engine's log unless a sink is set (fuzzing, tests).
// Main thread only: the transport thread queues its lines. Callers never pass the token: see
// redactToken().
#include <functional>
#include <string>
#include <string_view>

#include "net/Json.h"

namespace net {

using LogSink = std::function<void(std::string_view line)>;

void log(std::string_view line);
// Replaces where the lines go; an empty sink restores the engine log.
void setLogSink(LogSink sink);

// A copy of `value` with every "token" key (and a sign-in's "idToken" and "accessToken") removed,
// at any depth, for logging.
Json redactToken(const Json& value);

}  // namespace net
