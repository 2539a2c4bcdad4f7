/*
 * Runs one blocking GET on a worker started by the constructor; run() stores a single result under
 * the mutex and poll() hands out copies of it.
 */
#include "net/PlainHttpGet.h"

#include "engine/io/HttpTransfer.h"

namespace net {

PlainHttpGet::PlainHttpGet(std::string url, std::string caFile, double timeoutSeconds) {
    worker_ = std::thread([this, url = std::move(url), caFile = std::move(caFile), timeoutSeconds]() mutable {
        run(std::move(url), std::move(caFile), timeoutSeconds);
    });
}

PlainHttpGet::~PlainHttpGet() {
    // The flag must be set before join(), or the destructor would wait for the whole transfer or
    // its timeout.
    abort_ = true;
    if (worker_.joinable()) worker_.join();
}

std::optional<PlainHttpGet::Result> PlainHttpGet::poll() {
    std::lock_guard lock(mutex_);
    return result_;
}

void PlainHttpGet::run(std::string url, std::string caFile, double timeoutSeconds) {
    engine::http::Request request;
    request.url = std::move(url);
    request.extraCaFile = std::move(caFile);
    request.timeoutSeconds = timeoutSeconds;
    // 16 << 20 is 16,777,216 bytes, or 16 MiB.
    request.maxBytes = 16 << 20;
    std::string body;
    engine::http::Handlers handlers;
    handlers.body = [&body](std::string_view bytes) {
        body.append(bytes);
        return true;
    };
    const engine::http::Result answer = engine::http::fetch(request, handlers, &abort_);
    Result result;
    result.status = answer.status;
    if (!answer.completed()) {
        result.error = answer.error;
    } else if (result.status == 200) {
        // A 200 with an empty body leaves both body and error empty, so callers must treat that
        // case themselves.
        result.body = std::move(body);
    } else {
        result.error = "HTTP status " + std::to_string(result.status);
    }
    // Locked only for the store, so poll() does not wait on the network.
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
}

}  // namespace net
