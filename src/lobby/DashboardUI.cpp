/*
 * Builds the lobby's main screen in code and runs it. Create() lays out the nodes under a hidden
 * root, awake() subscribes to screen, language, focus and server events, and OpenDashboardUI()
 * shows or hides the whole as the current screen changes. Button presses mostly just send a
 * request; the view opens when the answer reaches a handler from registerEvents(), which passes
 * the data to the callbacks in entries. Player data, texts and connection state live in the shared
 * GS object, which the methods read afresh. The bonus countdown and the camera picture behind the
 * screen are also driven from here.
 */
#include "lobby/DashboardUI.h"

#include "core/AlertUI.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "lobby/CollectTimer.h"
#include "lobby/LobbyRequests.h"
#include "lobby/PrivateUI.h"
#include "lobby/RulesScript.h"
#include "net/SocketHandler.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"

// Set by awake() and cleared by onDestroy(), so it can be null at either end of the screen's life.
DashboardUI* DashboardUI::Inst = nullptr;

namespace {

// Returns a reference into the envelope, so use the result only while the envelope lives. The
// fallback is static for the same reason: the reference to it has to outlast the call. The data
// may be of another JSON type than an object, which is why handlers test is_object() before they
// look up keys.
const Json& dataOf(const Json& envelope) {
    static const Json kEmpty = Json::object();
    auto it = envelope.find("data");
    return it == envelope.end() ? kEmpty : *it;
}

}  // namespace

