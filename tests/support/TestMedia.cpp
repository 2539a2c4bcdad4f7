/*
 * Makes short media files by running GStreamer pipelines as child processes, and starts Janus
 * through the repository's script. The makers turn a duration into a whole number of buffers, wait
 * in run() for the pipeline to end, and report success only for exit status 0 together with an
 * existing file.
 */
#include "support/TestMedia.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>

extern char** environ;

namespace testmedia {

// The arguments are taken by value because posix_spawnp wants writable char pointers; argv points
// into this copy and ends with the required null.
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
    // A child ended by a signal has no exit status and gives -1, like one that never started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool makeVideo(const std::filesystem::path& file, double seconds, int width, int height) {
    const int frames = int(std::lround(seconds * 30));
    // Audio is counted in buffers of 1024 samples: 1 second gives 43.07, rounded to 43, beside 30
    // video frames.
    const int audioBuffers = int(std::lround(seconds * 44100 / 1024));
    std::string caps = "video/x-raw,width=" + std::to_string(width) + ",height=" + std::to_string(height) +
                       ",framerate=30/1";
    // The limited buffer counts end both streams, which lets mp4mux complete the file. The closing
    // "mux." joins the audio branch to the muxer named in the video branch.
    return run({"gst-launch-1.0", "-q", "-e", "videotestsrc", "pattern=ball", "num-buffers=" + std::to_string(frames),
                "!", caps, "!", "videoconvert", "!", "x264enc", "tune=zerolatency", "!", "h264parse", "!", "mp4mux",
                "name=mux", "!", "filesink", "location=" + file.string(), "audiotestsrc", "freq=440",
                "num-buffers=" + std::to_string(audioBuffers), "!", "audioconvert", "!", "avenc_aac", "!",
                "aacparse", "!", "mux."}) == 0 &&
           std::filesystem::exists(file);
}

bool makeTone(const std::filesystem::path& file, double seconds, double hz) {
    const int buffers = int(std::lround(seconds * 44100 / 1024));
    // The frequency loses its fraction, so 440.9 plays as 440. The default half second rounds from
    // 21.53 to 22 buffers, about 0.51 s.
    return run({"gst-launch-1.0", "-q", "-e", "audiotestsrc", "freq=" + std::to_string(int(hz)),
                "num-buffers=" + std::to_string(buffers), "!", "audioconvert", "!", "wavenc", "!", "filesink",
                "location=" + file.string()}) == 0 &&
           std::filesystem::exists(file);
}

JanusServer::JanusServer(const std::string& roomKey)
    : engine::JanusProcess(std::string(CARDGAME_SOURCE_DIR) + "/scripts/janus.sh", roomKey) {}

}  // namespace testmedia
