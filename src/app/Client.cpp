/*
 * Builds the whole client on one engine and takes it down again. Both constructors end in build(),
 * which creates GS, lays out the node layers, makes the permanent screens and then connects them
 * through hooks, small functions stored on the table, the dashboard, GS and some static members.
 * Screens therefore reach each other without knowing each other, but the hooks hold raw pointers
 * into the node tree. That makes order matter twice: screens exist before anything is wired to
 * them, GS and the socket handler start only after the wiring, and the destructor removes screens
 * before what they talk to.
 */
#include "app/Client.h"

#include "core/AlertUI.h"
#include "core/AppleSigninManager.h"
#include "core/FacebookManager.h"
#include "core/GoogleSignIn.h"
#include "core/LoginUI.h"
#include "core/NetworkPreLoader.h"
#include "core/PreLoader.h"
#include "core/UiArt.h"
#include "core/UiBuild.h"
#include "economy/EconomyWiring.h"
#include "lobby/DashboardUI.h"
#include "lobby/PrivateUI.h"
#include "lobby/WelcomePopup.h"
#include "media/FirebaseManager.h"
#include "net/SocketHandler.h"
#include "profile/AvatarUI.h"
#include "profile/PicturePicker.h"
#include "profile/ProfileUI.h"
#include "table/SPlayer.h"
#include "net/socketio/SocketIOClient.h"
#include "social/BuddiesUI.h"
#include "profile/RateUI.h"
#include "profile/SettingUI.h"
#include "profile/TableLook.h"
#include "social/BuddyReqCell.h"
#include "social/ChatUI.h"
#include "social/GiftScreen.h"
#include "social/InviteUI.h"
#include "social/LeaderboardUI.h"
#include "social/PrivateMessageUI.h"
#include "social/SocialPopup.h"
#include "social/WatchingModeUI.h"
#include "social/WinnerNotification.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "table/TableMedia.h"
#include "media/AgoraController.h"

// Fills in only the build settings, folders, phone bridge and notifications. The socket, ad
// players, hooks and picked file stay at their defaults, and build() makes its own socket when
// none is given.
ClientOptions ClientOptions::desktop(const std::string& appName) {
    ClientOptions o;
    o.build = BuildSettings::load(BuildSettings::defaultPath());
    o.services.folders = engine::Folders::desktop(appName);
    o.services.folders.ensure();
    // The bridge takes its path from the folders set just above, so the folders have to be chosen
    // first.
    o.services.phone = std::make_unique<engine::DesktopPhoneBridge>(
        o.services.folders.persistentDataPath().string(), appName, "1.0.0");
    o.notifications = true;
    return o;
}

// Owns its engine. The services are moved out of the options before the rest goes on to build(),
// so build() must not read options.services.
Client::Client(ClientOptions options) {
    ownedEngine_ = std::make_unique<engine::Engine>(std::move(options.services));
    engine_ = ownedEngine_.get();
    build(std::move(options));
}

// Borrows the caller's engine, which has to outlive this client because the destructor still uses
// it. ownedEngine_ stays empty, and options.services is not used here.
Client::Client(engine::Engine& engine, ClientOptions options) : engine_(&engine) {
    build(std::move(options));
}

