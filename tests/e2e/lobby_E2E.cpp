#include "lobby_E2E.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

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
    for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i)
        out += lines[i].text + "\n";
    return out;
}

bool clickWhenReachable(E2EClient& c, const std::string& path) {
    return c.pumpUntil(
        [&] {
            // Closing a social screen may show an advert (three times in ten): a player closes it.
            if (c.world().find("adCloseBtn")) (void)c.world().click("adCloseBtn");
            return static_cast<bool>(c.world().click(path));
        },
        5);
}

// One line from the fd within the time limit, pumping the client meanwhile.
std::string readLine(int fd, E2EClient* c, double seconds) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, c ? 0 : 50) > 0) {
            char ch;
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

