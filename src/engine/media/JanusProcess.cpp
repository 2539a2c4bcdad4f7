/*
 * Starts a server script as a child process and learns the server's address from the first line it
 * prints. The constructor blocks until that line or the end of the output, and on failure leaves
 * url() empty.
 */
#include "engine/media/JanusProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

extern char** environ;

namespace engine {

JanusProcess::JanusProcess(const std::string& script, const std::string& roomKey) {
    int out[2];
    if (pipe(out) != 0) return;
    std::string path = script;
    std::vector<char*> argv{path.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 gives the child a group numbered as its own pid, which kill(-pid_) in stop() relies
    // on.
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    if (!roomKey.empty()) env.push_back("JANUS_ROOM_KEY=" + roomKey);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, path.c_str(), &fa, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    // With this copy open, fgets would never see the end of the output of a script that dies
    // silently.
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
        // For "janus abc\n" the last kept index is 8, so 8 - 5 = 3 characters are taken from index
        // 6.
        if (l.starts_with("janus ")) url_ = l.substr(6, l.find_last_not_of("\r\n") - 5);
    }
    if (f) std::fclose(f);
    if (url_.empty()) stop();
}

JanusProcess::~JanusProcess() {
    stop();
}

void JanusProcess::stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace engine
