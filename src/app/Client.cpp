#include "app/Client.h"

#include "core/AlertUI.h"
#include "core/LoginUI.h"
#include "core/NetworkPreLoader.h"
#include "core/PreLoader.h"
#include "core/UiArt.h"
#include "core/UiBuild.h"
#include "lobby/DashboardUI.h"
#include "lobby/PrivateUI.h"
#include "lobby/WelcomePopup.h"
#include "net/SocketHandler.h"
#include "net/socketio/SocketIOClient.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "table/TableMedia.h"
#include "media/AgoraController.h"

ClientOptions ClientOptions::desktop(const std::string& appName) {
    ClientOptions o;
    o.build = BuildSettings::load(BuildSettings::defaultPath());
    o.services.folders = engine::Folders::desktop(appName);
    o.services.folders.ensure();
    o.services.phone = std::make_unique<engine::DesktopPhoneBridge>(
        o.services.folders.persistentDataPath().string(), appName, "1.0.0");
    return o;
}

Client::Client(ClientOptions options) {
    ownedEngine_ = std::make_unique<engine::Engine>(std::move(options.services));
    engine_ = ownedEngine_.get();
    build(std::move(options));
}

Client::Client(engine::Engine& engine, ClientOptions options) : engine_(&engine) {
    build(std::move(options));
}

void Client::build(ClientOptions options) {
    BuildSettings build = std::move(options.build);
    GSSettings gsSettings = std::move(options.gs);
    if (gsSettings._internetCheckUrl.empty()) gsSettings._internetCheckUrl = build._internetCheckUrl;

    registerUiArt(engine_->sprites());  // before GS and the screens look their pictures up
    gs_ = std::make_unique<GS>();
    if (options.hooks.networkReported) gs_->networkReported = std::move(options.hooks.networkReported);
    if (options.hooks.reachabilityRequest)
        gs_->reachabilityRequest = std::move(options.hooks.reachabilityRequest);
    gs_->EncKeyString = build.EncKeyString;
    gs_->EncIvString = build.EncIvString;
    gs_->Awake(*engine_, std::move(gsSettings));

    screens_ = ui::node(engine_->root(), "Screens", {0, 0, 0}, ui::kCanvasSize);
    cover_ = ui::node(engine_->root(), "Cover", {0, 0, 0}, ui::kCanvasSize);
    overlays_ = ui::node(engine_->root(), "Overlays", {0, 0, 0}, ui::kCanvasSize);
    buildScreens();
    buildOverlays();
    wireVoiceChat(PlayUI::Inst, build);

    std::unique_ptr<net::SocketClient> socket = std::move(options.socket);
    if (!socket) {
        net::SocketIOOptions so;
        so.reconnectDelay = build.reconnectDelay;
        so.caFile = build.caFile;
        socket = std::make_unique<net::SocketIOClient>(so);
    }
    socketHandler_ = std::make_unique<SocketHandler>(engine_, std::move(socket), build);

    // Quitting: the switches are written by GS's own subscription; then the link closes and the
    // frame loop ends.
    quitSub_ = engine_->input().onQuit.connect([this] {
        if (AgoraController::Inst) AgoraController::Inst->OnApplicationQuit();
        socketHandler_->Close();
        engine_->requestQuit();
    });

    gs_->Start();
    socketHandler_->Start();
}

void Client::buildScreens() {
    // The permanent screens, in draw order. Later screens add themselves here.
    LoginUI::Create(screens_, cover_);
    DashboardUI* dashboard = DashboardUI::Create(screens_);
    PrivateUI::RegisterEvents(*gs_);
    PlayUI* table = PlayUI::create(screens_, &engine_->input());
    // The table reaches the lobby through its hooks.
    table->hooks.checkPermissions = [dashboard] { dashboard->CheckPermission(); };
    table->hooks.showWelcomePopup = [](engine::Node* parent) { WelcomePopup::Create(parent); };
    table->hooks.dashboardNode = [dashboard] { return dashboard->node(); };
    wireTableMedia(table);
}

void Client::wireVoiceChat(PlayUI* table, const BuildSettings& build) {
    // Live voice and video: one controller for the whole run, outside the screens.
    if (build.isAgoraTesting) gs_->isAgoraTesting = true;
    auto* agora = engine_->root()->createChild("AgoraController")->addComponent<AgoraController>();
    agora->AppID = build.AppID;
    agora->testSources = build.rtcTestSources;
    table->hooks.joinVoiceChannel = [agora] { agora->onJoinButtonClicked(); };
    table->hooks.leaveVoiceChannel = [agora] { agora->onLeaveButtonClicked(); };
    table->hooks.resumeLocalVideo = [agora] { agora->MuteLocalVideoStream(false); };
    table->hooks.resumeRemoteVideo = [agora, table](const std::string& playerId) {
        for (SPlayer* seat : table->playersData)
            if (seat->_player._id == playerId) agora->MuteVideoStream(seat->_player.si, false);
    };
    pauseSub_ = engine_->input().onPause.connect([agora](bool paused) { agora->OnApplicationPause(paused); });
}

void Client::wireTableMedia(PlayUI* table) {
    // The table's video and voice clips.
    auto* media = table->node()->addComponent<TableMedia>(table);
    table->hooks.fetchTableVideo = [media](const std::string& url) { media->DownloadVideo(url); };
    table->hooks.playTableVideo = [media] { media->playVideo(); };
    table->hooks.playVoiceSFX = [media](int kind) { media->PlayVoiceSFX(kind); };
}

void Client::buildOverlays() {
    // The on-screen log viewer; the configuration decides whether it shows.
    auto* reporter = ui::node(overlays_, "reporterObj", {0, -260, 0}, {1240, 180});
    ui::label(reporter, "Lines", "", {0, 0, 0}, {1240, 180}, 18);
    reporter->setActive(false);
    gs_->reporterObj = reporter;
    // The alert lies above the loading indicator: an error during a rejoin must stay answerable.
    NetworkPreLoader::Create(overlays_);
    PreLoader::Create(overlays_);
    AlertUI::Create(overlays_);
}

Client::~Client() {
    // Screens first, while GS and the link they talk to still exist; then the link, the global
    // state and the engine. Every Inst static is cleared on the way.
    engine_->input().onQuit.disconnect(quitSub_);
    engine_->input().onPause.disconnect(pauseSub_);
    engine_->root()->destroyChildren();
    engine_->scene().flushDestroyed();
    socketHandler_.reset();
    gs_.reset();
    ownedEngine_.reset();
}
