// The frame step of the headless client at a 5-seat table during the deal: the whole client
// (same composition root as the programs) on a fake socket and a fixed frame length, fed the
// recorded events of a 5-seat game up to the deal, then stepped frame by frame while the cards
// fly. Prints the median and 99th percentile step time per frame over several deals.
// Usage: headless_deal_bench [deals]          figures of the steps
//        headless_deal_bench --frames N       one deal, N steps, nothing timed (for callgrind:
//            valgrind --tool=callgrind --toggle-collect='*stepDealFrames*' headless_deal_bench --frames 240)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Client.h"
#include "engine/Engine.h"
#include "lobby/DashboardUI.h"
#include "net/socketio/FakeSocket.h"
#include "table/CardCell.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Run {
    engine::Folders folders = engine::Folders::temporary("dealbench");
    net::FakeSocket* socket = nullptr;
    std::unique_ptr<Client> client;
    std::vector<Json> events;
    size_t next = 0;

    explicit Run(const std::string& recording) {
        std::ifstream in(recording);
        if (!in) throw std::runtime_error("cannot read " + recording);
        Json doc = Json::parse(in);
        for (auto& e : doc.at("events")) events.push_back(e);
        for (auto& e : events)  // no welcome popup over the table
            if (e.value("en", "") == "GAME_LOGIN" && e["data"].is_object()) e["data"]["new"] = false;

        ClientOptions o;
        o.services.folders = engine::Folders(folders.persistentDataPath(), folders.temporaryCachePath());
        o.services.folders.ensure();
        o.services.preferences =
            std::make_unique<engine::MemoryPreferences>(std::map<std::string, engine::Preferences::Value>{{"session", 1LL}});
        auto phone = std::make_unique<engine::RecordingPhoneBridge>();
        phone->granted = {DashboardUI::kMicrophone, DashboardUI::kCamera};
        o.services.phone = std::move(phone);
        o.build = BuildSettings::load(BuildSettings::defaultPath());
        o.build.isDirect = true;
        o.build.isEncrypt = false;
        o.build.isDebugLog = false;
        auto s = std::make_unique<net::FakeSocket>();
        socket = s.get();
        socket->setAutoAccept(true);
        o.socket = std::move(s);
        o.hooks.networkReported = [] { return true; };
        o.hooks.reachabilityRequest = [](std::function<void(bool)> done) { done(true); };
        client = std::make_unique<Client>(std::move(o));
        advance(1.5);
    }
    ~Run() {
        client.reset();
        folders.removeAll();
    }
    void advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) client->step(kFrame);
    }
    // Pushes the recorded events up to and including the first one named `name`.
    void pushThrough(const std::string& name) {
        while (next < events.size()) {
            const Json& e = events[next++];
            socket->pushRes(Json{{"data", e}});
            advance(0.1);
            if (e.value("en", "") == name) return;
        }
    }
    // The recorded events up to the deal; the deal itself is pushed, not yet delivered.
    void toDeal() {
        pushThrough("GAME_LOGIN");
        advance(1.0);
        while (next < events.size() && events[next].value("en", "") != "SDC") pushThrough(events[next].value("en", ""));
        advance(0.5);
        socket->pushRes(Json{{"data", events[next++]}});
    }
};

// The measured frames, alone in a function callgrind can switch its counting on for.
__attribute__((noinline)) void stepDealFrames(Client& client, int frames) {
    for (int i = 0; i < frames; ++i) client.step(kFrame);
}

std::string recordingPath() { return std::string(CARDGAME_ASSET_DIR) + "/../tests/render/scenes/game5.json"; }

}  // namespace

int main(int argc, char** argv) {
    engine::log().setLevel(engine::LogLevel::Warn);
    engine::log().setSink([](engine::LogLevel, std::string_view) {});
    if (argc > 2 && std::strcmp(argv[1], "--frames") == 0) {
        const int frames = std::max(1, std::atoi(argv[2]));
        Run run(recordingPath());
        run.toDeal();
        stepDealFrames(*run.client, frames);
        std::printf("stepped %d deal frames\n", frames);
        return 0;
    }
    const int deals = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<double> us;
    size_t maxCards = 0;
    for (int d = 0; d < deals; ++d) {
        Run run(recordingPath());
        run.toDeal();
        for (int frame = 0; frame < 240; ++frame) {  // the deal animation of 52 cards, and its end
            const auto t0 = std::chrono::steady_clock::now();
            run.client->step(kFrame);
            us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            maxCards = std::max(maxCards, run.client->engine().root()->getComponentsInChildren<CardCell>().size());
        }
    }
    std::sort(us.begin(), us.end());
    std::printf("headless frame step, 5-seat table during the deal: %zu frames of %d deals, median %.1f us, p99 %.1f us, "
                "max %.1f us (%.2f%% of a 16.7 ms frame at the median); up to %zu card views\n",
                us.size(), deals, us[us.size() / 2], us[us.size() * 99 / 100], us.back(),
                us[us.size() / 2] / (1e6 / 60.0) * 100, maxCards);
    return 0;
}
