// One client of a table's voice and video: CPU while receiving four 120p streams and sending one
// through a Janus VideoRoom on loopback, and the frames it dropped per minute. Starts its own Janus
// (scripts/janus.sh) and runs the four other players in a child process.
// Usage: build/default/bench/rtc_bench [seconds]   (prints figures; asserts nothing)
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/media/RtcCall.h"

extern char** environ;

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
}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30;
    // Janus, on a free port.
    int out[2];
    if (pipe(out) != 0) return 1;
    std::string script = std::string(CARDGAME_SOURCE_DIR) + "/scripts/janus.sh";
    std::vector<char*> args{script.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    pid_t janus = 0;
    if (posix_spawn(&janus, script.c_str(), &fa, &attr, args.data(), environ) != 0) return 1;
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {};
    if (!f || !std::fgets(line, sizeof line, f)) {
        std::fprintf(stderr, "rtc_bench: Janus did not start\n");
        return 1;
    }
    std::string url = std::string(line).substr(6);
    url.erase(url.find_last_not_of("\r\n") + 1);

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
    kill(-janus, SIGTERM);
    waitpid(janus, nullptr, 0);
    return 0;
}
