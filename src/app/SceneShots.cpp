#include "app/SceneShots.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "app/Client.h"
#include "core/AlertUI.h"
#include "core/GS.h"
#include "core/NetworkPreLoader.h"
#include "core/PreLoader.h"
#include "engine/render/Canvas.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Label.h"
#include "net/SocketHandler.h"
#include "net/socketio/FakeSocket.h"

namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60.0;

struct Recording {
    std::vector<Json> events;
    Json refused;
};

Recording loadRecording(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    Json doc = Json::parse(in);
    Recording r;
    for (auto& e : doc.at("events")) r.events.push_back(e);
    if (doc.contains("refused")) r.refused = doc["refused"];
    return r;
}

int languageIndex(const std::string& lang) {
    return lang == "pa" ? 1 : lang == "hi" ? 2 : 0;
}

// One client on a manual clock with a fake socket; the recipes drive it like a server would.
class SceneRun {
  public:
    SceneRun(const SceneShotRequest& req, bool signedIn, bool serverUp)
        : folders_(engine::Folders::temporary("scene")) {
        ClientOptions o;
        o.services.folders = folders_;
        std::map<std::string, engine::Preferences::Value> prefs{{"gameLanguage", languageIndex(req.lang)}};
        if (signedIn) prefs["session"] = 1LL;  // a guest signed in before: the login replays at start
        o.services.preferences = std::make_unique<engine::MemoryPreferences>(std::move(prefs));
        o.services.phone = std::make_unique<engine::RecordingPhoneBridge>();
        o.build = BuildSettings::load(BuildSettings::defaultPath());
        o.build.isDirect = true;  // no configuration request
        o.build.isEncrypt = false;
        auto socket = std::make_unique<net::FakeSocket>();
        socket_ = socket.get();
        socket_->setAutoAccept(serverUp);
        o.socket = std::move(socket);
        o.hooks.networkReported = [] { return true; };
        o.hooks.reachabilityRequest = [](std::function<void(bool)> done) { done(true); };
        client_ = std::make_unique<Client>(std::move(o));
        client_->engine().view().windowSize = {float(req.width), float(req.height)};
        // Direct mode connects by itself once the link's start-up runs; where this build's link does
        // not start on its own yet, connect and replay the sign-in as its start-up would.
        advance(1.2);
        if (socket_->connectCalls() == 0) {
            client_->socketHandler().Connect();
            if (GS::Inst && GS::Inst->rememberLogin) GS::Inst->rememberLogin();
            advance(0.3);
        }
    }
    ~SceneRun() {
        client_.reset();
        folders_.removeAll();
    }

    Client& client() { return *client_; }
    net::FakeSocket& socket() { return *socket_; }
    void advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) client_->step(kFrame);
    }
    void push(const Json& envelope, double gap = 0.1) {
        socket_->pushRes(Json{{"data", envelope}});
        advance(gap);
    }
    // Taps the node through the input path, as a finger would; false when it is missing or covered.
    bool click(const std::string& name) {
        engine::Engine& e = client_->engine();
        engine::Node* n = e.root()->findDescendant(name);
        if (!n) return false;
        engine::Vec3 w = n->worldPosition();
        engine::Vec2 p = e.view().worldToScreen({w.x, w.y});
        engine::Node* hit = e.input().hitTest(p);
        if (!hit || !(hit == n || n->isAncestorOf(hit))) return false;
        e.input().pointerDown(p);
        e.input().pointerUp(p);
        advance(kFrame);
        return true;
    }
    // Pushes the events from `next` on up to and including the n-th one named `name`.
    void pushThrough(const Recording& r, const std::string& name, int n = 1) {
        while (next_ < r.events.size()) {
            const Json& e = r.events[next_++];
            push(e);
            if (e.value("en", "") == name && --n == 0) return;
        }
    }

  private:
    engine::Folders folders_;
    net::FakeSocket* socket_ = nullptr;
    std::unique_ptr<Client> client_;
    size_t next_ = 0;
};

using Recipe = std::function<std::string(SceneRun&, const fs::path& events)>;  // "" or why unavailable

bool inState(UIState s) {
    return GS::Inst && GS::Inst->currentState == s;
}

std::string needState(UIState s, const char* what) {
    return inState(s) ? "" : std::string("the ") + what + " screen is not part of this build";
}

std::string tableScene(SceneRun& run, const fs::path& events, const char* file, const std::string& last,
                       int n, double settle) {
    Recording r = loadRecording(events / file);
    run.advance(1.0);
    run.pushThrough(r, "GAME_LOGIN");
    run.advance(1.0);
    run.pushThrough(r, last, n);
    run.advance(settle);
    return needState(UIState::Play, "table");
}

