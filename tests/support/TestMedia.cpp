#include "support/TestMedia.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>

extern char** environ;

namespace testmedia {

int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool makeVideo(const std::filesystem::path& file, double seconds, int width, int height) {
    const int frames = int(std::lround(seconds * 30));
    const int audioBuffers = int(std::lround(seconds * 44100 / 1024));
    std::string caps = "video/x-raw,width=" + std::to_string(width) + ",height=" + std::to_string(height) +
                       ",framerate=30/1";
    return run({"gst-launch-1.0", "-q", "-e", "videotestsrc", "pattern=ball", "num-buffers=" + std::to_string(frames),
                "!", caps, "!", "videoconvert", "!", "x264enc", "tune=zerolatency", "!", "h264parse", "!", "mp4mux",
                "name=mux", "!", "filesink", "location=" + file.string(), "audiotestsrc", "freq=440",
                "num-buffers=" + std::to_string(audioBuffers), "!", "audioconvert", "!", "avenc_aac", "!",
                "aacparse", "!", "mux."}) == 0 &&
           std::filesystem::exists(file);
}

bool makeTone(const std::filesystem::path& file, double seconds, double hz) {
    const int buffers = int(std::lround(seconds * 44100 / 1024));
    return run({"gst-launch-1.0", "-q", "-e", "audiotestsrc", "freq=" + std::to_string(int(hz)),
                "num-buffers=" + std::to_string(buffers), "!", "audioconvert", "!", "wavenc", "!", "filesink",
                "location=" + file.string()}) == 0 &&
           std::filesystem::exists(file);
}

}  // namespace testmedia

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace testmedia {

JanusServer::JanusServer(const std::string& roomKey) {
    int out[2];
    if (pipe(out) != 0) return;
    std::string script = std::string(CARDGAME_SOURCE_DIR) + "/scripts/janus.sh";
    std::vector<char*> argv{script.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);  // it must not hold the test's output open
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);  // its own group: stop() ends Janus with it
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    if (!roomKey.empty()) env.push_back("JANUS_ROOM_KEY=" + roomKey);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int rc = posix_spawn(&pid, script.c_str(), &fa, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return;
    }
    pid_ = pid;
    FILE* f = fdopen(out[0], "r");
    char line[256] = {};
    if (f && std::fgets(line, sizeof line, f)) {
        std::string l(line);
        if (l.starts_with("janus ")) url_ = l.substr(6, l.find_last_not_of("\r\n") - 5);
    }
    if (f) std::fclose(f);
    if (url_.empty()) stop();
}

JanusServer::~JanusServer() {
    stop();
}

void JanusServer::stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace testmedia
