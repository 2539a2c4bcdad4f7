/*
 * Builds one modal alert as four panels over a dimmed backdrop and runs its opening, fading and
 * button handling. Create lays out the panels and binds each button to a short code that
 * OnAlertBtnClick dispatches. The Init methods set what text they need and go through open, which
 * fades the shared group in; FadeOut reverses that and ends in CloseAlert, which resets the state
 * and runs the queued callbacks. Opening one panel does not hide another, so replacing a panel
 * means closing first.
 */
#include "core/AlertUI.h"

#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/ToastHelper.h"
#include "core/UiBuild.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"

AlertUI* AlertUI::Inst = nullptr;

namespace {

constexpr double kFadeSeconds = 0.3;
constexpr float kPanelWidth = 720;
const engine::Vec2 kButtonSize{220, 80};

// One panel of the alert, as tall as its header, its message (`messageHeight`) and its row of
// buttons with the panel padding between them.
struct AlertPanel {
    engine::Node* node;
    engine::Label* title;
    engine::Label* text;
    float buttonsY;
};

// Positions count from the panel's centre, its top edge at height / 2. For a message 120 high, the
// text's centre lies 60 below the header and the buttons' centre 40 plus one kSpace3 above the
// bottom edge, which leaves exactly one kSpace3 between message and buttons. The panel starts
// inactive until open() shows it.
AlertPanel panel(engine::Node* parent, const std::string& name, const std::string& titleName,
                 const std::string& textName, float messageHeight) {
    const float height = ui::headerHeight() + messageHeight + style::kSpace3 + kButtonSize.y + style::kSpace3;
    auto* p = ui::image(parent, name, "ui/panel", {0, 0, 0}, {kPanelWidth, height})->node();
    p->setActive(false);
    engine::Label* title = ui::header(p, titleName);
    const float messageY = height / 2 - ui::headerHeight() - messageHeight / 2;
    engine::Label* text = ui::label(p, textName, "", {0, messageY, 0}, {kPanelWidth - 2 * style::kSpace3, messageHeight});
    return {p, title, text, -height / 2 + style::kSpace3 + kButtonSize.y / 2};
}

// A button on the panel's bottom row, its caption handed back; `x` 0 for a single button.
engine::Label* panelButton(const AlertPanel& panel, const char* name, const char* captionName, float x,
                           std::function<void()> onClick, bool primary) {
    engine::Button* b = ui::button(panel.node, name, captionName, {x, panel.buttonsY, 0}, kButtonSize, std::move(onClick));
    if (primary) ui::primary(b);
    // The caption is looked up by the name just given to ui::button; the result is used unchecked,
    // so both names must stay the same.
    return b->node()->findChild(captionName)->getComponent<engine::Label>();
}

// Two lines of the message size; the permission request needs three.
constexpr float kMessageRows = 120, kLongMessageRows = 160;

}  // namespace

