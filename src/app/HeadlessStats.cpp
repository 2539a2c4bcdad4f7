/*
 * Gathers the figures of one headless run, with times counted in seconds from the start point that
 * the program passes in. Outgoing requests, handled table events and frame starts feed it. A card
 * throw links the first two: sending opens a pending throw, and the table's answer closes it and
 * yields a round trip. A turn given to the local seat likewise opens an answer time, which the
 * next throw closes. finish() has to run before the summary line or the JSON is made.
 */
#include "app/HeadlessStats.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <sys/resource.h>

#include "core/GS.h"

namespace {

// A frame that starts this much later than the 60 Hz schedule is late (two frame periods).
constexpr double kLateGapMs = 1000.0 / 60.0 * 2;

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

double HeadlessStats::secondsSinceStart() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

void HeadlessStats::requestSent(const std::string& en) {
    const double now = secondsSinceStart();
    if (en == "GAME_LOGIN" && loginSentAt_ < 0) loginSentAt_ = now;
    if (en == "throwCard") {
        ++throwsSent_;
        // A throw sent while the last one is unanswered is a duplicate. The send time is then
        // overwritten, so the round trip runs from the latest attempt.
        if (throwPending_) ++duplicates_;
        throwPending_ = true;
        throwSentAt_ = now;
        // A turn that began at 10.00 s and a throw at 10.12 s give 120 ms. Clearing the start
        // afterwards keeps a second throw in the same turn from adding another answer.
        if (turnStartedAt_ >= 0) answers_.push_back((now - turnStartedAt_) * 1000.0);
        turnStartedAt_ = -1;
    }
}

void HeadlessStats::eventHandled(const Json& obj, int mySeat) {
    if (!obj.is_object() || !obj.contains("data") || !obj["data"].is_object()) return;
    const Json& envelope = obj["data"];
    const std::string en = GS::checkSTRINGParseAndGetValue(envelope, "en", "");
    const bool error = GS::checkSTRINGParseAndGetValue(envelope, "status", "") == "error";
    if (!error && (!envelope.contains("data") || !envelope["data"].is_object())) return;  // dropped
    const Json empty = Json::object();
    // An error may arrive without a data object; the empty one lets the lookups below fall back to
    // their defaults.
    const Json& d = envelope.contains("data") && envelope["data"].is_object() ? envelope["data"] : empty;
    if (en == "throwCard" && error) {
        throwPending_ = false;  // refused: the next try is not a duplicate
    } else if (en == "throwCard" && mySeat >= 0 && GS::checkINTParseAndGetValue(d, "si", -1) == mySeat) {
        // A card thrown for this seat with no request pending adds no sample.
        if (throwPending_) rtts_.push_back((secondsSinceStart() - throwSentAt_) * 1000.0);
        throwPending_ = false;
    } else if (en == "UTS" || en == "GT" || en == "GAME_LOGIN") {
        // Processor time at the first seating lets a reader subtract the startup: (cpuSeconds -
        // seatedCpuSeconds) / (wallSeconds - seatedSeconds) is the load at the table.
        if (en == "GT" && seatedAt_ < 0) seatedAt_ = secondsSinceStart(), seatedCpu_ = cpuSeconds();
        // A new turn or a rejoin: an unanswered throw of the old connection may be sent again.
        throwPending_ = false;
        // The `mySeat >= 0` test is needed because a missing "nt" reads as -1, which would match a
        // player who has no seat.
        const bool ours = en == "UTS" && mySeat >= 0 && GS::checkINTParseAndGetValue(d, "nt", -1) == mySeat;
        turnStartedAt_ = ours ? secondsSinceStart() : -1;
    } else if (en == "userWinner") {
        // Kept apart from the final peak so that growth over later games shows.
        if (++games_ == 1) peakAtFirstGameKiB_ = peakMemoryKiB();
    }
}

void HeadlessStats::frameStarts() {
    const auto now = Clock::now();
    // The first frame has no predecessor and so no gap.
    if (frames_ > 0) {
        const double gap = std::chrono::duration<double, std::milli>(now - lastFrame_).count();
        maxGapMs_ = std::max(maxGapMs_, gap);
        if (gap > kLateGapMs) ++lateFrames_;
        // Caps the samples at 8 MB of floats, about 9 hours at 60 frames a second; the longest gap
        // and the late count go on past that.
        if (gapsMs_.size() < 2000000) gapsMs_.push_back(static_cast<float>(gap));
    }
    lastFrame_ = now;
    ++frames_;
}

// Keeps the first time for a step, so a reconnect does not overwrite the startup figure.
void HeadlessStats::mark(const std::string& step) {
    for (const auto& m : marks_)
        if (m.first == step) return;
    marks_.emplace_back(step, secondsSinceStart());
}

void HeadlessStats::finish() { peakAtEndKiB_ = peakMemoryKiB(); }

// User plus system time of the whole process, or 0 if the call fails.
double HeadlessStats::cpuSeconds() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

long HeadlessStats::peakMemoryKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The line looks like "VmHWM:   12345 kB"; strtol starts after the six-character label, skips
    // the blanks and stops at the unit. Without such a line the result is 0.
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

std::string HeadlessStats::summaryLine() const {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(1);
    std::vector<double> gaps(gapsMs_.begin(), gapsMs_.end());
    s << "stats frames=" << frames_ << " late=" << lateFrames_ << " max-gap-ms=" << maxGapMs_
      << " throws=" << throwsSent_ << " duplicate-throws=" << duplicates_ << " rtt-median-ms=" << percentile(rtts_, 0.5)
      << " rtt-p99-ms=" << percentile(rtts_, 0.99) << " answers=" << answers_.size()
      << " answer-max-ms=" << (answers_.empty() ? 0 : *std::max_element(answers_.begin(), answers_.end()));
    // Milliseconds above use one decimal, seconds from here on three: a mark "open" at 1.25 prints
    // as "open-s=1.250".
    s.precision(3);
    for (const auto& m : marks_) s << " " << m.first << "-s=" << m.second;
    s << " login-sent-s=" << loginSentAt_ << " peak-kib-first-game=" << peakAtFirstGameKiB_
      << " peak-kib-end=" << peakAtEndKiB_;
    return s.str();
}

bool HeadlessStats::writeJson(const std::string& path) const {
    std::vector<double> gaps(gapsMs_.begin(), gapsMs_.end());
    Json j{{"frames", frames_},
           {"lateFrames", lateFrames_},
           {"maxGapMs", maxGapMs_},
           {"gapP99Ms", percentile(gaps, 0.99)},
           {"throwsSent", throwsSent_},
           {"duplicateThrows", duplicates_},
           {"rttMs", rtts_},
           {"answerMs", answers_},
           {"loginSentSeconds", loginSentAt_},
           {"peakKiBFirstGame", peakAtFirstGameKiB_},
           {"peakKiBEnd", peakAtEndKiB_},
           {"games", games_},
           {"cpuSeconds", cpuSeconds()},
           {"wallSeconds", secondsSinceStart()},
           {"seatedSeconds", seatedAt_},
           {"seatedCpuSeconds", seatedCpu_}};
    Json marks = Json::object();
    for (const auto& m : marks_) marks[m.first] = m.second;
    j["startupSeconds"] = marks;
    std::ofstream out(path);
    out << j.dump(1) << "\n";
    // A path that cannot be opened leaves the stream failed, which gives false here and exit code
    // 1 in main.
    return static_cast<bool>(out);
}