void Client::build(ClientOptions options) {
    BuildSettings build = std::move(options.build);
    GSSettings gsSettings = std::move(options.gs);
    // An address given in the caller's GS settings wins; the build's address only fills an empty
    // one.
    if (gsSettings._internetCheckUrl.empty()) gsSettings._internetCheckUrl = build._internetCheckUrl;

    registerUiArt(engine_->sprites());  // before GS and the screens look their pictures up
    gs_ = std::make_unique<GS>();
    // A hook is replaced only when the caller supplied one, so GS otherwise keeps what it has.
    // Hooks and key strings are set before Awake so that they are in place when it runs.
    if (options.hooks.networkReported) gs_->networkReported = std::move(options.hooks.networkReported);
    if (options.hooks.reachabilityRequest)
        gs_->reachabilityRequest = std::move(options.hooks.reachabilityRequest);
    gs_->EncKeyString = build.EncKeyString;
    gs_->EncIvString = build.EncIvString;
    gs_->Awake(*engine_, std::move(gsSettings));

    // Three sibling layers under the root, created from back to front: the screens, the cover that
    // the login screen is also given, then the overlays with the loading indicators and the alert.
    screens_ = ui::node(engine_->root(), "Screens", {0, 0, 0}, ui::kCanvasSize);
    cover_ = ui::node(engine_->root(), "Cover", {0, 0, 0}, ui::kCanvasSize);
    overlays_ = ui::node(engine_->root(), "Overlays", {0, 0, 0}, ui::kCanvasSize);
    // Kept in a member before buildScreens(), which hands the players on to the economy wiring.
    adPlayers_ = std::move(options.adPlayers);
    // Has to come first among the build steps: the later ones take DashboardUI::Inst and
    // PlayUI::Inst and use them without a null check.
    buildScreens();
    buildOverlays();
    buildProfile(options.pickFile);
    buildServices(build, options.notifications);
    buildSettingsAndSignIn(build);
    wireVoiceChat(PlayUI::Inst, build);

    // The configuration request and the pictures trust the same extra authority as the socket.
    if (!build.caFile.empty()) engine_->web().settings().extraCaFile = build.caFile;
    // A socket supplied by the caller is used as it is, so the reconnect delay and certificate
    // file below apply only to the socket made here.
    std::unique_ptr<net::SocketClient> socket = std::move(options.socket);
    if (!socket) {
        net::SocketIOOptions so;
        so.reconnectDelay = build.reconnectDelay;
        so.caFile = build.caFile;
        socket = std::make_unique<net::SocketIOClient>(so);
    }
    socketHandler_ = std::make_unique<SocketHandler>(engine_, std::move(socket), build, *gs_);

    // Quitting: the switches are written by GS's own subscription; then the link closes and the
    // frame loop ends.
    quitSub_ = engine_->input().onQuit.connect([this] {
        // Voice is told first, while the link is still open; the request to end the frame loop
        // comes last.
        if (AgoraController::Inst) AgoraController::Inst->OnApplicationQuit();
        socketHandler_->Close();
        engine_->requestQuit();
    });

    // Both starts wait until every screen, hook and the socket handler exist, so whatever they set
    // off finds its receivers. GS starts before the link.
    gs_->Start();
    socketHandler_->Start();
}

