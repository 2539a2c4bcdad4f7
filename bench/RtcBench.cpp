// One client of a table's voice and video: CPU while receiving four 120p streams and sending one
// through a Janus VideoRoom on loopback, and the frames it dropped per minute; then, in the same
// run, the mouth-to-ear latency of one stream whose test pattern and tone carry a marker once a
// second (a white picture, a beep). Starts its own Janus (scripts/janus.sh) and runs the four other
// players in a child process.
// Usage: build/default/bench/rtc_bench [seconds]   (prints figures; asserts nothing)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/media/JanusProcess.h"
#include "engine/media/RtcCall.h"

namespace {
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
std::unique_ptr<engine::RtcCall> call(engine::AudioOutput* audio, const std::string& url, double hz) {
    engine::RtcSettings s;
    s.serverUrl = url;
    s.testSources = true;
    s.toneHz = hz;
    return std::make_unique<engine::RtcCall>(audio, s);
}
// The receiving side's sound: notes when a beep starts (a loud buffer after a quiet one).
class BeepEar : public engine::RecordingAudio {
  public:
    void pushStream(engine::StreamId stream, const std::int16_t* samples, std::size_t frames) override {
        engine::RecordingAudio::pushStream(stream, samples, frames);
        int peak = 0;
        for (std::size_t i = 0; i < frames * engine::kStreamChannels; ++i) peak = std::max(peak, std::abs(int(samples[i])));
        std::lock_guard lock(mutex_);
        const bool loud = peak > 3000;
        if (loud && !loud_) beeps_.push_back(now());
        loud_ = loud;
    }
    std::vector<double> beeps() {
        std::lock_guard lock(mutex_);
        return beeps_;
    }

  private:
    std::mutex mutex_;
    bool loud_ = false;
    std::vector<double> beeps_;
};

bool whitePicture(const engine::SpriteRef& p) {
    const auto& px = p->bytes();
    if (px.empty()) return false;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < px.size(); i += 4) sum += px[i] + px[i + 1] + px[i + 2];
    return double(sum) / double(px.size() / 4 * 3) > 200;
}

