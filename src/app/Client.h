#pragma once
// The composition root: builds the engine and every subsystem of the client in start-up order,
// sets the Inst statics, and takes them down again, so each test gets a fresh client.
//
// Start-up order:
//   1. the engine (clock, scheduler, preferences, phone bridge, ...);
//   2. GS: created (preferences, records, sounds, language, catalogues);
//   3. the scene's layers, then the screens and the indicators, each from its template;
//   4. SocketHandler, with the socket client;
//   5. GS starts (game icon, reachability probe, deck); the server link starts (network wait,
//      configuration, connection), which starts the remembered sign-in.
// A screen built later adds itself in buildScreens() (client screens) or buildOverlays().
#include <functional>
#include <memory>
#include <string>

#include "core/GS.h"
#include "engine/Engine.h"
#include "net/BuildSettings.h"
#include "net/socketio/SocketClient.h"

class AdVideoPlayer;
class AlertUI;
class PicturePicker;
class LoginUI;
class NetworkPreLoader;
class PlayUI;
struct BuildSettings;
class PreLoader;
class SocketHandler;

// Replacements for what the phone and the network report; tests answer them themselves.
struct ClientHooks {
    std::function<bool()> networkReported;
    std::function<void(std::function<void(bool)> done)> reachabilityRequest;
};

struct ClientOptions {
    engine::EngineServices services;
    BuildSettings build;
    GSSettings gs = GSSettings::defaults();
    // The socket client; the real Socket.IO client when left empty.
    std::unique_ptr<net::SocketClient> socket;
    ClientHooks hooks;
    // Automation: the picture picker answers this file instead of opening a chooser (--pick-file).
    std::string pickFile;
    // The advert videos' players; empty: the engine's media player (tests on a manual clock set
    // a player that runs by that clock).
    std::function<std::unique_ptr<AdVideoPlayer>(double statedSeconds)> adPlayers;
    // Push messages as desktop notifications (the desktop program; not headless runs or tests).
    bool notifications = false;

    // The desktop program's options: settings from assets/settings/build.json, folders under the
    // user's data and cache folders, the desktop phone bridge.
    static ClientOptions desktop(const std::string& appName = "cardgame");
};

class Client {
  public:
    // Builds its own engine from options.services.
    explicit Client(ClientOptions options);
    // Runs on an engine made elsewhere (the test world's), which must outlive the client.
    Client(engine::Engine& engine, ClientOptions options);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    engine::Engine& engine() { return *engine_; }
    GS& gs() { return *gs_; }
    SocketHandler& socketHandler() { return *socketHandler_; }

    // Runs one frame of dt seconds.
    void step(double dt) { engine_->step(dt); }

    // Layers of the scene, back to front: the screens, the start-up cover, the indicators and
    // alerts above everything.
    engine::Node* screens() const { return screens_; }
    engine::Node* cover() const { return cover_; }
    engine::Node* overlays() const { return overlays_; }

  private:
    void build(ClientOptions options);
    void buildScreens();
    void wireTableMedia(PlayUI* table);
    void wireVoiceChat(PlayUI* table, const BuildSettings& build);
    void buildTableSocial(PlayUI* table);
    void buildOverlays();
    void buildProfile(const std::string& pickFile);
    void buildServices(const BuildSettings& build, bool notifications);
    // The settings screen, the rating popup and the provider sign-ins, wired to the screens.
    void buildSettingsAndSignIn(const BuildSettings& build);

    std::unique_ptr<engine::Engine> ownedEngine_;
    engine::Engine* engine_ = nullptr;
    engine::Signal<>::Id quitSub_ = 0;
    engine::Signal<bool>::Id pauseSub_ = 0;
    std::unique_ptr<GS> gs_;
    std::unique_ptr<SocketHandler> socketHandler_;
    std::function<std::unique_ptr<AdVideoPlayer>(double)> adPlayers_;
    std::unique_ptr<PicturePicker> picker_;
    engine::Node* screens_ = nullptr;
    engine::Node* cover_ = nullptr;
    engine::Node* overlays_ = nullptr;
};
