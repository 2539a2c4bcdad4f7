#include "lobby_E2E.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "net/BuildSettings.h"

namespace {

std::string findNode() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::filesystem::path candidate = std::filesystem::path(dir) / "node";
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

const std::filesystem::path kServerDir = std::filesystem::path(CARDGAME_SOURCE_DIR) / "devserver";

}  // namespace

std::string LobbyDevServer::missingPrerequisite() {
    if (findNode().empty()) return "node is not on PATH";
    if (!std::filesystem::exists(kServerDir / "node_modules/socket.io"))
        return "the local server's packages are missing (npm --prefix devserver ci)";
    return {};
}

LobbyDevServer::LobbyDevServer(std::map<std::string, std::string> env) {
    const std::string node = findNode();
    if (node.empty()) return;
    env.emplace("PORT", "0");
    env.emplace("DB_PATH", ":memory:");
    env.emplace("BUILD_SETTINGS", std::string(CARDGAME_SOURCE_DIR) + "/assets/settings/build.json");
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!env.count(entry.substr(0, entry.find('=')))) environment.push_back(entry);
    }
    for (auto& [key, value] : env) environment.push_back(key + "=" + value);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    std::string script = (kServerDir / "src/main.js").string();
    // Built before fork: the child of a threaded process may only exec.
    std::vector<char*> argv{const_cast<char*>(node.c_str()), script.data(), nullptr};
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    signal(SIGPIPE, SIG_IGN);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    fromChild_ = out[0];
    reader_ = std::thread([this] { readLoop(); });

    const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && port_ == 0) {
        {
            std::lock_guard lock(mutex_);
            for (const auto& line : lines_) {
                std::smatch m;
                if (std::regex_search(line, m, listening)) port_ = std::stoi(m[1]);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

LobbyDevServer::~LobbyDevServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (reader_.joinable()) reader_.join();
    if (fromChild_ >= 0) close(fromChild_);
}

void LobbyDevServer::readLoop() {
    std::string pending;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fromChild_, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::lock_guard lock(mutex_);
            lines_.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
}

bool LobbyDevServer::logContains(const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

std::string LobbyDevServer::log() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& line : lines_) all += line + "\n";
    return all;
}

E2EClient::E2EClient(int port, const std::string& deviceId) {
    TestWorld::Options options;
    options.echoLevel = engine::LogLevel::Error;
    world_ = std::make_unique<TestWorld>(options);
    world_->phone().deviceIdValue = deviceId;
    world_->phone().granted = {"android.permission.RECORD_AUDIO", "android.permission.CAMERA"};

    const std::string base = "127.0.0.1:" + std::to_string(port);
    ClientOptions o;
    o.build = BuildSettings::load(BuildSettings::defaultPath());
    o.build._server = ChooseSERVER::Local;
    o.build.isDirect = false;
    o.build.isDebugLog = false;
    o.build._versionUrls[0] = "http://" + base + "/config";
    o.build._serverUrls[0] = "ws://" + base + "/socket.io/?EIO=4&transport=websocket";
    o.build._uploadImgpaths[0] = "http://" + base + "/";
    o.build._internetCheckUrl = "http://" + base + "/ping";
    client_ = std::make_unique<Client>(world_->engine(), std::move(o));
    last_ = std::chrono::steady_clock::now();
}

E2EClient::~E2EClient() {
    client_.reset();
    world_.reset();
}

bool E2EClient::pumpUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        const auto now = std::chrono::steady_clock::now();
        // The manual clock follows the wall clock, so the link's heartbeat and waits stay honest.
        const double elapsed = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        world_->advance(std::min(elapsed, 0.1));
    }
    return true;
}

void E2EClient::pump(double seconds) {
    pumpUntil([] { return false; }, seconds);
}