// Each received marker against the latest one sent before it; milliseconds, sorted.
std::vector<double> delays(const std::vector<double>& sent, const std::vector<double>& seen) {
    std::vector<double> out;
    for (double t : seen) {
        auto it = std::upper_bound(sent.begin(), sent.end(), t);
        if (it != sent.begin() && t - *(it - 1) < 0.9) out.push_back(1000 * (t - *(it - 1)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

void printDelays(const char* what, const std::vector<double>& d, std::size_t sent) {
    if (d.empty()) {
        std::printf("%s: no marker came through (%zu sent)\n", what, sent);
        return;
    }
    std::printf("%s: median %.1f ms, p90 %.1f ms, max %.1f ms (%zu of %zu markers)\n", what, d[d.size() / 2],
                d[d.size() * 9 / 10], d.back(), d.size(), sent);
}

// One marked stream from user 7 to user 8 in a room of their own; the receiver takes pictures in
// as the game's main thread does, but every 2 ms, so that the figure is the way, not the frame.
void latency(const std::string& url, double seconds) {
    engine::RecordingAudio mouthAudio;
    BeepEar ear;
    engine::RtcSettings s;
    s.serverUrl = url;
    s.testSources = true;
    s.markers = true;
    engine::RtcCall mouth(&mouthAudio, s);
    s.markers = false;
    engine::RtcCall receiver(&ear, s);
    mouth.join("latency", 7);
    receiver.join("latency", 8);
    const double ready = now() + 30;
    while (now() < ready && receiver.remoteFrames(7) < 10) {
        receiver.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::uint64_t sent0 = mouth.localFramesSent(), frames0 = receiver.remoteFrames(7),
                        dropped0 = receiver.remoteFramesDropped(7);
    const double t0 = now();
    std::vector<double> seen;
    bool white = false;
    std::uint64_t version = 0;
    while (now() < t0 + seconds) {
        receiver.poll();
        engine::SpriteRef p = receiver.remotePicture(7);
        if (p && p->version() != version) {
            version = p->version();
            const bool w = whitePicture(p);
            if (w && !white) seen.push_back(now());
            white = w;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double wall = now() - t0;
    const engine::RtcCall::Markers sent = mouth.markersSent();
    std::vector<double> video, audio;
    for (double t : sent.video) if (t >= t0) video.push_back(t);
    for (double t : sent.audio) if (t >= t0) audio.push_back(t);
    std::vector<double> heard;
    for (double t : ear.beeps()) if (t >= t0) heard.push_back(t);
    std::printf("latency through Janus, one stream, %.1f s:\n", wall);
    printDelays("  picture: marker leaves the pattern -> picture taken in by the main thread", delays(video, seen),
                video.size());
    printDelays("  sound: beep leaves the tone -> decoded samples handed to the audio output", delays(audio, heard),
                audio.size());
    const std::uint64_t sentFrames = mouth.localFramesSent() - sent0, received = receiver.remoteFrames(7) - frames0 +
                                                                                  receiver.remoteFramesDropped(7) - dropped0;
    std::printf("  frames sent %llu, arrived %llu: %.1f lost per minute; %.1f replaced before the main thread took them per minute\n",
                (unsigned long long)sentFrames, (unsigned long long)received,
                double(sentFrames > received ? sentFrames - received : 0) / wall * 60,
                double(receiver.remoteFramesDropped(7) - dropped0) / wall * 60);
}
}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30;
    engine::JanusProcess janus(std::string(CARDGAME_SOURCE_DIR) + "/scripts/janus.sh");
    const std::string url = janus.url();
    if (url.empty()) {
        std::fprintf(stderr, "rtc_bench: Janus did not start\n");
        return 1;
    }

    // The four other players, in a process of their own so that their work is not counted.
    pid_t others = fork();
    if (others == 0) {
        engine::RecordingAudio audio;
        std::vector<std::unique_ptr<engine::RtcCall>> calls;
        for (int uid = 2; uid <= 5; ++uid) {
            calls.push_back(call(&audio, url, 200.0 * uid));
            calls.back()->join("bench", uid);
        }
        double end = now() + seconds + 30;
        while (now() < end) {
            for (auto& c : calls) c->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        _exit(0);
    }

    engine::RecordingAudio audio;
    auto me = call(&audio, url, 300);
    me->join("bench", 1);
    auto frameOf = [&](int uid) { return me->remoteFrames(uid); };
    double deadline = now() + 30;
    while (now() < deadline) {
        me->poll();
        bool all = true;
        for (int uid = 2; uid <= 5; ++uid) all = all && frameOf(uid) > 10;
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    std::uint64_t frames0 = 0, dropped0 = 0;
    for (int uid = 2; uid <= 5; ++uid) frames0 += frameOf(uid), dropped0 += me->remoteFramesDropped(uid);
    const std::uint64_t sent0 = me->localFramesSent();
    const double cpu0 = cpuSeconds(), t0 = now();
    while (now() < t0 + seconds) {
        me->poll();  // the main thread's frame: 60 a second
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    const double cpu = cpuSeconds() - cpu0, wall = now() - t0;
    std::uint64_t frames = 0, dropped = 0;
    for (int uid = 2; uid <= 5; ++uid) frames += frameOf(uid), dropped += me->remoteFramesDropped(uid);
    std::printf("streams received: 4 (120x160 VP8 + Opus), sent: 1, over %.1f s\n", wall);
    std::printf("cpu: %.1f %% of one core (user+system of the receiving process)\n", 100 * cpu / wall);
    std::printf("frames shown: %.1f per second per stream; sent: %.1f per second\n",
                double(frames - frames0) / wall / 4, double(me->localFramesSent() - sent0) / wall);
    std::printf("frames dropped before the main thread took them: %.1f per minute (all four streams)\n",
                double(dropped - dropped0) / wall * 60);
    me.reset();
    kill(others, SIGTERM);
    waitpid(others, nullptr, 0);
    latency(url, seconds);
    return 0;
}
