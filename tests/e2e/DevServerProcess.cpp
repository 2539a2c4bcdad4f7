/*
 * Runs the node server as a child process and reads its output on the calling thread until the
 * port appears, without a reader thread. The constructor prepares the arguments and environment,
 * forks, and then polls the pipe for at most about 20 seconds. The port stays 0 when the start
 * fails, and running() reports that. The destructor stops and reaps the child before it closes the
 * pipe.
 */
#include "DevServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

namespace {

std::string findNode() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        auto candidate = std::filesystem::path(dir) / "node";
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

const std::filesystem::path kServerDir = std::filesystem::path(CARDGAME_SOURCE_DIR) / "devserver";

}  // namespace

// Checks node first and then the two packages, and returns the first reason found; the constructor
// relies on the same test and starts nothing unless it is empty.
std::string DevServerProcess::unavailableReason() {
    if (findNode().empty()) return "node is not on PATH";
    if (!std::filesystem::exists(kServerDir / "node_modules/socket.io") ||
        !std::filesystem::exists(kServerDir / "node_modules/better-sqlite3"))
        return "the server's packages are not installed (npm --prefix devserver ci)";
    return {};
}

DevServerProcess::DevServerProcess(const std::map<std::string, std::string>& env) {
    if (!unavailableReason().empty()) return;
    std::string node = findNode();
    std::string script = (kServerDir / "src/main.js").string();
    std::map<std::string, std::string> vars{{"PORT", "0"}, {"DB_PATH", ":memory:"}};
    // Assignment replaces a default, so a caller can choose a fixed port or a database file.
    for (const auto& [k, v] : env) vars[k] = v;
    // Built before fork: the child of a threaded process may only exec.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        // An inherited variable that vars also sets is left out, so the server sees each of those
        // names once, with the value from vars.
        if (!vars.count(entry.substr(0, entry.find('=')))) envStrings.push_back(entry);
    }
    for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{node.data(), script.data(), nullptr};
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    signal(SIGPIPE, SIG_IGN);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent gives up its write end; otherwise read would not report the end of the output
    // when the server exits.
    close(out[1]);
    fromChild_ = out[0];
    // Its first line names the port: "... listening on 127.0.0.1:<port> ...".
    const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fromChild_, POLLIN, 0};
        // The wait is cut into 200 ms slices so that the deadline is checked even while the server
        // prints nothing.
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fromChild_, buf, sizeof buf);
        if (n <= 0) break;
        output_.append(buf, static_cast<size_t>(n));
        std::smatch m;
        // Searches everything gathered so far, because the line may arrive split over several
        // reads.
        if (std::regex_search(output_, m, listening)) {
            port_ = std::stoi(m[1].str());
            break;
        }
    }
    // Keep reading so the server never blocks on a full pipe.
    fcntl(fromChild_, F_SETFL, O_NONBLOCK);
}

DevServerProcess::~DevServerProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // waitpid returns 0 while the child still runs, so this waits up to 50 * 20 ms, one
        // second. If the child was reaped in the loop, the next call returns -1 and not 0, and
        // SIGKILL is skipped.
        for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20000);
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (fromChild_ >= 0) close(fromChild_);
}
