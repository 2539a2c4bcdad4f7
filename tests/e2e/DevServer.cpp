/*
 * Starts the node server as a child process, learns its ports from what it prints and points a
 * client's build settings at it. The constructor forks the child and starts a reader thread, then
 * sleeps until that thread has stored the line with the clear port, the output has ended or 20
 * seconds have passed. The reader and the callers share the stored lines and the end flag under
 * one mutex. The destructor has to stop the child first, since the reader thread ends with the
 * child's output.
 */
#include "DevServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "net/BuildSettings.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDevserver = fs::path(CARDGAME_SOURCE_DIR) / "devserver";

// Takes the first executable named node in PATH order, as a shell would, and returns an empty
// string when PATH is unset or holds none.
std::string nodeOnPath() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        fs::path candidate = fs::path(dir) / "node";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

}  // namespace

std::string DevServer::unavailableReason() {
    if (nodeOnPath().empty()) return "node is not on PATH";
    if (!fs::exists(kDevserver / "node_modules" / "socket.io"))
        return "the local server's packages are missing (npm --prefix devserver ci)";
    return {};
}

// Failing to find node, open the pipe or fork returns early with the port still 0, which is what
// started() tests.
DevServer::DevServer(const std::map<std::string, std::string>& env) {
    const std::string node = nodeOnPath();
    if (node.empty()) return;
    std::map<std::string, std::string> all = env;
    // emplace leaves an existing key alone, so a value passed by the caller wins over each of
    // these defaults.
    all.emplace("PORT", "0");
    all.emplace("TLS_PORT", "0");
    // One authority for every test run of this build, made by the first server that starts.
    all.emplace("TLS_DIR", (fs::current_path() / "devserver-tls").string());
    all.emplace("DB_PATH", ":memory:");
    all.emplace("HOST", "127.0.0.1");
    all.emplace("BUILD_SETTINGS", std::string(CARDGAME_SOURCE_DIR) + "/assets/settings/build.json");
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // Drops an inherited variable that is set again below, so that no name appears twice: for
        // "PORT=80" the part before the equals sign is PORT, which is in the map.
        if (!all.count(entry.substr(0, entry.find('=')))) environment.push_back(entry);
    }
    for (const auto& [key, value] : all) environment.push_back(key + "=" + value);

    int out[2];
    // Close-on-exec keeps both pipe ends out of the server and other programs started meanwhile;
    // the copies dup2 makes for the child's output do not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    std::string script = (kDevserver / "src" / "main.js").string();
    // Built before fork: the child of a threaded process may only exec.
    std::vector<char*> argv{const_cast<char*>(node.c_str()), script.data(), nullptr};
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
        ::close(out[0]);
        return;
    }
    fromChild_ = out[0];
    reader_ = std::thread([this] { readLoop(); });

    static const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
    static const std::regex withTls(R"(listening with TLS on 127\.0\.0\.1:(\d+) authority (\S+))");
    std::unique_lock lock(mutex_);
    // The wait releases the mutex while asleep, so the reader can add lines. Each wake-up scans
    // from the first line and stops at the clear port's, so the TLS port and authority are taken
    // from lines printed before that one.
    arrived_.wait_for(lock, std::chrono::seconds(20), [&] {
        for (const auto& line : lines_) {
            std::smatch m;
            if (std::regex_search(line, m, withTls)) {
                tlsPort_ = std::stoi(m[1]);
                caFile_ = m[2];
            } else if (std::regex_search(line, m, listening)) {
                port_ = std::stoi(m[1]);
                return true;
            }
        }
        // Ends the wait early when the server quits during its start.
        return ended_;
    });
}

DevServer::~DevServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        bool gone = false;
        // Polls up to 100 times at 20 ms, giving the server about two seconds to finish after
        // SIGTERM before it is killed. waitpid also reaps the child, so no zombie is left.
        for (int i = 0; i < 100 && !(gone = ::waitpid(pid_, &status, WNOHANG) == pid_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!gone) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    // The descriptor is closed after the join because the reader uses it until its last read.
    if (reader_.joinable()) reader_.join();
    if (fromChild_ >= 0) ::close(fromChild_);
}

std::vector<std::string> DevServer::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::string DevServer::log() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& line : lines_) text += line + "\n";
    return text;
}

bool DevServer::logContains(const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

// Runs on the reader thread. A read can stop in the middle of a line, so the rest waits in
// pending: after "ab\ncd" the line "ab" is stored and "cd" is kept for the next read.
void DevServer::readLoop() {
    std::string pending;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fromChild_, buffer, sizeof buffer);
        // Zero means that the write ends are closed, and a negative result is an error; both end
        // the loop.
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t at;
        while ((at = pending.find('\n')) != std::string::npos) {
            std::lock_guard lock(mutex_);
            lines_.push_back(pending.substr(0, at));
            pending.erase(0, at + 1);
            arrived_.notify_all();
        }
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    arrived_.notify_all();
}

void ServerAddress::applyTo(BuildSettings& build) const {
    const std::string clear = "127.0.0.1:" + std::to_string(port);
    const bool tls = tlsPort > 0;
    const std::string at = tls ? "127.0.0.1:" + std::to_string(tlsPort) : clear;
    const std::string http = tls ? "https://" : "http://";
    build._server = ChooseSERVER::Local;
    build._versionUrls[0] = http + at + "/config";
    build._serverUrls[0] = std::string(tls ? "wss://" : "ws://") + at + "/socket.io/?EIO=4&transport=websocket";
    build._uploadImgpaths[0] = http + at + "/";
    build._internetCheckUrl = http + at + "/ping";
    build.caFile = tls ? caFile : std::string();
}
