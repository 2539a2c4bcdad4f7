/*
 * Builds a greeting popup that slides up from below the screen's centre and back down again.
 * Create fills in the texts and calls open; the button leads through OnUIBtnClick to close, which
 * refreshes the dashboard and destroys the popup. Two invisible nodes, topRef and bottomRef, mark
 * the ends of the slide.
 */
#include "lobby/WelcomePopup.h"

#include "core/GS.h"
#include "core/UiBuild.h"
#include "lobby/DashboardUI.h"
#include "lobby/LobbyLook.h"

WelcomePopup* WelcomePopup::Inst = nullptr;

WelcomePopup* WelcomePopup::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "WelcomePopup", {0, 0, 0}, ui::kCanvasSize);
    engine::Node* blur = ui::backdrop(root, "_blurBG", "", lobby::kDimColor)->node();
    auto* w = root->addComponent<WelcomePopup>();
    w->_blurBG = blur->addComponent<engine::GroupOpacity>();
    w->topRef = ui::node(root, "topRef", {0, 0, 0}, {10, 10});
    w->bottomRef = ui::node(root, "bottomRef", {0, -800, 0}, {10, 10});
    // As tall as its header, a message of up to four lines and the button, with the panel padding.
    constexpr float kMessage = 150, kButton = 70;
    const engine::Vec2 size{700, ui::headerHeight() + kMessage + style::kSpace3 + kButton + style::kSpace3};
    // Starts at bottomRef, 800 below the centre, so that open has a distance to slide it.
    w->popUp = lobby::panel(root, "popUp", w->bottomRef->localPosition(), size)->node();
    w->title = ui::header(w->popUp, "title");
    // Placed directly under the header. With the button one kSpace3 above the bottom edge, the
    // height computed above leaves exactly one kSpace3 between message and button.
    w->msg = ui::label(w->popUp, "msg", "", {0, size.y / 2 - ui::headerHeight() - kMessage / 2, 0},
                       {size.x - 2 * style::kSpace3 - 32, kMessage}, 28);
    engine::Button* close =
        ui::primary(ui::button(w->popUp, "closeBtn", "Caption", {0, -size.y / 2 + style::kSpace3 + kButton / 2, 0},
                               {220, kButton}, [w] { w->OnUIBtnClick("close"); }));

    GS* gs = GS::Inst;
    w->title->setText(gs->_localData.welCome.Welcome + " " + gs->_myDetail.username);
    w->msg->setText(gs->_localData.welCome.msg);
    lobby::captioned(close, gs->_localData.Alert.OK);
    w->open();
    return w;
}

void WelcomePopup::awake() {
    Inst = this;
}

void WelcomePopup::onDestroy() {
    if (Inst == this) Inst = nullptr;
}

void WelcomePopup::open() {
    _blurBG->setAlpha(0);
    engine::tweens().alpha(_blurBG->node(), 1, 0.6);
    // OutBack runs slightly past the target and settles back onto it.
    engine::tweens().moveLocal(popUp, topRef->localPosition(), 0.6).setEase(engine::Ease::OutBack);
}

void WelcomePopup::OnUIBtnClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "close") close();
}

void WelcomePopup::close() {
    GS::Inst->PlaySFX(0);
    engine::tweens().alpha(_blurBG->node(), 0, 0.5);
    engine::tweens().moveLocal(popUp, bottomRef->localPosition(), 0.5).setEase(engine::Ease::InBack);
    // Waits out the 0.5 second slide. The dashboard may not exist, hence the test, and destroying
    // the node comes last because it ends this object.
    invoke("CloseWelcome", 0.5, [this] {
        if (DashboardUI::Inst) DashboardUI::Inst->DashboardDataUI();
        node()->destroy();
    });
}