// Node names are part of the contract here: OnGameLocalization() finds several captions by their
// path and the edge alignment below finds nodes by name, so a renamed node has to be renamed there
// too.
DashboardUI* DashboardUI::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "Dashboard", {0, 0, 0}, ui::kCanvasSize);
    ui::show(root, false);

    // The controller first, so the buttons' handlers can reach it.
    auto* d = root->addComponent<DashboardUI>();
    // The handler keeps the bare pointer, so code must outlive the button, as the string literals
    // passed below do. Each code has to match a branch in OnDashboardBtnClick().
    auto click = [d](const char* code) { return [d, code] { d->OnDashboardBtnClick(code); }; };

    d->BG = ui::backdrop(root, "BG", "ui/loginBackground", style::color(style::kBackdropTint));
    d->BG->setRaycastTarget(false);
    d->rawimage = ui::backdrop(root, "rawimage", "");
    d->rawimage->setRaycastTarget(false);
    d->rawimage->node()->setLocalScale({1, -1, 1});  // the camera picture arrives upside down
    // Stays hidden until ShowWebCame() has a camera picture to put in it.
    d->rawimage->node()->setActive(false);
    // Slow dust in the open band between the top row and the tiles, where no button is.
    d->ParticlesObj = ui::node(root, "ParticlesObj", {0, 197, 0}, {120, 110});
    auto* dust = d->ParticlesObj->addComponent<engine::ParticleEmitter>();
    dust->speed = 14;
    dust->gravity = 0;
    dust->lifetime = 4;
    dust->ratePerSecond = 3;
    dust->particleSize = 6;
    dust->startColor = style::color(style::kGold);
    dust->play();
    // Shown by ShowWebCame() only when no camera can be opened, and hidden again when another
    // screen opens.
    d->ParticlesObj->setActive(false);

    // Player panel, top left: the picture in its round frame, name, balance with a chip, level.
    engine::Button* profile = ui::button(root, "profileBtn", "", {-570, 300, 0}, {96, 96}, click("profile"));
    profile->node()->getComponent<engine::Image>()->setSprite(engine::Engine::current()->sprites().get("ui/avatarFrame"));
    d->profilePic = ui::image(profile->node(), "profilePic", "profile/default", {0, 0, 0}, {84, 84})
                        ->node()
                        ->addComponent<IMGLoader>();
    d->profilePic->setRound(true);
    d->_userName = ui::label(root, "_userName", "", {-385, 320, 0}, {240, 36}, 28);
    d->_userName->setRichText(false);  // a player's name is plain text
    d->_userName->setAlignment(engine::TextAlign::Left);
    ui::image(root, "chipIcon", "icons/chip", {-490, 284, 0}, {28, 28}, style::color(style::kGold))
        ->setRaycastTarget(false);
    d->_userChip = ui::label(root, "_userChip", "", {-360, 284, 0}, {220, 34}, 26);
    d->_userChip->setAlignment(engine::TextAlign::Left);
    d->_userChip->setColor(style::color(style::kTextGold));
    // Not started here: the burst comes from the collectBonus handler, when the server has
    // answered.
    d->chipsBlast = d->_userChip->node()->addComponent<engine::ParticleEmitter>();
    d->chipsBlast->startColor = engine::Color{1, 0.84f, 0, 1};
    engine::Label* levelLbl = ui::label(root, "levelLbl", "", {-472, 248, 0}, {70, 30}, style::kFontCaption);
    levelLbl->setColor(style::color(style::kTextSecondary));
    levelLbl->setAlignment(engine::TextAlign::Right);
    d->levelText = ui::label(root, "levelText", "0", {-406, 248, 0}, {40, 30}, style::kFontCaption);
    d->levelText->setAlignment(engine::TextAlign::Left);
    // The bar: a lit track, so an empty bar still reads as one, filled in gold.
    ui::image(root, "levelBack", "", {-330, 248, 0}, {144, 16}, style::color(style::kPanelEdge))
        ->setRaycastTarget(false);
    d->levelProgress =
        ui::image(root, "levelProgress", "", {-330, 248, 0}, {140, 12}, style::color(style::kGold));
    d->levelProgress->setRaycastTarget(false);
    d->levelProgress->setFillMethod(engine::FillMethod::Horizontal);
    d->levelProgress->setFillAmount(0);

    // Top right: store, rules, settings.
    d->storeBtn = ui::button(root, "storeBtn", "getChips", {285, 306, 0}, {200, 84}, click("store"));
    // The button's caption node carries the name given as the third argument, so the label is
    // found again by that name.
    d->getChips = d->storeBtn->node()->findChild("getChips")->getComponent<engine::Label>();
    ui::iconOn(ui::button(root, "helpBtn", "helpLbl", {436, 306, 0}, {84, 84}, click("help")), "icons/help");
    engine::Button* setting =
        ui::button(root, "settingBtn", "settingLbl", {550, 306, 0}, {140, 84}, click("setting"));
    setting->node()->findChild("settingLbl")->getComponent<engine::Label>()->setFontSize(style::kFontBody);

    // The two ways to a table, each a tile with its picture; playing now is the one gold action.
    engine::Button* play =
        ui::button(root, "PlayNowBtn", "", {-210, 20, 0}, {360, 220}, [d] { d->OnPlaymodeClick(0); });
    ui::image(play->node(), "art", "icon/gameIcon", {0, 36, 0}, {116, 116})->setRaycastTarget(false);
    engine::Image* cta = ui::image(play->node(), "cta", "ui/privateTitle", {0, -64, 0}, {300, 62});
    cta->setRaycastTarget(false);
    ui::label(cta->node(), "PlayNowLbl", "", {0, 0, 0}, {276, 54}, style::kFontButton)
        ->setColor(style::color(style::kTextOnGold));
    engine::Button* privateTile =
        ui::button(root, "PrivateTableBtn", "", {210, 20, 0}, {360, 220}, [d] { d->OnPlaymodeClick(1); });
    ui::image(privateTile->node(), "art", "icons/lock", {0, 36, 0}, {96, 96}, style::color(style::kTextPrimary))
        ->setRaycastTarget(false);
    ui::label(privateTile->node(), "PrivateTableLbl", "", {0, -64, 0}, {300, 54}, style::kFontButton);

    // Timed bonus, bottom left: a gift, what it brings and the countdown, or the ready label.
    engine::Button* bonus = ui::button(root, "bonusBtn", "", {-506, -250, 0}, {228, 110}, click("bonus"));
    ui::image(bonus->node(), "giftIcon", "icons/gift", {-76, 0, 0}, {52, 52}, style::color(style::kGold))
        ->setRaycastTarget(false);
    d->bonusText = ui::label(bonus->node(), "bonusText", "", {28, -14, 0}, {150, 66}, style::kFontCaption);
    // Rides on the countdown, so it shows and hides with it.
    ui::label(d->bonusText->node(), "bonusTitle", "", {0, 44, 0}, {150, 30}, style::kFontCaption)
        ->setColor(style::color(style::kTextGold));
    d->freeSpinText = ui::label(bonus->node(), "freeSpinText", "", {28, 0, 0}, {150, 100}, 26);
    d->freeSpinText->setWrap(true);
    // More than a label: OnDashboardBtnClick() takes its active state as the sign that the bonus
    // is ready. It starts hidden, so a press before the countdown has ended only shows the time
    // left.
    d->freeSpinText->node()->setActive(false);

    // Bottom row: an icon over each caption.
    auto rowButton = [&](const char* name, const char* caption, float x, float width, const char* code,
                         const char* icon) {
        engine::Button* b = ui::button(root, name, caption, {x, -300, 0}, {width, 84}, click(code));
        ui::image(b->node(), "Glyph", icon, {0, 16, 0}, {34, 34}, style::color(style::kTextPrimary))
            ->setRaycastTarget(false);
        // The caption moves below the icon and gets the button's width. The label is returned
        // because OnGameLocalization() sets its text later.
        engine::Node* captionNode = b->node()->findChild(caption);
        captionNode->setLocalPosition({0, -20, 0});
        captionNode->setSize({width, 36});
        auto* label = captionNode->getComponent<engine::Label>();
        label->setFontSize(style::kFontCaption);
        return label;
    };
    d->buddiesLbl = rowButton("buddiesBtn", "buddiesLbl", -290, 180, "buddies", "icons/buddies");
    d->leaderBoardLbl = rowButton("leaderboardBtn", "leaderBoardLbl", -100, 180, "leaderboard", "icons/leaderboard");
    d->shareLbl = rowButton("shareBtn", "shareLbl", 90, 180, "share", "icons/share");
    d->rateLbl = rowButton("rateBtn", "rateLbl", 280, 180, "rate", "icons/rate");
    d->GETFREECHIPS = rowButton("freeChipsBtn", "GETFREECHIPS", 500, 220, "freechips", "icons/video");
    // rowButton() hands back the caption's label, so the button is reached through the label's
    // parent node.
    d->freeChipsBtn = d->GETFREECHIPS->node()->parent()->getComponent<engine::Button>();

    // The corners' groups keep their distance to the real edges of a wider screen.
    for (const char* name : {"profileBtn", "_userName", "chipIcon", "_userChip", "levelLbl", "levelText", "levelBack",
                             "levelProgress"})
        ui::toEdge(root->findChild(name), -1, 1);
    // The two signs choose the corner: -1 is left and 1 right, then 1 is top and -1 bottom.
    for (const char* name : {"storeBtn", "helpBtn", "settingBtn"}) ui::toEdge(root->findChild(name), 1, 1);
    ui::toEdge(bonus->node(), -1, -1);

    // Winner notification cards are made under the parent and slide to the reference.
    d->notificationParent = ui::node(root, "notificationParent", {0, 420, 0}, {600, 90});
    d->notificationRef = ui::node(root, "notificationRef", {0, 250, 0}, {600, 90});

    // The templates hold a function that builds the view, not a node; the press handlers call
    // instantiate() on them with the dashboard as parent.
    d->helpPrefeb =
        engine::Template<RulesScript>([](engine::Node* parent) { return RulesScript::Create(parent); });
    d->privatePrefeb =
        engine::Template<PrivateUI>([](engine::Node* parent) { return PrivateUI::Create(parent); });

    // Start: the store shown, free chips hidden, the labels from the catalogue.
    d->storeBtn->node()->setActive(true);
    d->freeChipsBtn->node()->setActive(false);
    // Only the texts held by GS are used, not the language passed. Without a GS the call returns
    // at once and the captions stay as built.
    d->OnGameLocalization(GS::Inst ? GS::Inst->gameLanguage : GameLanguage::English);
    return d;
}

