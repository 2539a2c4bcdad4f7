#pragma once
// One HTTP GET on a worker thread of its own (engine/io/HttpTransfer.h), for the fallback configuration request.
// The worker only stores the answer; the main thread polls it. Destroying the object aborts the
// transfer and joins the worker.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace net {

class PlainHttpGet {
  public:
    struct Result {
        long status = 0;
        std::string body;  // the whole body when the status is 200, else empty
        std::string error;
    };

    // `caFile`: an extra certificate authority besides the system store; certificates and host
    // names are always verified.
    PlainHttpGet(std::string url, std::string caFile = {}, double timeoutSeconds = 30);
    ~PlainHttpGet();
    PlainHttpGet(const PlainHttpGet&) = delete;
    PlainHttpGet& operator=(const PlainHttpGet&) = delete;

    // Nothing until the worker has finished.
    std::optional<Result> poll();

  private:
    void run(std::string url, std::string caFile, double timeoutSeconds);

    std::mutex mutex_;
    std::optional<Result> result_;
    std::atomic<bool> abort_{false};
    std::thread worker_;
};

}  // namespace net
