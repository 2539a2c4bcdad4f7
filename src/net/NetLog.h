#pragma once
// The server link's debug lines. They go to the log sink (the engine log once wired); tests may
// capture them. Callers never pass the token: see redactToken().
#include <functional>
#include <string>
#include <string_view>

#include "net/Json.h"

namespace net {

using LogSink = std::function<void(std::string_view line)>;

void log(std::string_view line);
// Replaces where debug lines go; an empty sink restores the default (standard error).
void setLogSink(LogSink sink);

// A copy of `value` with every "token" key removed, at any depth, for logging.
Json redactToken(const Json& value);

}  // namespace net