// Without a GS nothing is subscribed, though Inst is set. The connection ids are kept because
// onDestroy() needs them to disconnect. Each hook is a single slot, so assigning it replaces
// whatever was there.
void DashboardUI::awake() {
    Inst = this;
    notificationList.clear();
    GS* gs = GS::Inst;
    if (!gs) return;
    screenSub_ = gs->OnOpenUI.connect([this](const std::string& screen) { OpenDashboardUI(screen); });
    languageSub_ =
        gs->OnUpdateLangauge.connect([this](GameLanguage language) { OnGameLocalization(language); });
    focusSub_ = engine::input().onFocus.connect([this](bool focus) { OnApplicationFocus(focus); });
    gs->hooks.DashboardDataUI = [this] { DashboardDataUI(); };
    gs->hooks.StartCollectChipTimer = [this](int seconds) { StartCollectChipTimer(seconds); };
    gs->hooks.RequestPermission = [this] { RequestPermission(); };
    registerEvents();
}

// Undoes awake(). The handlers capture this, so one left connected would call into a destroyed
// component. GS and the engine are tested separately, since either may be gone first at shutdown.
void DashboardUI::onDestroy() {
    stopCamera();
    if (GS* gs = GS::Inst) {
        gs->OnOpenUI.disconnect(screenSub_);
        gs->OnUpdateLangauge.disconnect(languageSub_);
        for (GS::HandlerId id : handlerIds_) gs->unregisterHandler(id);
        gs->hooks.DashboardDataUI = nullptr;
        gs->hooks.StartCollectChipTimer = nullptr;
        gs->hooks.RequestPermission = nullptr;
    }
    if (engine::Engine::current()) engine::input().onFocus.disconnect(focusSub_);
    // Another dashboard may have taken the slot in its own awake(); clearing it then would lose
    // the live one.
    if (Inst == this) Inst = nullptr;
}