struct SceneDef {
    bool signedIn;
    bool serverUp;
    Recipe recipe;
};

const std::map<std::string, SceneDef>& scenes() {
    static const std::map<std::string, SceneDef> defs = {
        {"cover",
         {false, false,
          [](SceneRun& run, const fs::path&) {
              run.advance(0.5);
              return std::string();
          }}},
        {"login",
         {false, true,
          [](SceneRun& run, const fs::path&) {
              run.advance(3.0);
              return needState(UIState::Login, "login");
          }}},
        {"loader",
         {false, true,
          [](SceneRun& run, const fs::path&) {
              run.advance(2.0);
              if (!run.click("GuestBtn")) return std::string("no guest button on the login screen");
              run.advance(0.5);  // the sign-in was sent; no answer yet
              return PreLoader::Inst && PreLoader::Inst->isShown() ? "" : std::string("no loading indicator");
          }}},
        {"alert",
         {false, true,
          [](SceneRun& run, const fs::path& events) {
              Recording r = loadRecording(events / "private.json");
              run.advance(2.0);
              run.push(r.refused);
              run.advance(1.0);
              return AlertUI::Inst && AlertUI::Inst->bgAlert && AlertUI::Inst->bgAlert->activeInHierarchy()
                         ? ""
                         : std::string("no alert shown");
          }}},
        {"network",
         {false, true,
          [](SceneRun& run, const fs::path&) {
              run.advance(2.0);
              run.socket().setAutoAccept(false);
              run.socket().serverDrops();
              run.advance(2.0);
              return NetworkPreLoader::Inst && NetworkPreLoader::Inst->isShown()
                         ? ""
                         : std::string("no network indicator");
          }}},
        {"dashboard",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              Recording r = loadRecording(events / "game4.json");
              run.advance(1.0);
              run.pushThrough(r, "GAME_LOGIN");
              run.advance(2.0);
              return needState(UIState::Dashboard, "dashboard");
          }}},
        {"table4",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              return tableScene(run, ev, "game4.json", "RTS", 1, 1.5);
          }}},
        {"table5",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              return tableScene(run, ev, "game5.json", "RTS", 1, 1.5);
          }}},
        // Mid-deal: cards in flight.
        {"deal",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              return tableScene(run, ev, "game5.json", "SDC", 1, 0.6);
          }}},
        {"play",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              return tableScene(run, ev, "game4.json", "throwCard", 6, 0.8);
          }}},
        {"result",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              return tableScene(run, ev, "game4.json", "userWinner", 1, 2.5);
          }}},
    };
    return defs;
}

}  // namespace

const std::vector<std::string>& sceneNames() {
    static const std::vector<std::string> names = {
        "login", "cover", "dashboard", "chooser", "private", "join",    "table4", "table5",
        "deal",  "play",  "result",    "alert",   "loader",  "network", "rules",  "welcome"};
    return names;
}

SceneShot shootScene(const SceneShotRequest& req, engine::TextRenderer& text) {
    SceneShot shot;
    auto it = scenes().find(req.scene);
    if (it == scenes().end()) {
        bool known = std::find(sceneNames().begin(), sceneNames().end(), req.scene) != sceneNames().end();
        shot.status = known ? SceneShot::Status::Unavailable : SceneShot::Status::Failed;
        shot.error = known ? "its screens are not part of this build" : "unknown scene";
        return shot;
    }
    fs::path events = req.eventsDir.empty()
                          ? fs::path(CARDGAME_ASSET_DIR) / ".." / "tests" / "render" / "scenes"
                          : fs::path(req.eventsDir);
    try {
        SceneRun run(req, it->second.signedIn, it->second.serverUp);
        std::string unavailable = it->second.recipe(run, events);
        if (!unavailable.empty()) {
            shot.status = SceneShot::Status::Unavailable;
            shot.error = unavailable;
            return shot;
        }
        engine::OffscreenTarget target(req.width, req.height, text);
        if (!target.ok()) {
            shot.error = target.error();
            return shot;
        }
        engine::Engine& eng = run.client().engine();
        engine::SceneRenderer renderer(eng.sprites().assetDir());
        renderer.draw(eng.scene(), eng.view(), target.canvas());
        shot.image = target.snapshot();
        eng.scene().visitDrawOrder([&](const engine::DrawItem& item) {
            auto* l = item.node->getComponent<engine::Label>();
            if (l && l->enabled() && item.alpha > 0.001f && !l->text().empty())
                shot.labels.push_back(l->text());
        });
        shot.status = SceneShot::Status::Ok;
    } catch (const std::exception& e) {
        shot.status = SceneShot::Status::Failed;
        shot.error = e.what();
    }
    return shot;
}
