#include "DevServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {
std::string nodeOnPath() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::filesystem::path candidate = std::filesystem::path(all.substr(start, end - start)) / "node";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

const std::filesystem::path kDevserver = std::filesystem::path(CARDGAME_SOURCE_DIR) / "devserver";
}  // namespace

bool DevServer::available() {
    return !nodeOnPath().empty() && std::filesystem::exists(kDevserver / "node_modules" / "socket.io");
}

DevServer::DevServer(const std::map<std::string, std::string>& env) {
    const std::string node = nodeOnPath();
    if (node.empty()) return;
    int out[2];
    if (::pipe(out) != 0) return;
    std::map<std::string, std::string> all = env;
    all["PORT"] = "0";
    all["DB_PATH"] = ":memory:";
    all["HOST"] = "127.0.0.1";
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        if (!all.count(kv.substr(0, kv.find('=')))) envText.push_back(kv);
    }
    for (const auto& [k, v] : all) envText.push_back(k + "=" + v);
    const std::string script = (kDevserver / "src" / "main.js").string();

    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> argv{const_cast<char*>(node.c_str()), const_cast<char*>(script.c_str()), nullptr};
        std::vector<char*> envp;
        for (auto& kv : envText) envp.push_back(kv.data());
        envp.push_back(nullptr);
        ::execve(node.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    fromChild_ = out[0];
    reader_ = std::thread([this] { readLoop(); });

    static const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(20), [&] {
        for (const auto& line : lines_) {
            std::smatch m;
            if (std::regex_search(line, m, listening)) {
                port_ = std::stoi(m[1]);
                return true;
            }
        }
        return ended_;
    });
}

DevServer::~DevServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (fromChild_ >= 0) ::close(fromChild_);
}

std::vector<std::string> DevServer::lines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

void DevServer::readLoop() {
    std::string pending;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fromChild_, buffer, sizeof buffer);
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