// Needs a GS, so awake() calls it only after its check. Each id goes into handlerIds_, the list
// onDestroy() unregisters from.
void DashboardUI::registerEvents() {
    GS* gs = GS::Inst;
    auto on = [this, gs](const std::string& name, std::function<void(const Json& envelope)> fn) {
        handlerIds_.push_back(gs->registerHandler(name, std::move(fn)));
    };
    on("CollectTimerBonus", [this](const Json& envelope) {
        const Json& data = dataOf(envelope);
        // An answer without a bonus changes nothing: no view opens and the countdown is not
        // restarted.
        if (!data.is_object() || !data.contains("bonus")) return;
        GS::Inst->isTimerBonus = true;
        entries.OpenTimerBonus(node(), data);
        // Without a configuration the countdown starts at 0, so its first tick, a second later,
        // shows the ready label.
        StartCollectChipTimer(GS::Inst->_config ? GS::Inst->_config->TimerBonusTime : 0);
    });
    on("collectBonus", [this](const Json& envelope) {
        if (chipsBlast) chipsBlast->emit(100);
        entries.CollectBonusToast(dataOf(envelope));
    });
    // Every answer updates level and xp, but only one that carries chips opens the level-up view.
    // The chips are stored in GS first, because OpenLevelUp() is given just the node and no data.
    on("levelBonus", [this](const Json& envelope) {
        const Json& data = dataOf(envelope);
        LevelBonus& level = GS::Inst->levelBonus;
        level.level = GS::checkINTParseAndGetValue(data, "level", 0);
        level.xp = GS::checkINTParseAndGetValue(data, "xp", 0);
        UpdateLevelProgress();
        if (data.is_object() && data.contains("chips")) {
            level.chips = GS::checkDOUBLEParseAndGetValue(data, "chips", 0);
            entries.OpenLevelUp(node());
        }
    });
    on("shopList", [this](const Json& envelope) {
        const Json& data = dataOf(envelope);
        // Without shop details a null Json is passed on, so the shop callback has to cope with
        // that.
        openShop(data.is_object() && data.contains("shopDetails") ? data["shopDetails"] : Json());
    });
    on("userProfile", [this](const Json& envelope) {
        // The answer is used only while the dashboard is the current state; in any other state
        // this handler ignores it.
        if (GS::Inst->currentState == UIState::Dashboard) OpenProfile(dataOf(envelope));
    });
    on("buddyList", [this](const Json& envelope) {
        const Json& data = dataOf(envelope);
        // A buddies view that is already open can take the new data and return true; otherwise the
        // list opens as a new view. The callback is optional, hence the test before the call.
        if (entries.RefillBuddiesUI && entries.RefillBuddiesUI(data)) return;
        OpenBuddiesUI(data);
    });
    for (const char* name : {"leaderBoard", "leaderBoardWinRatio"}) {
        // The event name doubles as the type given to openLeaderboard(), so one handler body
        // serves both rankings.
        on(name, [this, name](const Json& envelope) { openLeaderboard(name, dataOf(envelope)); });
    }
    on("winnerNotification", [this](const Json& envelope) { ShowNotification(dataOf(envelope)); });
    on("winnerNotificationList", [this](const Json& envelope) { ShowNotificationArray(dataOf(envelope)); });
}

