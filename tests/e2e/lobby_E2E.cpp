/*
 * Runs a whole client against the local server in real time and can start another one in a child
 * process. pumpUntil is the core: it steps the world's clock by the wall time that has passed and
 * checks a condition, and the sign-in, click, read and wait helpers build on it. startHelper hands
 * the child its pipe ends through the environment, where helperPipes finds them. readLine and
 * writeLine then carry lines both ways until waitHelper collects the child and closes the host's
 * ends.
 */
#include "lobby_E2E.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/GS.h"

#include "net/BuildSettings.h"

E2EClient::E2EClient(const ServerAddress& server, const std::string& deviceId) {
    TestWorld::Options options;
    options.echoLevel = engine::LogLevel::Error;
    world_ = std::make_unique<TestWorld>(options);
    world_->phone().deviceIdValue = deviceId;
    world_->phone().granted = {"android.permission.RECORD_AUDIO", "android.permission.CAMERA"};

    ClientOptions o;
    o.build = BuildSettings::load(BuildSettings::defaultPath());
    o.build.isDirect = false;
    o.build.isDebugLog = false;
    server.applyTo(o.build);
    client_ = std::make_unique<Client>(world_->engine(), std::move(o));
    // Taken after the client is built, so the time its construction took is not fed into the first
    // frame.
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
        // A step advances the clock by at most 0.1 seconds: after a stall of 2 seconds the other
        // 1.9 are dropped, not made up for, because last_ has already moved on.
        world_->advance(std::min(elapsed, 0.1));
    }
    return true;
}

void E2EClient::pump(double seconds) {
    pumpUntil([] { return false; }, seconds);
}

bool signInAsGuest(E2EClient& c) {
    if (!c.pumpUntil([&] { return c.gs().currentState == UIState::Login; }, 20)) return false;
    // The connection indicator may still cover the login screen for a frame or two.
    if (!c.pumpUntil([&] { return static_cast<bool>(c.world().click("LoginUI/GuestBtn")); }, 10))
        return false;
    return c.pumpUntil([&] { return c.gs().currentState == UIState::Dashboard; }, 20) && dismissFirstLoginWheel(c);
}

bool dismissFirstLoginWheel(E2EClient& c) {
    // A new player's first sign-in brings the daily wheel over the dashboard.
    if (!c.pumpUntil([&] { return c.world().find("Dashboard/DailyBonusUI") != nullptr; }, 0.5)) return true;
    if (!c.pumpUntil([&] { return static_cast<bool>(c.world().click("Dashboard/DailyBonusUI/closeBtn")); }, 5) ||
        !c.pumpUntil([&] { return c.world().find("Dashboard/DailyBonusUI") == nullptr; }, 5))
        return false;
    // Closing the wheel may offer an interstitial advert; close it too.
    if (c.pumpUntil([&] { return c.world().find("adCloseBtn") != nullptr; }, 1))
        return c.pumpUntil([&] { return static_cast<bool>(c.world().click("adCloseBtn")); }, 5);
    return true;
}

// The client's last log lines, for failure messages.
std::string clientLog(E2EClient& c) {
    std::string out;
    const auto& lines = c.world().logLines();
    // 100 lines start at index 60; with 40 or fewer the start is 0, since the unsigned subtraction
    // would wrap around.
    for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i)
        out += lines[i].text + "\n";
    return out;
}

::testing::AssertionResult clickWhenReachable(E2EClient& c, const std::string& path) {
    ::testing::AssertionResult last = ::testing::AssertionFailure() << path << " never tried";
    const bool clicked = c.pumpUntil(
        [&] {
            // Closing a screen may show an advert over the lobby (three times in ten): a player closes it.
            if (c.world().find("InterstitialAd/adCloseBtn")) (void)c.world().click("InterstitialAd/adCloseBtn");
            last = c.world().click(path);
            return static_cast<bool>(last);
        },
        5);
    if (clicked) return last;
    return last << " (for 5 seconds)";
}

// One line from the fd within the time limit, pumping the client meanwhile.
std::string readLine(int fd, E2EClient* c, double seconds) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // With a client, poll returns at once and the pump below does the waiting; without one,
        // poll itself waits up to 50 ms.
        if (poll(&p, 1, c ? 0 : 50) > 0) {
            char ch;
            // One byte at a time, so nothing after the newline is taken from the next call. End of
            // input, an error and a timeout return what was read so far.
            if (read(fd, &ch, 1) != 1) return line;
            if (ch == '\n') return line;
            line += ch;
            continue;
        }
        if (c) c->pump(0.02);
    }
    return line;
}

void writeLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    ssize_t ignored = write(fd, text.data(), text.size());
    (void)ignored;
}

HelperProcess startHelper(const std::string& helperTest, const std::string& prefix, const ServerAddress& server,
                          const std::map<std::string, std::string>& env) {
    HelperProcess h;
    int up[2], down[2];
    if (pipe(up) != 0) return h;
    if (pipe(down) != 0) {
        close(up[0]);
        close(up[1]);
        return h;
    }
    // The host's ends close in the child at exec. Otherwise the child would hold a writer to its
    // own input and never see its end.
    fcntl(up[0], F_SETFD, FD_CLOEXEC);
    fcntl(down[1], F_SETFD, FD_CLOEXEC);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + helperTest;
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::vector<char*> argv{self.data(), filter.data(), disabled.data(), nullptr};
    // The environment is set before the fork because the child gets a copy of it, and a threaded
    // program's child should not call setenv before exec.
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    server.exportTo(prefix);
    setenv((prefix + "_OUT").c_str(), std::to_string(up[1]).c_str(), 1);
    setenv((prefix + "_IN").c_str(), std::to_string(down[0]).c_str(), 1);
    h.pid = fork();
    if (h.pid == 0) {  // the child of a threaded process may only exec
        execv(argv[0], argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and buffered output copied
        // from the host.
        _exit(127);
    }
    for (const auto& entry : env) unsetenv(entry.first.c_str());
    ServerAddress::unexport(prefix);
    unsetenv((prefix + "_OUT").c_str());
    unsetenv((prefix + "_IN").c_str());
    // With the host's copy closed, readLine sees end of input once the child's writing end is
    // gone.
    close(up[1]);
    close(down[0]);
    h.in = up[0];
    h.out = down[1];
    return h;
}

int waitHelper(HelperProcess& h, E2EClient* c) {
    int status = -1;
    if (h.pid > 0) {
        // 500 rounds of 20 ms make the 10 seconds. The pipes stay open meanwhile, so a helper that
        // waits for end of input would be killed.
        for (int i = 0; i < 500 && waitpid(h.pid, &status, WNOHANG) == 0; ++i) {
            if (c) c->pump(0.02);
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // If the loop has already collected the child, this call returns -1, not 0, so nothing is
        // killed and status keeps its value.
        if (waitpid(h.pid, &status, WNOHANG) == 0) {
            kill(h.pid, SIGKILL);
            waitpid(h.pid, &status, 0);
        }
        // A second call then finds nothing to wait for or close, and returns -1.
        h.pid = -1;
    }
    if (h.in >= 0) close(h.in);
    if (h.out >= 0) close(h.out);
    h.in = h.out = -1;
    return status;
}

std::pair<int, int> helperPipes(const std::string& prefix) {
    const char* in = std::getenv((prefix + "_IN").c_str());
    const char* out = std::getenv((prefix + "_OUT").c_str());
    if (!in || !out) return {-1, -1};
    return {std::atoi(in), std::atoi(out)};
}