AlertUI* AlertUI::Create(engine::Node* parent) {
    auto* root = ui::node(parent, "AlertUI", {0, 0, 0}, ui::kCanvasSize);
    auto* bg = ui::node(root, "BG", {0, 0, 0}, ui::kCanvasSize);
    auto* alert = root->addComponent<AlertUI>();
    // The group sits on the parent of the backdrop and all four panels, so a single alpha fades
    // them together.
    alert->_BG = bg->addComponent<engine::GroupOpacity>();
    // The dimmed backdrop catches every touch meant for the screens below.
    ui::backdrop(bg, "Dim", "", style::color(style::kDim));

    // The handlers keep only the pointer to the code, so it must outlive the button; the string
    // literals passed below do.
    const auto click = [alert](const char* code) { return [alert, code] { alert->OnAlertBtnClick(code); }; };
    // The accepting button is each panel's main action (gold), the refusing one neutral.
    constexpr float kLeft = -130, kRight = 130;

    const AlertPanel message = panel(bg, "bgAlert", "title1", "Msg", kMessageRows);
    alert->bgAlert = message.node;
    alert->title1 = message.title;
    alert->Msg = message.text;
    alert->OK = panelButton(message, "OKBtn", "OK", 0, click("close"), true);

    const AlertPanel exit = panel(bg, "exitAlert", "title2", "ExitTxt", kMessageRows);
    alert->exitAlert = exit.node;
    alert->title2 = exit.title;
    alert->ExitTxt = exit.text;
    // With buttons 220 wide centred at -130 and 130, the pair covers -240 to -20 and 20 to 240: a
    // gap of 40, well inside the panel's half width of 360.
    alert->YES = panelButton(exit, "YESBtn", "YES", kLeft, click("leave"), true);
    alert->NO = panelButton(exit, "NOBtn", "NO", kRight, click("close"), false);

    const AlertPanel video = panel(bg, "videoAlert", "WatchVideo", "Watchvideoandgetfreechips", kMessageRows);
    alert->videoAlert = video.node;
    alert->WatchVideo = video.title;
    alert->Watchvideoandgetfreechips = video.text;
    alert->Watch = panelButton(video, "WatchBtn", "Watch", kLeft, click("freechip"), true);
    alert->Cancel = panelButton(video, "CancelBtn", "Cancel", kRight, click("close"), false);

    const AlertPanel permission = panel(bg, "permissionAlert", "title3", "permissionText", kLongMessageRows);
    alert->permissionAlert = permission.node;
    alert->title3 = permission.title;
    alert->permissionText = permission.text;
    alert->continueText = panelButton(permission, "continueBtn", "continueText", kLeft, click("continue"), true);
    alert->noText = panelButton(permission, "noBtn", "noText", kRight, click("close"), false);

    // Comes last because it uses _BG and all four panel pointers, which must be set by now.
    alert->CloseAlert();
    return alert;
}

void AlertUI::awake() {
    Inst = this;
    // Server errors: whatever panel is open goes, the message panel opens alone.
    if (GS::Inst)
        GS::Inst->showServerAlert = [this](const std::string& message) {
            // Closing also runs the callbacks queued with whenClosed, so a server error counts as
            // the close they were waiting for.
            CloseAlert();
            InitAlert(message);
        };
}

void AlertUI::start() {
    if (GS::Inst) OnGameLocalization(GS::Inst->gameLanguage);
}

void AlertUI::onEnable() {
    // An id of 0 means not subscribed, which keeps a repeated enable from connecting twice.
    if (GS::Inst && languageSub_ == 0)
        languageSub_ = GS::Inst->OnUpdateLangauge.connect([this](GameLanguage l) { OnGameLocalization(l); });
}

void AlertUI::onDisable() {
    if (GS::Inst && languageSub_ != 0) GS::Inst->OnUpdateLangauge.disconnect(languageSub_);
    languageSub_ = 0;
}

void AlertUI::onDestroy() {
    // Both the language subscription and the server alert handler capture this object, so they are
    // dropped before it goes away.
    onDisable();
    if (GS::Inst) GS::Inst->showServerAlert = nullptr;
    if (Inst == this) Inst = nullptr;
}

// Sets the fixed captions and titles only. The exit and permission messages are read from the
// language data each time their panels open, and the server message comes from its caller.
void AlertUI::OnGameLocalization(GameLanguage) {
    if (!GS::Inst) return;
    _localData = GS::Inst->_localData;
    const auto& a = _localData.Alert;
    Watchvideoandgetfreechips->setText(a.Watchvideoandgetfreechips);
    WatchVideo->setText(a.WatchVideo);
    Cancel->setText(a.Cancel);
    Watch->setText(a.Watch);
    YES->setText(a.YES);
    NO->setText(a.NO);
    OK->setText(a.OK);
    title1->setText(a.alert);
    title2->setText(a.alert);
    title3->setText(a.Permissions);
    continueText->setText(a.Allow);
    noText->setText(a.Deny);
}

