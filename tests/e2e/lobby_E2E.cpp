#include "lobby_E2E.h"

#include <algorithm>
#include <thread>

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