void Client::buildScreens() {
    // The permanent screens, in draw order. Later screens add themselves here.
    LoginUI::Create(screens_, cover_);
    // The node tree owns the screens. The lambdas below may keep these raw pointers because the
    // permanent screens stay until the destructor destroys the tree.
    DashboardUI* dashboard = DashboardUI::Create(screens_);
    PrivateUI::RegisterEvents(*gs_);
    PlayUI* table = PlayUI::create(screens_, &engine_->input());
    // The table reaches the lobby through its hooks.
    table->hooks.checkPermissions = [dashboard] { dashboard->CheckPermission(); };
    table->hooks.showWelcomePopup = [](engine::Node* parent) { WelcomePopup::Create(parent); };
    table->hooks.dashboardNode = [dashboard] { return dashboard->node(); };
    wireTableMedia(table);

    // Social: buddies, request cards, leaderboard and winner notifications.
    BuddiesUI::RegisterEvents(*gs_);
    DashboardEntries& lobby = dashboard->entries;
    lobby.OpenBuddiesUI = [](engine::Node* parent, const Json& data) { BuddiesUI::Create(parent)->InitList(data); };
    // Returns whether a buddies screen was open to take the data. False tells the caller that
    // nothing was refilled; this hook never creates the screen.
    lobby.RefillBuddiesUI = [](const Json& data) {
        if (BuddiesUI::Inst) BuddiesUI::Inst->InitList(data);
        return BuddiesUI::Inst != nullptr;
    };
    // An open leaderboard is reused and given the new type and data; parent matters only when one
    // has to be created.
    lobby.openLeaderboard = [](engine::Node* parent, const std::string& type, const Json& data) {
        (LeaderboardUI::Inst ? LeaderboardUI::Inst : LeaderboardUI::Create(parent))->Init(type, data);
    };
    dashboard->notificationPrefab = NotificationCell::makeTemplate();
    lobby.ShowNotification = [dashboard](const Json& data) { WinnerNotifications::ShowNotification(*dashboard, data); };
    lobby.ShowNotificationArray = [dashboard](const Json& data) {
        WinnerNotifications::ShowNotificationArray(*dashboard, data);
    };
    lobby.FIRED = [dashboard] { WinnerNotifications::FIRED(*dashboard); };
    lobby.ReFired = [dashboard] { WinnerNotifications::ReFired(*dashboard); };
    // One template for each request kind, 0 to 2, stored at the index of its kind.
    for (int kind = 0; kind < 3; ++kind) table->buddyPrefab[static_cast<std::size_t>(kind)] = BuddyReqCell::makeTemplate(kind);
    table->hooks.addBuddyRequest = [table](engine::Node* parent, const Json& data, int kind) {
        // The spots as placed on the table screen; the dashboard and the table share one frame.
        std::array<engine::Vec3, 3> spots{};
        // Adding the parent's position lifts the spot one level up the tree: a spot at (20, -10)
        // in a parent at (100, 50) becomes (120, 40). Spots without a reference node stay at zero.
        for (std::size_t k = 0; k < spots.size() && k < table->buddyReqRef.size(); ++k)
            spots[k] = table->buddyReqRef[k]->localPosition() + table->buddyReqRef[k]->parent()->localPosition();
        // The clamp only protects the template index. A kind of 5 picks template 2, yet the queue
        // still receives 5.
        RequestCardQueue::Arrive(parent, table->buddyPrefab[static_cast<std::size_t>(std::clamp(kind, 0, 2))], spots,
                                 data, kind);
    };
    // The destructor does not clear this hook, so it captures nothing and looks the table up at
    // each call, doing nothing when there is none.
    social::showInterstitial() = [] {
        if (PlayUI::Inst) PlayUI::Inst->hooks.showInterstitial();
    };

    // The economy: bonus wheels, level-up, chip store, prize shop and adverts.
    economy::wire(*gs_, *engine_, overlays_, dashboard->entries, table->hooks, std::move(adPlayers_));
    buildTableSocial(table);
}

void Client::wireVoiceChat(PlayUI* table, const BuildSettings& build) {
    // Live voice and video: one controller for the whole run, outside the screens.
    if (build.isAgoraTesting) gs_->isAgoraTesting = true;
    // A child of the root rather than of the screens layer, but still removed by the destructor's
    // destroyChildren().
    auto* agora = engine_->root()->createChild("AgoraController")->addComponent<AgoraController>();
    agora->AppID = build.AppID;
    agora->testSources = build.rtcTestSources;
    table->hooks.joinVoiceChannel = [agora] { agora->onJoinButtonClicked(); };
    table->hooks.leaveVoiceChannel = [agora] { agora->onLeaveButtonClicked(); };
    table->hooks.resumeLocalVideo = [agora] { agora->MuteLocalVideoStream(false); };
    // The controller addresses remote streams by seat index, so the player id is first matched
    // against the seats. An id that nobody at the table has changes nothing.
    table->hooks.resumeRemoteVideo = [agora, table](const std::string& playerId) {
        for (SPlayer* seat : table->playersData)
            if (seat->_player._id == playerId) agora->MuteVideoStream(seat->_player.si, false);
    };
    // The profile's sound and picture buttons: the own seat's stream, or another seat's.
    table->hooks.muteAudio = [agora](SPlayer* seat, bool muted) {
        if (!seat) return;
        // The own stream has its own call without a seat index; any other seat's stream is
        // addressed by its si.
        if (seat->isLocalUser()) agora->MuteAudioLocal(muted);
        else agora->MuteAudio(seat->_player.si, muted);
    };
    table->hooks.muteVideo = [agora](SPlayer* seat, bool muted) {
        if (!seat) return;
        if (seat->isLocalUser()) agora->MuteLocalVideoStream(muted);
        else agora->MuteVideoStream(seat->_player.si, muted);
    };
    // The subscription is kept because the lambda holds the controller: the destructor disconnects
    // it before the controller's node goes.
    pauseSub_ = engine_->input().onPause.connect([agora](bool paused) { agora->OnApplicationPause(paused); });
}

