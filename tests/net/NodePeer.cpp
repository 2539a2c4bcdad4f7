/*
 * Runs a Node script as a child process and exchanges JSON with it, one document per line, over
 * two pipes. Commands go to the child's standard input; a reader thread collects its standard
 * output into a list guarded by a mutex. The waiting methods search that list and mark what they
 * return, so that each report is handed out once. The constructor returns after the child reports
 * its port or the wait runs out, and the destructor kills the child before joining the reader.
 */
#include "NodePeer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "net/JsonText.h"

std::string NodePeer::nodeProgram() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::stringstream dirs(path);
    std::string dir;
    // An empty PATH entry, as in "/bin::/usr/bin", gives the candidate "node", which means the
    // current directory, as in a shell.
    while (std::getline(dirs, dir, ':')) {
        std::filesystem::path candidate = std::filesystem::path(dir) / "node";
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

bool NodePeer::packagesInstalled() {
    return std::filesystem::exists(std::filesystem::path(CARDGAME_SOURCE_DIR) /
                                   "tests/node_modules/socket.io");
}

// When node is not found or a pipe cannot be made, the constructor returns with port_ still 0, so
// started() is false.
NodePeer::NodePeer(std::vector<std::string> args, const std::string& script) {
    std::string node = nodeProgram();
    if (node.empty()) return;
    int in[2], out[2];
    // Close-on-exec keeps these descriptors out of other programs started by the process. The
    // copies dup2 makes on 0 and 1 do not carry the flag, so the child keeps those two.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    std::string scriptPath = std::string(CARDGAME_SOURCE_DIR) + "/tests/net/" + script;
    // Built before fork: the child of a threaded process may only exec.
    std::vector<char*> argv{node.data(), scriptPath.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Writing to a child that has died then returns an error instead of ending the test process.
    signal(SIGPIPE, SIG_IGN);
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves no server behind
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(127);
    }
    close(in[0]);
    // While the parent held this write end, the reader would never see end of file and the join in
    // the destructor would hang.
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    // Must run before the wait below, which only looks at what the reader has stored.
    reader_ = std::thread([this] { readLoop(); });
    if (auto listening = waitForEvent("listening", std::chrono::seconds(15)))
        port_ = (*listening)["port"].get<int>();
}

NodePeer::~NodePeer() {
    // Killing the child ends its output, which lets readLoop() return. The descriptor is closed
    // only after the join, so the thread never reads from a closed or reused number.
    kill();
    if (reader_.joinable()) reader_.join();
    if (fromChild_ >= 0) close(fromChild_);
}

std::string NodePeer::wsUrl() const {
    return "ws://127.0.0.1:" + std::to_string(port_) + "/socket.io/?EIO=4&transport=websocket";
}

void NodePeer::send(const Json& command) {
    if (toChild_ < 0) return;
    std::string line = net::compactText(command) + "\n";
    ssize_t ignored = write(toChild_, line.data(), line.size());
    (void)ignored;
}

void NodePeer::readLoop() {
    // Holds the unfinished tail between reads. If a read ends in the middle of a line, that part
    // waits here until its newline comes.
    std::string pending;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fromChild_, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            auto parsed = net::parseJson(pending.substr(0, newline));
            pending.erase(0, newline + 1);
            // Output that is no JSON, such as a stray log line, is dropped.
            if (!parsed) continue;
            std::lock_guard lock(mutex_);
            reports_.push_back(std::move(*parsed));
            // Both lists grow under one lock, so an index always means the same report in each.
            taken_.push_back(false);
        }
        arrived_.notify_all();
    }
}

std::optional<Json> NodePeer::waitFor(const std::function<bool(const Json&)>& match,
                                      std::chrono::milliseconds timeout, const std::function<void()>& pump) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            for (size_t i = 0; i < reports_.size(); ++i) {
                // The mutex is held while match runs, so match must not call back into this
                // object's waiting methods or reports().
                if (!taken_[i] && match(reports_[i])) {
                    taken_[i] = true;
                    return reports_[i];
                }
            }
            // Checked after the search, so even a zero timeout looks once.
            if (std::chrono::steady_clock::now() >= until) return std::nullopt;
            // The short limit lets pump run about every 5 ms even when nothing arrives.
            arrived_.wait_for(lock, std::chrono::milliseconds(5));
        }
        // Called without the lock, so the reader can go on storing reports meanwhile.
        if (pump) pump();
    }
}

std::optional<Json> NodePeer::waitForEvent(const std::string& ev, std::chrono::milliseconds timeout,
                                           const std::function<void()>& pump) {
    return waitFor([&](const Json& r) { return r.value("ev", "") == ev; }, timeout, pump);
}

// Includes reports already taken by a wait, and marks none as taken.
std::vector<Json> NodePeer::reports(const std::string& ev) {
    std::lock_guard lock(mutex_);
    std::vector<Json> out;
    for (const auto& r : reports_)
        if (r.value("ev", "") == ev) out.push_back(r);
    return out;
}

void NodePeer::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // Collects the dead child so it does not remain as a zombie. Setting pid_ to -1 makes a
        // second call, such as the destructor's, do nothing.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (toChild_ >= 0) {
        close(toChild_);
        toChild_ = -1;
    }
}