bool DashboardUI::isShown() const {
    return ui::shown(node());
}

// Runs for each screen that opens, not only this one: any name other than "Dashboard" hides the
// screen and releases the camera. When it is shown, the level is requested afresh, and the answer
// fills in the bar through the levelBonus handler.
void DashboardUI::OpenDashboardUI(const std::string& screen) {
    GS* gs = GS::Inst;
    if (screen != "Dashboard") {
        if (ParticlesObj) ParticlesObj->setActive(false);
        stopCamera();
        if (rawimage) rawimage->node()->setActive(false);
        ui::show(node(), false);
        return;
    }
    CheckPermission();
    // A rejoin started by the login answer keeps its indicator until the "RJT" answer.
    if (PreLoader::Inst && !gs->isRejoin) PreLoader::Inst->DisablePreloader();
    ui::show(node(), true);
    // Set before any request is sent, since the userProfile handler compares against it.
    gs->currentState = UIState::Dashboard;
    DashboardDataUI();
    ImageUpdate();
    gs->isFromSplash = false;
    FIRED();
    gs->SocketHandler_OnSocketEmit("levelBonus", Json::object());
    ShowWebCame();
}

// Also reachable through the GS hook, so other code can refresh the balance without knowing this
// class. If a table exists, the local player's seat gets the same chip count, so that both screens
// agree.
void DashboardUI::DashboardDataUI() {
    GS* gs = GS::Inst;
    if (!gs) return;
    _userName->setText(GS::FirstLetterToUpper(gs->_myDetail.username));
    _userChip->setText(GS::FormatNumber(gs->_myDetail.chips));
    UpdateLevelProgress();
    if (PlayUI* table = PlayUI::Inst) {
        for (SPlayer* seat : table->playersData) {
            if (seat && seat->isLocalUser()) {
                seat->_player.chips = gs->_myDetail.chips;
                seat->ShowPlayerChip();
            }
        }
    }
    if (entries.RefreshProfileChips) entries.RefreshProfileChips();
}

