#pragma once
// Figures of one headless run: frame gaps of the real-time loop, the round trip of each card the
// player throws (request sent to the server's "throwCard" handled), each turn's answer time (its
// "UTS" handled to the "throwCard" sent), the time from process start to the first sign-in
// request, throws sent twice for one turn, and the process's peak memory and processor time.
#include <chrono>
#include <string>
#include <vector>

#include "net/Json.h"

class HeadlessStats {
  public:
    using Clock = std::chrono::steady_clock;
    explicit HeadlessStats(Clock::time_point processStart) : start_(processStart) {}

    // Main thread: the game emitted a request of this name.
    void requestSent(const std::string& en);
    // Main thread, after the client handled a server event; mySeat is the local seat or -1.
    void eventHandled(const Json& obj, int mySeat);
    // Before each frame of the loop.
    void frameStarts();
    // The first time a start-up step happened ("client", "connect", "open"), seconds from start.
    void mark(const std::string& step);
    void finish();

    double secondsSinceStart() const;
    std::string summaryLine() const;
    bool writeJson(const std::string& path) const;

    // Peak resident memory of this process so far (VmHWM), in KiB; 0 where it cannot be read.
    static long peakMemoryKiB();
    // Processor time of this process so far (user + system), in seconds.
    static double cpuSeconds();

    const std::vector<double>& roundTripsMs() const { return rtts_; }
    const std::vector<double>& answerTimesMs() const { return answers_; }
    int duplicateThrows() const { return duplicates_; }
    int throwsSent() const { return throwsSent_; }

  private:
    Clock::time_point start_;
    double loginSentAt_ = -1;
    double throwSentAt_ = -1;
    bool throwPending_ = false;
    int throwsSent_ = 0;
    int duplicates_ = 0;
    int games_ = 0;
    std::vector<double> rtts_;
    double turnStartedAt_ = -1;  // our turn's "UTS", until its throw is sent
    // The first "GT": the processor time of play, without the start-up, is counted from there.
    double seatedAt_ = -1;
    double seatedCpu_ = -1;
    std::vector<double> answers_;
    Clock::time_point lastFrame_{};
    long frames_ = 0;
    long lateFrames_ = 0;
    double maxGapMs_ = 0;
    std::vector<float> gapsMs_;
    long peakAtFirstGameKiB_ = 0;
    long peakAtEndKiB_ = 0;
    std::vector<std::pair<std::string, double>> marks_;
};