void AlertUI::open(engine::Node* p) {
    p->setActive(true);
    ui::show(node(), true);
    // A fade-out still running would otherwise finish later and close the alert that is being
    // opened.
    engine::killTweens(_BG->node());
    _BG->setAlpha(0);
    engine::tweens().alpha(_BG->node(), 1, kFadeSeconds).setEase(engine::Ease::OutExpo);
}

void AlertUI::InitAlert(const std::string& text) {
    Msg->setText(text);
    open(bgAlert);
}

void AlertUI::InitExitAlert() {
    const auto& a = GS::Inst ? GS::Inst->_localData.Alert : _localData.Alert;
    ExitTxt->setText(a.Areyousure + " \n " + a.Youwanttoquitthegame);
    // Both confirmations share one panel and the same "leave" code; this value is what tells
    // OnAlertBtnClick which of them was accepted.
    exitKind_ = ExitKind::Quit;
    open(exitAlert);
}

void AlertUI::InitTableExitAlert() {
    const auto& a = GS::Inst ? GS::Inst->_localData.Alert : _localData.Alert;
    ExitTxt->setText(a.AreyousureLeave);
    exitKind_ = ExitKind::LeaveTable;
    open(exitAlert);
}

void AlertUI::InitVideoAlert() {
    open(videoAlert);
}

void AlertUI::InitPermissionAlert() {
    const auto& a = GS::Inst ? GS::Inst->_localData.Alert : _localData.Alert;
    permissionText->setText(a.MicrophoneCamerapermissionsaremandatoryforbetteruserexperiences);
    open(permissionAlert);
}

void AlertUI::CloseAlert() {
    engine::killTweens(_BG->node());
    _BG->setAlpha(0);
    bgAlert->setActive(false);
    exitAlert->setActive(false);
    videoAlert->setActive(false);
    permissionAlert->setActive(false);
    exitKind_ = ExitKind::None;
    ui::show(node(), false);
    // The callbacks are moved out and run after the state is reset, so one that opens another
    // alert or queues a new callback is not undone here, and the new callback waits for the next
    // close.
    auto pending = std::move(onClosed_);
    onClosed_.clear();
    for (auto& fn : pending) fn();
}

// Until the fade completes, the panels stay active and exitKind_ keeps its value; CloseAlert
// resets both at the end.
void AlertUI::FadeOut() {
    engine::killTweens(_BG->node());
    _BG->setAlpha(1);
    engine::tweens().alpha(_BG->node(), 0, kFadeSeconds).setEase(engine::Ease::OutExpo).onComplete([this] {
        CloseAlert();
    });
}

void AlertUI::OnAlertBtnClick(const std::string& code) {
    GS* gs = GS::Inst;
    if (gs) gs->PlaySFX(0);
    if (code == "leave") {
        if (exitKind_ == ExitKind::Quit) {
            GS::QuitApplication();
            return;
        }
        // Drops repeated taps: after a tap at 0 s sends the request, one at 1.5 s is ignored and
        // one at 2.5 s sends it again. With no confirmation open, the kind is None and nothing is
        // sent.
        if (exitKind_ != ExitKind::LeaveTable || isTap) return;
        isTap = true;
        // Real time: the guard is about the player's taps, whatever the game clock does.
        invoke(
            "ClearTap", 2.0, [this] { isTap = false; }, engine::TimeKind::Real);
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
        if (!gs) return;
        // The seat decides the request: a seated player leaves the table, anyone else only the
        // room.
        const bool seated = gs->hooks.HasLocalSeat();
        gs->SocketHandler_OnSocketEmit(seated ? "leaveTable" : "leaveRoom", Json::object());
    } else if (code == "close") {
        FadeOut();
    } else if (code == "continue") {
        if (gs) gs->hooks.RequestPermission();
        FadeOut();
    } else if (code == "freechip") {
        // Without a GS instance this is false too, so the player gets the toast instead of a
        // video.
        const bool ready = gs && gs->hooks.IsRewardedVideoReady();
        if (ready) {
            gs->hooks.ShowRewardedVideo();
        } else {
            ToastHelper::ShowToast("Reward based video not available! Please try again later.", 3);
        }
        FadeOut();
    }
}