void DashboardUI::ImageUpdate() {
    const PlayerDetail& me = GS::Inst->_myDetail;
    profilePic->setOwner(me.username, avatarColourOf(me._id));
    profilePic->LoadIMG(me.profilePicUrl, false);
}

void DashboardUI::UpdateLevelProgress() {
    const LevelBonus& level = GS::Inst->levelBonus;
    // xp is taken as a percentage of the level: 45 fills the bar to 0.45.
    levelProgress->setFillAmount(static_cast<float>(level.xp) / 100.0f);
    levelText->setText(std::to_string(level.level));
}

// The labels change with the first tick, one second from now. For 3725 seconds CollectTimer starts
// as 01:02:05 and the first tick shows 01:02:04.
void DashboardUI::StartCollectChipTimer(int64_t seconds) {
    dailyBonusTime = seconds;
    CollectTimeSpan = seconds;
    CollectTimer = formatCollectTimer(CollectTimeSpan);
    // A restart replaces the running schedule, so the display never moves faster than the clock.
    cancelInvoke("UpdateCollectTimer");
    invokeRepeating("UpdateCollectTimer", 1, 1, [this] { UpdateCollectTimer(); });
}

// Shows 0 as a full tick of its own: starting from 2 seconds, the ticks show 00:01, then 00:00,
// and the third one switches to the ready label and ends the schedule.
void DashboardUI::UpdateCollectTimer() {
    if (CollectTimeSpan > 0) {
        --dailyBonusTime;
        --CollectTimeSpan;
        CollectTimer = formatCollectTimer(CollectTimeSpan);
        // The text is put together again on each tick, so a change of language shows here within a
        // second.
        bonusText->setText(GS::Inst->_localData.dashboard.READYIN + " \n " + CollectTimer);
        bonusText->node()->setActive(true);
        freeSpinText->node()->setActive(false);
    } else {
        dailyBonusTime = 0;
        cancelInvoke("UpdateCollectTimer");
        bonusText->node()->setActive(false);
        freeSpinText->node()->setActive(true);
    }
}

void DashboardUI::showLoader() {
    if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
}

// Acts on the codes given to the buttons in Create(); an unknown code only plays the sound.
// Branches that ask the server show the loading indicator, send the request and return, and the
// matching handler in registerEvents() does the rest.
void DashboardUI::OnDashboardBtnClick(const std::string& code) {
    GS* gs = GS::Inst;
    gs->PlaySFX(0);
    if (code == "help") {
        helpPrefeb.instantiate(node());
    } else if (code == "profile") {
        showLoader();
        gs->SocketHandler_OnSocketEmit("userProfile", userProfilePayload(gs->_myDetail._id));
    } else if (code == "setting") {
        entries.OpenSettings(false);
    } else if (code == "leaderboard") {
        showLoader();
        gs->SocketHandler_OnSocketEmit("leaderBoard", Json::object());
    } else if (code == "bonus") {
        if (!freeSpinText->node()->activeSelf()) {
            // Still counting down: answer the press with the time left.
            gs->ShowToastMsg(gs->_localData.dashboard.READYIN + " " + CollectTimer, 2);
            return;
        }
        showLoader();
        gs->SocketHandler_OnSocketEmit("CollectTimerBonus", Json::object());
    } else if (code == "share") {
        engine::PhoneBridge& phone = engine::phone();
        const ShareContent share =
            dashboardShareContent(phone.productName(), phone.appVersion(), gs->_shareTxt, gs->androidAppLink);
        // Without a share sheet the text goes to the clipboard, and a toast tells the player so,
        // since nothing else would be visible.
        if (phone.hasShareSheet()) {
            phone.share(share.subject, share.text, gs->gameIconForShare());
        } else {
            phone.setClipboard(share.text);
            gs->ShowToastMsg(gs->_localData.dashboard.ShareCopied, 2);
        }
    } else if (code == "rate") {
        engine::phone().openUrl(gs->getShareRateUrl());
        // Back from the store, the player finds the in-game rating over the dashboard.
        if (gs->ratePrefab) gs->ratePrefab.instantiate(node());
    } else if (code == "freechips") {
        if (AlertUI::Inst) AlertUI::Inst->InitVideoAlert();
    } else if (code == "store") {
        entries.OpenChipStore(node());
    } else if (code == "buddies") {
        showLoader();
        gs->SocketHandler_OnSocketEmit("buddyList", Json::object());
    }
}