void Client::wireTableMedia(PlayUI* table) {
    // The table's video and voice clips.
    auto* media = table->node()->addComponent<TableMedia>(table);
    // The component sits on the table's own node, so these hooks, stored on the table, do not
    // outlive it.
    table->hooks.fetchTableVideo = [media](const std::string& url) { media->DownloadVideo(url); };
    table->hooks.playTableVideo = [media] { media->playVideo(); };
    table->hooks.playVoiceSFX = [media](int kind) { media->PlayVoiceSFX(kind); };
}

// Called at the end of buildScreens(). The screens made here are children of the table's node and
// go when it goes, so the table's hooks may hold them directly.
void Client::buildTableSocial(PlayUI* table) {
    // The table's social screens: chat with bubbles, gifts, invitations, request cards, watching.
    engine::Node* screen = table->node();
    WatchingModeUI::Create(screen);
    GiftScreen* gifts = GiftScreen::Create(screen);
    PrivateMessageUI::Create(screen);
    ChatUI* chat = ChatUI::Create(screen);
    table->giftScreenUI = gifts->node();
    table->invitePrefab = InviteUI::makeTemplate();
    table->hooks.resetGiftList = [gifts] { gifts->ResetScroller(); };
    table->hooks.openGiftScreen = [gifts](int si) { gifts->OpenScreen(si); };
    // A static hook: it outlives this client, so it looks the screen up rather than keep it.
    ProfileUI::openGift = [](int si) {
        if (GiftScreen::Inst) GiftScreen::Inst->OpenScreen(si);
    };
    table->hooks.resetChatHistory = [chat] { chat->ResetChatHistory(); };
    table->hooks.chatHasMessages = [chat] { return !chat->chatList.empty(); };
    table->hooks.openChat = [chat] { chat->InitUI(); };
    // Invitations are made on demand, unlike the chat and gift screens above, so the existence of
    // the instance is what tells whether one is open.
    table->hooks.isInviteScreenOpen = [] { return InviteUI::Inst != nullptr; };
    table->hooks.openInviteFriends = [table](engine::Node* parent, const Json& data) {
        table->invitePrefab.instantiate(parent);
        // The instantiated screen is reached through Inst, not through a return value, and filled
        // only if it is there.
        if (InviteUI::Inst) InviteUI::Inst->InitUI(data);
    };
}

