#pragma once
// The analytics service as the desktop has it: an event is written to the queue at once and the
// queue goes to the service's endpoint in batches from the frame loop, oldest first. An answer
// other than success, or none within the time limit, keeps the batch for the next attempt, with a
// growing pause; nothing here blocks a frame.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/WebClient.h"
#include "media/AnalyticsQueue.h"

namespace engine {
class Clock;
}

class AnalyticsService {
  public:
    struct Settings {
        std::string url;        // the endpoint batches are posted to; empty: events only queue
        std::string installId;  // names this install to the service
        std::string userId;        // the user id and sign-up method the batches carry
        std::string signUpMethod;
        std::size_t limit = 10000;
        std::size_t batch = 100;
        double flushSeconds = 5;    // a batch leaves at least this often while events wait
        double timeoutSeconds = 15; // an attempt without an answer by then counts as failed
        double maxPauseSeconds = 120;
    };

    AnalyticsService(engine::WebClient& web, const engine::Clock& clock, const std::filesystem::path& file,
                     Settings settings);
    ~AnalyticsService();

    // `params`: compact JSON text of an object, or "" for an event without one.
    void logEvent(const std::string& name, const std::string& params);
    // Strings no event may carry (the push token, the sign-in token, the cipher strings): replaced
    // wherever they appear in an event.
    void setSecrets(std::vector<std::string> secrets) { secrets_ = std::move(secrets); }
    // Once a frame: sends a batch when one is due and none is in flight.
    void update();

    AnalyticsQueue& queue() { return queue_; }
    bool sending() const { return static_cast<bool>(inFlight_); }

  private:
    std::string scrub(std::string text) const;
    void send();
    void finish(const engine::WebResponse& response, std::int64_t lastSeq, std::int64_t dropped);
    void fail(const std::string& why);

    engine::WebClient& web_;
    const engine::Clock& clock_;
    Settings settings_;
    AnalyticsQueue queue_;
    std::vector<std::string> secrets_;
    engine::WebOp inFlight_;
    double sentAt_ = 0;
    double nextAt_ = 0;
    double pause_ = 0;
    bool warned_ = false;
};