// Both tiles open the same view: mode 0 is playing now and mode 1 a private table. The flag is set
// before the view is built, so it is already right while the view sets itself up.
void DashboardUI::OnPlaymodeClick(int mode) {
    GS::Inst->PlaySFX(0);
    GS::Inst->isPrivate = mode == 1;
    privatePrefeb.instantiate(node());
}

void DashboardUI::LoadSuccessPlay() {
    if (PreLoader::Inst) PreLoader::Inst->DisablePreloader();
    GS::OpenScreenUI("PlayUI");
}

void DashboardUI::OpenProfile(const Json& data) {
    entries.OpenProfile(node(), data);
}

void DashboardUI::openLeaderboard(const std::string& type, const Json& data) {
    entries.openLeaderboard(node(), type, data);
}

void DashboardUI::openShop(const Json& data) {
    entries.openShop(node(), data);
}

void DashboardUI::OpenBuddiesUI(const Json& data) {
    entries.OpenBuddiesUI(node(), data);
}

void DashboardUI::ShowNotification(const Json& data) {
    entries.ShowNotification(data);
}

void DashboardUI::ShowNotificationArray(const Json& data) {
    entries.ShowNotificationArray(data);
}

void DashboardUI::FIRED() {
    entries.FIRED();
}

void DashboardUI::ReFired() {
    entries.ReFired();
}

// Returns at once; the request is sent later by the routine, as soon as the connection allows it.
void DashboardUI::UpdateUserChips(int64_t bonus, const std::string& view) {
    startRoutine(collectBonusWhenConnected(bonus, view));
}

// Waits in steps until the bonus can be claimed: the socket must be connected and neither onceTry
// nor isReloginCalled set. There is no limit on the tries. The waits use real time, so they pass
// at time scale 0 as well. view is taken by value because the coroutine lives on after the
// caller's string may be gone.
engine::Routine DashboardUI::collectBonusWhenConnected(int64_t bonus, std::string view) {
    co_await engine::waitRealtime(1.0);
    for (;;) {
        // Read again on each turn, as GS and the socket handler can come or go during a wait.
        GS* gs = GS::Inst;
        const bool connected = SocketHandler::Inst && SocketHandler::Inst->isSocketConnected();
        if (gs && connected && !gs->onceTry && !gs->isReloginCalled) {
            gs->SocketHandler_OnSocketEmit("collectBonus", collectBonusPayload(bonus, view));
            co_return;
        }
        co_await engine::waitRealtime(0.1);
    }
}

// Stops at the first missing permission, so one alert appears even when several are missing;
// RequestPermission() then goes through the whole list.
void DashboardUI::CheckPermission() {
    engine::PhoneBridge& phone = engine::phone();
    for (const std::string& permission : permissionList) {
        if (!phone.hasPermission(permission)) {
            if (AlertUI::Inst) AlertUI::Inst->InitPermissionAlert();
            return;
        }
    }
}