// The profile, avatar and picture screens, made on demand from the dashboard and the table.
void Client::buildProfile(const std::string& pickFile) {
    ProfileUI::RegisterEvents(*gs_);
    AvatarUI::RegisterEvents(*gs_);
    picker_ = std::make_unique<PicturePicker>(*engine_);
    if (!pickFile.empty()) picker_->setFixedFile(pickFile);
    // Captures the raw picker, which picker_ owns. The destructor therefore empties this static
    // before it resets picker_.
    ProfileUI::pickPicture = [picker = picker_.get()](const std::string& source,
                                                       std::function<void(const std::string&)> done) {
        picker->pick(source, std::move(done));
    };
    DashboardUI* dashboard = DashboardUI::Inst;
    dashboard->entries.OpenProfile = [](engine::Node* parent, const Json& data) {
        ProfileUI::Create(parent, ProfileUI::Layout::Own)->Init(data);
    };
    dashboard->entries.RefreshProfileChips = [] {
        // The amount comes from the local player's details, so an open profile of somebody else
        // must be left alone.
        if (ProfileUI::Inst && ProfileUI::Inst->isLocalPlayer())
            ProfileUI::Inst->txt_ProfileChips->setText(GS::FormatNumber(GS::Inst->_myDetail.chips));
    };
    PlayUI* table = PlayUI::Inst;
    table->hooks.openProfile = [](engine::Node* parent, const Json& data, bool isLocalPlayer) {
        ProfileUI::Create(parent, isLocalPlayer ? ProfileUI::Layout::Own : ProfileUI::Layout::Other)->Init(data);
    };
    ProfileUI::findSeat = [table](const std::string& id) -> SPlayer* {
        // Searches the seats at each call, since players come and go. Null means that the id is
        // not at the table now.
        for (SPlayer* seat : table->playersData)
            if (seat && seat->_player._id == id) return seat;
        return nullptr;
    };
    ProfileUI::isPrivateTable = [table] { return !table->privateTableCode.empty(); };
    ProfileUI::openChat = [table] { table->OnUIClick("chat"); };
    ProfileUI::openGift = [table](int seatIndex) { table->hooks.openGiftScreen(seatIndex); };
    // Reads the table's hook when called, not now: wireVoiceChat() sets the mute hooks only after
    // this method has run, so copying them here would store empty functions.
    ProfileUI::muteAudio = [table](SPlayer* seat, bool muted) { table->hooks.muteAudio(seat, muted); };
    ProfileUI::muteVideo = [table](SPlayer* seat, bool muted) { table->hooks.muteVideo(seat, muted); };
    ProfileUI::showInterstitial = [table] { table->hooks.showInterstitial(); };
    AvatarUI::showInterstitial = [table] { table->hooks.showInterstitial(); };
}

void Client::buildOverlays() {
    // The on-screen log viewer; the configuration decides whether it shows.
    auto* reporter = ui::node(overlays_, "reporterObj", {0, -260, 0}, {1240, 180});
    ui::label(reporter, "Lines", "", {0, 0, 0}, {1240, 180}, 18);
    // Hidden from the start; GS gets the node below and can show it later.
    reporter->setActive(false);
    gs_->reporterObj = reporter;
    // The alert lies above the loading indicator: an error during a rejoin must stay answerable.
    NetworkPreLoader::Create(overlays_);
    PreLoader::Create(overlays_);
    AlertUI::Create(overlays_);
}

void Client::buildSettingsAndSignIn(const BuildSettings& build) {
    // Settings and rating: above the permanent screens, opened from the dashboard and the table.
    DashboardUI* dashboard = DashboardUI::Inst;
    PlayUI* table = PlayUI::Inst;
    // Created after the table in the same layer, which places it above the dashboard and the
    // table.
    SettingUI* settings = SettingUI::Create(screens_);
    dashboard->entries.OpenSettings = [settings](bool toFront) { settings->InitUI(toFront); };
    table->hooks.openSettings = [settings](engine::Node*) { settings->InitUI(false); };
    gs_->hooks.CloseSettings = [settings] { settings->CloseSetting(); };
    // Both places share the dashboard's help template; atTable only decides which screen becomes
    // the parent of the new copy.
    settings->openRules = [dashboard, table](bool atTable) {
        dashboard->helpPrefeb.instantiate(atTable ? table->node() : dashboard->node());
    };
    settings->applyTableLook = [table](int look) { applyTableLook(table->node(), look); };
    // Applies the stored choice once at startup; the hook above handles changes made later in the
    // settings.
    applyTableLook(table->node(), storedTableLook());
    gs_->ratePrefab = engine::Template<RateUI>(&RateUI::Create);
    RateUI::RegisterEvents(*gs_);

    // The provider sign-ins, in place of the phone's SDKs; Apple only where the build names it.
    engine::Node* providers = ui::node(engine_->root(), "SignInProviders", {0, 0, 0}, {0, 0});
    FacebookManager* facebook = FacebookManager::Create(providers, build);
    GoogleSignIn* google = GoogleSignIn::Create(providers, build);
    gs_->hooks.FacebookLoginCall = [facebook] { facebook->FacebookLoginCall(); };
    gs_->hooks.GoogleSignIn = [google] { google->SignIn(); };
    // Create may give null, and then signInWithApple stays as it was. The other two providers are
    // used without such a test.
    if (AppleSigninManager* apple = AppleSigninManager::Create(providers, build))
        gs_->hooks.signInWithApple = [apple] { apple->signInWithApple(); };
    settings->googleSignOut = [google] { google->SignOut(); };
    settings->facebookLogOut = [facebook] { facebook->FacebookLogOut(); };
}

