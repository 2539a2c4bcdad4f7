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
const engine::Vec2 kPanelSize{760, 420};

engine::Node* panel(engine::Node* parent, const std::string& name) {
    auto* p = ui::image(parent, name, "ui/panel", {0, 0, 0}, kPanelSize)->node();
    p->setActive(false);
    return p;
}

}  // namespace

AlertUI* AlertUI::Create(engine::Node* parent) {
    auto* root = ui::node(parent, "AlertUI", {0, 0, 0}, ui::kCanvasSize);
    auto* bg = ui::node(root, "BG", {0, 0, 0}, ui::kCanvasSize);
    auto* alert = root->addComponent<AlertUI>();
    alert->_BG = bg->addComponent<engine::GroupOpacity>();
    // The dimmed backdrop catches every touch meant for the screens below.
    ui::backdrop(bg, "Dim", "", style::color(style::kDim));

    const auto click = [alert](const char* code) { return [alert, code] { alert->OnAlertBtnClick(code); }; };
    const engine::Vec2 titleSize{700, 60};
    const engine::Vec2 textSize{680, 200};
    const engine::Vec2 buttonSize{220, 80};

    alert->bgAlert = panel(bg, "bgAlert");
    alert->title1 = ui::label(alert->bgAlert, "title1", "", {0, 160, 0}, titleSize, style::kFontHeading);
    alert->Msg = ui::label(alert->bgAlert, "Msg", "", {0, 20, 0}, textSize);
    alert->OK = ui::button(alert->bgAlert, "OKBtn", "OK", {0, -140, 0}, buttonSize, click("close"))
                    ->node()
                    ->findChild("OK")
                    ->getComponent<engine::Label>();

    alert->exitAlert = panel(bg, "exitAlert");
    alert->title2 = ui::label(alert->exitAlert, "title2", "", {0, 160, 0}, titleSize, style::kFontHeading);
    alert->ExitTxt = ui::label(alert->exitAlert, "ExitTxt", "", {0, 20, 0}, textSize);
    alert->YES = ui::button(alert->exitAlert, "YESBtn", "YES", {-160, -140, 0}, buttonSize, click("leave"))
                     ->node()
                     ->findChild("YES")
                     ->getComponent<engine::Label>();
    alert->NO = ui::button(alert->exitAlert, "NOBtn", "NO", {160, -140, 0}, buttonSize, click("close"))
                    ->node()
                    ->findChild("NO")
                    ->getComponent<engine::Label>();

    alert->videoAlert = panel(bg, "videoAlert");
    alert->WatchVideo =
        ui::label(alert->videoAlert, "WatchVideo", "", {0, 160, 0}, titleSize, style::kFontHeading);
    alert->Watchvideoandgetfreechips =
        ui::label(alert->videoAlert, "Watchvideoandgetfreechips", "", {0, 20, 0}, textSize);
    alert->Watch =
        ui::button(alert->videoAlert, "WatchBtn", "Watch", {-160, -140, 0}, buttonSize, click("freechip"))
            ->node()
            ->findChild("Watch")
            ->getComponent<engine::Label>();
    alert->Cancel =
        ui::button(alert->videoAlert, "CancelBtn", "Cancel", {160, -140, 0}, buttonSize, click("close"))
            ->node()
            ->findChild("Cancel")
            ->getComponent<engine::Label>();

    alert->permissionAlert = panel(bg, "permissionAlert");
    alert->title3 =
        ui::label(alert->permissionAlert, "title3", "", {0, 160, 0}, titleSize, style::kFontHeading);
    alert->permissionText = ui::label(alert->permissionAlert, "permissionText", "", {0, 20, 0}, textSize);
    alert->continueText = ui::button(alert->permissionAlert, "continueBtn", "continueText", {-160, -140, 0},
                                     buttonSize, click("continue"))
                              ->node()
                              ->findChild("continueText")
                              ->getComponent<engine::Label>();
    alert->noText =
        ui::button(alert->permissionAlert, "noBtn", "noText", {160, -140, 0}, buttonSize, click("close"))
            ->node()
            ->findChild("noText")
            ->getComponent<engine::Label>();

    alert->CloseAlert();
    return alert;
}

void AlertUI::awake() {
    Inst = this;
    // Server errors: whatever panel is open goes, the message panel opens alone.
    if (GS::Inst)
        GS::Inst->showServerAlert = [this](const std::string& message) {
            CloseAlert();
            InitAlert(message);
        };
}

void AlertUI::start() {
    if (GS::Inst) OnGameLocalization(GS::Inst->gameLanguage);
}

void AlertUI::onEnable() {
    if (GS::Inst && languageSub_ == 0)
        languageSub_ = GS::Inst->OnUpdateLangauge.connect([this](GameLanguage l) { OnGameLocalization(l); });
}

void AlertUI::onDisable() {
    if (GS::Inst && languageSub_ != 0) GS::Inst->OnUpdateLangauge.disconnect(languageSub_);
    languageSub_ = 0;
}

void AlertUI::onDestroy() {
    onDisable();
    if (GS::Inst) GS::Inst->showServerAlert = nullptr;
    if (Inst == this) Inst = nullptr;
}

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
    auto pending = std::move(onClosed_);
    onClosed_.clear();
    for (auto& fn : pending) fn();
}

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
        if (exitKind_ != ExitKind::LeaveTable || isTap) return;
        isTap = true;
        // Real time: the guard is about the player's taps, whatever the game clock does.
        invoke(
            "ClearTap", 2.0, [this] { isTap = false; }, engine::TimeKind::Real);
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
        if (!gs) return;
        const bool seated = gs->hooks.HasLocalSeat();
        gs->SocketHandler_OnSocketEmit(seated ? "leaveTable" : "leaveRoom", Json::object());
    } else if (code == "close") {
        FadeOut();
    } else if (code == "continue") {
        if (gs) gs->hooks.RequestPermission();
        FadeOut();
    } else if (code == "freechip") {
        const bool ready = gs && gs->hooks.IsRewardedVideoReady();
        if (ready) {
            gs->hooks.ShowRewardedVideo();
        } else {
            ToastHelper::ShowToast("Reward based video not available! Please try again later.", 3);
        }
        FadeOut();
    }
}