void DashboardUI::RequestPermission() {
    engine::PhoneBridge& phone = engine::phone();
    // Cleared first and set again for each permission still missing, so after the loop it tells
    // whether anything was asked for. While it is true, OnApplicationFocus() calls this method
    // again when the application regains focus; once all are granted it stays false and the asking
    // ends.
    isRequestPermission = false;
    for (const std::string& permission : permissionList) {
        if (phone.hasPermission(permission)) continue;
        engine::log().info(">>>>> permission >>> " + permission);
        isRequestPermission = true;
        phone.requestPermission(permission);
    }
    // Reached on repeated calls too, so ShowWebCame() may be scheduled more than once; with the
    // camera already open it merely calls play() again.
    if (phone.hasPermission(kCamera)) {
        // NOTE: only while the dashboard is current; the table screen asks too, and a camera
        // started behind the table would run unseen until the dashboard hides it again.
        invoke("ShowWebCame", 2, [this] {
            if (isShown()) ShowWebCame();
        });
    }
}

// A permission dialog takes the focus away, so its return is the moment to check what the player
// answered.
void DashboardUI::OnApplicationFocus(bool focus) {
    engine::log().info(std::string(" >>> OnApplicationFocus >>>  ") + (focus ? "True" : "False"));
    if (focus && isRequestPermission) RequestPermission();
}

// May be called repeatedly. An open camera means rawimage is already visible, as the two are shown
// and hidden together, so only play() is needed. After a failure webcamTexture is still empty, so
// the next call tries again.
void DashboardUI::ShowWebCame() {
    if (webcamTexture) {
        webcamTexture->play();
        return;
    }
    engine::CameraSystem& cameras = engine::Engine::current()->cameras();
    const std::vector<engine::CameraDevice> devices = cameras.devices();
    for (const auto& device : devices) engine::log().info("Webcam available: " + device.name);
    if (!devices.empty()) {
        // A single camera is used as it is; with two or more the second in the list is taken, so
        // of three devices it is devices[1].
        const engine::CameraDevice& chosen = devices.size() == 1 ? devices[0] : devices[1];
        webcamTexture = cameras.open(chosen.name, 1280, 720, 30);
    }
    // Covers both cases: no device in the list, and a device that could not be opened.
    if (!webcamTexture) {
        ParticlesObj->setActive(true);
        return;
    }
    rawimage->setSprite(webcamTexture->picture());
    webcamTexture->play();
    rawimage->node()->setActive(true);
}

// Also lets go of the camera object, so the next ShowWebCame() lists the devices and opens one
// anew. A second call does nothing.
void DashboardUI::stopCamera() {
    if (!webcamTexture) return;
    webcamTexture->stop();
    webcamTexture.reset();
}

// Fetches new camera pictures frame by frame, and only while the camera plays.
void DashboardUI::update(double) {
    if (webcamTexture && webcamTexture->isPlaying()) webcamTexture->update();
}

// The parameter is unused: the texts come from GS, which must hold the new language before the
// signal is sent. bonusText is left out because the next countdown tick rewrites it.
void DashboardUI::OnGameLocalization(GameLanguage) {
    if (!GS::Inst) return;
    const LocalizationData& texts = GS::Inst->_localData;
    getChips->setText(texts.dashboard.GETCHIPS);
    buddiesLbl->setText(texts.dashboard.BUDDIES);
    shareLbl->setText(texts.dashboard.SHARE);
    leaderBoardLbl->setText(texts.dashboard.LEADERBOARD);
    freeSpinText->setText(texts.dashboard.FREESPIN);
    rateLbl->setText(texts.dashboard.RATE);
    GETFREECHIPS->setText(texts.store.GETFREECHIPS);
    // Looks nodes up by path and uses the result directly, so each path has to match the names
    // given in Create().
    auto caption = [this](const char* path) { return node()->findChild(path)->getComponent<engine::Label>(); };
    caption("settingBtn/settingLbl")->setText(texts.settings.SETTINGS);
    caption("PlayNowBtn/cta/PlayNowLbl")->setText(texts.dashboard.PLAYNOW);
    caption("PrivateTableBtn/PrivateTableLbl")->setText(texts.dashboard.PRIVATETABLE);
    caption("levelLbl")->setText(texts.dashboard.LEVEL);
    caption("bonusBtn/bonusText/bonusTitle")->setText(texts.dashboard.FREESPIN);
}