// The build's server number indexes both address arrays, so analytics and push always belong to
// the same server. It has to lie within both arrays, as nothing here checks it.
void Client::buildServices(const BuildSettings& build, bool notifications) {
    // Analytics and push: the services of the server the build points at.
    const auto server = static_cast<std::size_t>(build._server);
    FirebaseSettings fs;
    fs.analyticsUrl = build._analyticsUrls[server];
    fs.pushUrl = build._pushUrls[server];
    fs.queueFile = engine_->folders().persistentDataPath() / "analytics.sqlite";
    fs.notifications = notifications;
    FirebaseManager* firebase = FirebaseManager::Create(overlays_, std::move(fs));
    gs_->hooks.analytics = [](const std::string& name, const Json& params) {
        if (FirebaseManager::Inst) FirebaseManager::Inst->CustomeEvents(name, params);
    };
    // Where a push message points.
    firebase->openBuddyRequest = [](const Json&) {
        // The buddy list is requested only from the dashboard. On any other screen the message is
        // dropped, not kept for later.
        if (GS::Inst->currentState != UIState::Dashboard) return;
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
        GS::Inst->SocketHandler_OnSocketEmit("buddyList", Json::object());
    };
    firebase->openInvitation = [](const Json& data) {
        if (PlayUI::Inst) PlayUI::Inst->AddBuddyRequestArrive(data, 1);
    };
    firebase->openTimerBonus = [] {
        // A bonus message must not pull a player away from a table, so it is ignored during play.
        if (GS::Inst->currentState != UIState::Play) GS::OpenScreenUI("Dashboard");
    };
}

Client::~Client() {
    // Screens first, while GS and the link they talk to still exist; then the link, the global
    // state and the engine. Every Inst static is cleared on the way.
    engine_->input().onQuit.disconnect(quitSub_);
    // Both subscriptions go before the tree does, because their lambdas use the voice controller
    // and the socket handler.
    engine_->input().onPause.disconnect(pauseSub_);
    engine_->root()->destroyChildren();
    // Carries out the pending destruction now, while GS and the socket handler still exist,
    // instead of leaving it to a later frame.
    engine_->scene().flushDestroyed();
    // The profile's hooks are statics: none may outlive the table and picker they point at.
    ProfileUI::pickPicture = nullptr;
    ProfileUI::findSeat = nullptr;
    ProfileUI::isPrivateTable = nullptr;
    ProfileUI::openChat = nullptr;
    ProfileUI::openGift = nullptr;
    ProfileUI::muteAudio = nullptr;
    ProfileUI::muteVideo = nullptr;
    ProfileUI::showInterstitial = nullptr;
    AvatarUI::showInterstitial = nullptr;
    // From here on the order follows the references: the picker uses the engine, and the socket
    // handler uses both GS and the engine, so each goes before what it was given.
    picker_.reset();
    socketHandler_.reset();
    gs_.reset();
    // Does nothing for a borrowed engine, which stays with the caller, its root emptied of
    // children.
    ownedEngine_.reset();
}
